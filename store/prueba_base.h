#pragma once
// Helpers for the store's tests: a throw-away folder and small SQL probes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base.h"
#include "migraciones.h"

namespace cuenzo::prueba {

inline const std::string kClave = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

struct CarpetaTemporal {
  std::filesystem::path ruta;
  CarpetaTemporal() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "cuenzo-prueba-XXXXXX").string();
    ruta = ::mkdtemp(plantilla.data());
  }
  ~CarpetaTemporal() {
    std::error_code ec;
    std::filesystem::remove_all(ruta, ec);
  }
};

// Runs `cuerpo` in a child process whose files may not grow past `bytes` (a disk that fills up
// part-way); true when the child ran it and it answered true.
inline bool en_hijo_con_limite(std::size_t bytes, const std::function<bool()>& cuerpo) {
  const pid_t hijo = ::fork();
  if (hijo < 0) return false;
  if (hijo == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limite {bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limite);
    ::_exit(cuerpo() ? 0 : 1);
  }
  int estado = 0;
  if (::waitpid(hijo, &estado, 0) != hijo) return false;
  return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

inline std::string leer_archivo(const std::filesystem::path& ruta) {
  std::ifstream entrada(ruta, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
}

// The first column of the first row as text ("NULL" for NULL), or "ERROR: " + message.
inline std::string escalar(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return "ERROR: " + mensaje_base(db);
  std::string r;
  const int paso = sqlite3_step(st);
  if (paso == SQLITE_ROW) {
    const auto* t = sqlite3_column_text(st, 0);
    r = t == nullptr ? "NULL" : reinterpret_cast<const char*>(t);
  } else {
    r = paso == SQLITE_DONE ? "SIN FILA" : "ERROR: " + mensaje_base(db);
  }
  sqlite3_finalize(st);
  return r;
}

// Every row, columns joined by "|", rows by "\n".
inline std::string filas(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return "ERROR: " + mensaje_base(db);
  std::string r;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (!r.empty()) r += "\n";
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      if (i > 0) r += "|";
      const auto* t = sqlite3_column_text(st, i);
      r += t == nullptr ? "NULL" : reinterpret_cast<const char*>(t);
    }
  }
  sqlite3_finalize(st);
  return r;
}

// The migrations this release carries as `cuenzo_migraciones` lists them ("1|inicial\n2|informes..."),
// and the newest version, for the checks that books were brought up to date.
inline std::string migraciones_de_la_version() {
  std::string r;
  for (const auto& m : migraciones_incorporadas()) r += (r.empty() ? "" : "\n") + std::to_string(m.version) + "|" + m.nombre;
  return r;
}
inline std::string version_actual() { return std::to_string(version_conocida()); }

// A connection to a database file keyed with `clave`, outside the store's own open.
inline sqlite3* conexion_con_clave(const std::filesystem::path& ruta, const std::string& clave = kClave) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(ruta.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  (void)ejecutar_script(db, "PRAGMA key = \"x'" + clave + "'\";");
  return db;
}

// Save targets that exist and are not regular files, made in `carpeta`: a folder, a pipe and a
// link to a device (never the device itself: a save that went wrong replaces only the link). Each
// with the words that the refusal uses for it.
inline std::vector<std::pair<std::filesystem::path, std::string>> destinos_que_no_son_archivos(
    const std::filesystem::path& carpeta) {
  const auto directorio = carpeta / "carpeta";
  std::filesystem::create_directory(directorio);
  const auto tuberia = carpeta / "tuberia";
  EXPECT_EQ(::mkfifo(tuberia.c_str(), 0600), 0);
  const auto dispositivo = carpeta / "lleno";
  std::filesystem::create_symlink("/dev/full", dispositivo);
  return {{directorio, "una carpeta"}, {tuberia, "una tubería"}, {dispositivo, "un dispositivo"}};
}

// After a refused save: each target is still what it was and holds nothing.
inline void destinos_intactos(const std::vector<std::pair<std::filesystem::path, std::string>>& destinos) {
  EXPECT_TRUE(std::filesystem::is_directory(destinos[0].first) && std::filesystem::is_empty(destinos[0].first));
  EXPECT_TRUE(std::filesystem::is_fifo(destinos[1].first));
  EXPECT_TRUE(std::filesystem::is_symlink(destinos[2].first));
}

inline std::string texto_de_destino(const std::string& que) {
  return "destino_no_archivo: es " + que;
}

// A test fixture with a freshly created, keyed and migrated database in a throw-away folder.
class ConBase : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = abrir_base(carpeta.ruta / "cuenzo.db", kClave);
    ASSERT_TRUE(r.ok()) << r.error();
    base = r.valor();
    db = base->conexion;
  }
  CarpetaTemporal carpeta;
  std::shared_ptr<BaseAbierta> base;
  sqlite3* db = nullptr;
};

}  // namespace cuenzo::prueba
