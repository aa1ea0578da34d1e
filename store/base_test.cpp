#include "base.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fstream>
#include <utility>
#include <vector>

#include "migraciones.h"
#include "nucleo/bitacora.h"
#include "nucleo/estado.h"
#include "plataforma/llavero_memoria.h"
#include "prueba_base.h"

namespace cuenzo {
namespace {

using prueba::leer_archivo;

class Apertura : public ::testing::Test {
 protected:
  void SetUp() override {
    datos = carpeta.ruta / "datos";
    std::filesystem::create_directories(datos);
    olvidar_carpeta_bitacora_para_pruebas();
    fijar_carpeta_bitacora(datos);
    auto l = std::make_unique<LlaveroMemoria>();
    llavero = l.get();
    fijar_llavero_del_proceso(std::move(l));
  }
  void TearDown() override {
    fijar_llavero_del_proceso(nullptr);
    olvidar_carpeta_bitacora_para_pruebas();
  }

  // A fresh Estado over the same data folder, as a new start of the program.
  std::unique_ptr<Estado> arrancar() {
    auto e = std::make_unique<Estado>();
    e->guardar_carpeta_datos(datos);
    return e;
  }
  std::string bitacora() { return leer_archivo(datos / "bitacora.log"); }

  prueba::CarpetaTemporal carpeta;
  std::filesystem::path datos;
  LlaveroMemoria* llavero = nullptr;
};

int modo(const std::filesystem::path& p) {
  struct stat s {};
  return ::stat(p.c_str(), &s) == 0 ? static_cast<int>(s.st_mode & 0777) : -1;
}

TEST_F(Apertura, PrimeraYSegundaVez) {
  auto estado = arrancar();
  EXPECT_EQ(cuenzo_abrir_base(*estado).dump(), R"({"ok":true,"version":)" + prueba::version_actual() + R"(,"nueva":true,"error":null})");
  ASSERT_EQ(llavero->items.size(), 1u);
  const std::string clave = llavero->items[0].secreto;
  EXPECT_NE(bitacora().find("[base] abierta, esquema " + prueba::version_actual() + ", clave Creada"), std::string::npos);
  EXPECT_EQ(bitacora().find(clave), std::string::npos) << "the key must never reach the log";

  // The file is encrypted, and the file and its companions are private.
  const auto ruta = datos / "cuenzo.db";
  EXPECT_NE(leer_archivo(ruta).substr(0, 16), std::string("SQLite format 3\0", 16));
  for (const char* s : {"", "-wal", "-shm"}) {
    const auto p = std::filesystem::path(ruta.string() + s);
    if (std::filesystem::exists(p)) {
      EXPECT_EQ(modo(p), 0600) << p;
    }
  }
  auto abierta = estado->base_abierta();
  ASSERT_TRUE(abierta);
  EXPECT_EQ(*estado->clave_abierta(), clave);
  EXPECT_EQ(prueba::escalar((*abierta)->conexion, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(prueba::escalar((*abierta)->conexion, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(prueba::escalar((*abierta)->conexion, "PRAGMA cache_size"), "-65536");

  // A second call while open answers at once: no keyring, no log line.
  const int busquedas = llavero->busquedas;
  const std::string antes = bitacora();
  EXPECT_EQ(cuenzo_abrir_base(*estado).dump(), R"({"ok":true,"version":)" + prueba::version_actual() + R"(,"nueva":false,"error":null})");
  EXPECT_EQ(llavero->busquedas, busquedas);
  EXPECT_EQ(bitacora(), antes);

  // A later start finds the same key.
  estado.reset();
  auto otro = arrancar();
  EXPECT_EQ(cuenzo_abrir_base(*otro).dump(), R"({"ok":true,"version":)" + prueba::version_actual() + R"(,"nueva":false,"error":null})");
  EXPECT_NE(bitacora().find("clave Recuperada"), std::string::npos);
  EXPECT_EQ(llavero->items.size(), 1u);
}

// The page cache follows the book: at least 64 MiB, the book and half again, at most 256 MiB.
TEST(CacheDelLibro, Tamanos) {
  const std::int64_t mib = 1024 * 1024;
  const std::vector<std::pair<std::int64_t, std::int64_t>> casos = {
      {0, 65536}, {-1, 65536}, {40 * mib, 65536}, {100 * mib, 153600}, {170 * mib, 261120}, {171 * mib, 262144},
      {300 * mib, 262144}, {400 * mib, 262144}, {8000 * mib, 262144}};
  for (const auto& [bytes, kib] : casos) EXPECT_EQ(cache_para_libro_kib(bytes), kib) << bytes;
}

TEST_F(Apertura, BaseMasNueva) {
  cuenzo_abrir_base(*arrancar());
  const std::string clave = llavero->items[0].secreto;
  sqlite3* db = prueba::conexion_con_clave(datos / "cuenzo.db", clave);
  ASSERT_EQ(ejecutar_script(db, "INSERT INTO cuenzo_migraciones (version, nombre) VALUES (99, 'x')").error(), "");
  sqlite3_close_v2(db);

  auto estado = arrancar();
  EXPECT_EQ(cuenzo_abrir_base(*estado).dump(), R"({"ok":false,"version":0,"nueva":false,"error":"base_mas_nueva"})");
  EXPECT_NE(bitacora().find("[base] la base es de una versión más nueva de Ardel Cuenzo (esquema 99); "
                            "esta app conoce hasta el " + std::to_string(version_conocida())),
            std::string::npos);
  EXPECT_FALSE(estado->base_abierta());
}

TEST_F(Apertura, ClaveAjenaOArchivoQueNoEsBase) {
  cuenzo_abrir_base(*arrancar());
  llavero->items[0].secreto = std::string(64, 'e');  // a well-formed key that is not the file's
  auto estado = arrancar();
  EXPECT_EQ(cuenzo_abrir_base(*estado).dump(), R"({"ok":false,"version":0,"nueva":false,"error":"base"})");
  EXPECT_NE(bitacora().find("[base] la base no abre con esta clave"), std::string::npos);

  std::filesystem::remove(datos / "cuenzo.db-wal");
  std::filesystem::remove(datos / "cuenzo.db-shm");
  { std::ofstream(datos / "cuenzo.db") << "esto no es una base de datos, solo texto suelto\n"; }
  EXPECT_EQ(cuenzo_abrir_base(*estado)["error"], "base");
}

// A key of the wrong form in the keyring, or a locked keyring: "llavero", and neither the stored
// key nor the database file changes.
TEST_F(Apertura, LlaveroMaloNoCambiaNada) {
  cuenzo_abrir_base(*arrancar());
  const auto ruta = datos / "cuenzo.db";
  const std::string archivo = leer_archivo(ruta);
  const std::string original = llavero->items[0].secreto;
  for (std::string mala : {std::string(64, 'A'), original.substr(1)}) {
    llavero->items[0].secreto = mala;
    EXPECT_EQ(cuenzo_abrir_base(*arrancar()).dump(), R"({"ok":false,"version":0,"nueva":false,"error":"llavero"})");
    EXPECT_EQ(llavero->items.size(), 1u);
    EXPECT_EQ(llavero->items[0].secreto, mala);
  }
  EXPECT_NE(bitacora().find("[llavero] la clave guardada en el llavero no tiene la forma esperada"), std::string::npos);
  llavero->items[0].secreto = original;
  llavero->bloqueado = true;
  EXPECT_EQ(cuenzo_abrir_base(*arrancar())["error"], "llavero");
  EXPECT_EQ(llavero->agregados, 1);  // only the first start's
  EXPECT_EQ(leer_archivo(ruta), archivo);
}

// Books whose file or a companion of it has a second name on disk (a hard link from the books to
// somewhere else, or another file of the user's linked in as a companion) are refused at opening and
// left where they are: neither the books nor the other file changes, and the books open again once
// the second name is gone.
TEST_F(Apertura, BaseConOtroNombreSeRechazaSinTocarla) {
  cuenzo_abrir_base(*arrancar());
  const auto ruta = datos / "cuenzo.db";
  const auto fuera = carpeta.ruta / "otra";
  std::filesystem::create_directories(fuera);
  const auto otro = fuera / "nombre";
  for (const char* sufijo : {"", "-wal", "-shm", "-journal"}) {
    SCOPED_TRACE(std::string("cuenzo.db") + sufijo);
    const std::filesystem::path archivo = ruta.string() + sufijo;
    if (sufijo[0] == '\0') {
      std::filesystem::create_hard_link(archivo, otro);
    } else {
      { std::ofstream(otro) << "mis notas\n"; }
      std::filesystem::create_hard_link(otro, archivo);
    }
    const std::string antes = leer_archivo(otro);
    const std::string libros = leer_archivo(ruta);
    auto estado = arrancar();
    EXPECT_EQ(cuenzo_abrir_base(*estado).dump(), R"({"ok":false,"version":0,"nueva":false,"error":"base_enlazada"})");
    EXPECT_FALSE(estado->base_abierta());
    EXPECT_NE(bitacora().find("[base] base_enlazada: " + archivo.filename().string() +
                              " tiene otro nombre en el disco (un enlace duro)"),
              std::string::npos);
    EXPECT_EQ(leer_archivo(otro), antes);
    EXPECT_EQ(leer_archivo(ruta), libros);
    EXPECT_TRUE(std::filesystem::exists(archivo));
    std::filesystem::remove(sufijo[0] == '\0' ? otro : archivo);
    std::filesystem::remove(otro);
    EXPECT_EQ(cuenzo_abrir_base(*arrancar())["ok"], true);
  }
}

TEST_F(Apertura, SinCarpetaDeDatosNoCreaNada) {
  Estado estado;  // data folder never set
  const auto antes = std::filesystem::current_path();
  EXPECT_EQ(cuenzo_abrir_base(estado)["error"], "base");
  EXPECT_FALSE(std::filesystem::exists(antes / "cuenzo.db"));
}

// A rollback journal the engine would never play back (what a process killed as it began a write
// leaves) goes when the books open; a link of that name is not followed, and stays.
TEST(DiarioSinContenido, SeQuitaAlAbrir) {
  struct Caso {
    std::string nombre, bytes;
    bool enlace, queda;
  };
  const std::vector<Caso> casos = {{"vacío", "", false, false},
                                   {"cabecera en ceros", std::string(512, '\0'), false, false},
                                   {"enlace", "", true, true}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    prueba::CarpetaTemporal c;
    const auto ruta = c.ruta / kNombreBase;
    {
      auto abierta = abrir_base(ruta, prueba::kClave);
      ASSERT_TRUE(abierta.ok()) << abierta.error();
      ASSERT_EQ(ejecutar_script((*abierta)->conexion, "INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c1', 'Ana')").error(), "");
    }
    const auto diario = c.ruta / "cuenzo.db-journal";
    if (caso.enlace) {
      std::filesystem::create_symlink(c.ruta / "no-existe", diario);
    } else {
      std::ofstream(diario, std::ios::binary) << caso.bytes;
    }
    auto abierta = abrir_base(ruta, prueba::kClave);
    ASSERT_TRUE(abierta.ok()) << abierta.error();
    EXPECT_EQ(std::filesystem::is_symlink(std::filesystem::symlink_status(diario)), caso.queda);
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(diario)), caso.queda);
    EXPECT_EQ(prueba::escalar((*abierta)->conexion, "SELECT nombre FROM cuenzo_clientes WHERE id = 'c1'"), "Ana");
  }
}

TEST(Permisos, CompanerosAusentesSeSaltan) {
  prueba::CarpetaTemporal c;
  const auto ruta = c.ruta / "x.db";
  { std::ofstream(ruta) << "x"; }
  ::chmod(ruta.c_str(), 0644);
  restringir_permisos(ruta);
  EXPECT_EQ(modo(ruta), 0600);
  EXPECT_FALSE(std::filesystem::exists(c.ruta / "x.db-wal"));
}

}  // namespace
}  // namespace cuenzo
