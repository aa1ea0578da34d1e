#pragma once
// Test helpers of the AI programs: a private HOME, PATH and TMPDIR per test, and fake programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <list>
#include <vector>

#include "ia/ejecucion.h"
#include "ia/procesos_falsos.h"
#include "nucleo/hilos_falsos.h"
#include "nucleo/prueba_util.h"

namespace cuenzo::ia::prueba {
namespace fs = std::filesystem;

inline void escribir(const fs::path& ruta, const std::string& contenido, fs::perms modo = fs::perms(0644)) {
  fs::create_directories(ruta.parent_path());
  std::ofstream(ruta, std::ios::binary) << contenido;
  fs::permissions(ruta, modo);
}

inline std::string leer(const fs::path& ruta) {
  std::ifstream entrada(ruta, std::ios::binary);
  std::stringstream texto;
  texto << entrada.rdbuf();
  return texto.str();
}

// A shell-script program.
inline void programa(const fs::path& ruta, const std::string& cuerpo) {
  escribir(ruta, "#!/bin/sh\n" + cuerpo + "\n", fs::perms(0755));
}

// Whether a process with this id is still there (a zombie counts as gone).
inline bool vive(pid_t pid) {
  std::ifstream estado("/proc/" + std::to_string(pid) + "/stat");
  std::string linea;
  if (!std::getline(estado, linea)) return false;
  const auto cierre = linea.rfind(')');
  return cierre != std::string::npos && cierre + 2 < linea.size() && linea[cierre + 2] != 'Z';
}

// The programs a test must never find on the real system.
inline std::optional<std::string> programa_real_presente() {
  for (const char* carpeta : {"/usr/local/bin", "/usr/bin", "/opt/homebrew/bin"})
    for (const char* nombre : {"claude", "codex"})
      if (fs::exists(fs::path(carpeta) / nombre)) return std::string(carpeta) + "/" + nombre;
  return std::nullopt;
}

// The thread and process starters the programs run with: the fakes, which start for real until a test
// switches them off. Held for as long as whatever they are handed to.
struct ArranquesPrueba {
  HilosFalsos hilos;
  ProcesosFalsos procesos{hilos};
  Arrancadores arrancadores{procesos, hilos};
};

// HOME, PATH and TMPDIR of the test's own, restored afterwards.
class EntornoIa : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto real = programa_real_presente()) GTEST_SKIP() << "a real AI program is installed: " << *real;
    home_ = carpeta_.ruta() / "casa";
    tmp_ = carpeta_.ruta() / "tmp";
    fs::create_directories(home_);
    fs::create_directories(tmp_);
    variables_.emplace_back("HOME", home_.string());
    variables_.emplace_back("PATH", std::string("/usr/bin:/bin"));
    variables_.emplace_back("TMPDIR", tmp_.string());
  }

  // The work folders left in the temporary folder.
  std::vector<fs::path> carpetas_trabajo() const {
    std::vector<fs::path> lista;
    for (const auto& e : fs::directory_iterator(tmp_))
      if (e.path().filename().string().rfind("ardel-cuenzo-ia-", 0) == 0) lista.push_back(e.path());
    return lista;
  }

  ArranquesPrueba arranques_;
  cuenzo::prueba::CarpetaTemporal carpeta_;
  fs::path home_, tmp_;
  std::list<cuenzo::prueba::Entorno> variables_;  // a list: an Entorno restores its variable when destroyed
};

}  // namespace cuenzo::ia::prueba
