// The relaunch algorithm under a fake platform, and the marker file on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "relanzar/desanclaje.h"
#include "relanzar/desanclaje_falso.h"

using namespace cuenzo;
using namespace std::chrono;
using Marca = PlataformaDesanclaje::Marca;
using Falsa = PlataformaDesanclajeFalsa;

TEST(Desanclaje, EstaTraslocada) {
  EXPECT_TRUE(esta_traslocada("/x/AppTranslocation/y"));
  EXPECT_FALSE(esta_traslocada("/x/apptranslocation/y"));
  EXPECT_FALSE(esta_traslocada("/x/AppTranslocation"));
  EXPECT_FALSE(esta_traslocada("/usr/bin/ardel-cuenzo"));
  EXPECT_TRUE(esta_traslocada(std::string("/\xff/AppTranslocation/\xfe")));
}

TEST(Desanclaje, SinTrasladoNoTocaNadaNiEjecuta) {
  Falsa f;
  f.ejecutable = "/usr/bin/ardel-cuenzo";
  EXPECT_EQ(desanclar(f), Desanclaje::no_traslocada);
  EXPECT_EQ(f.marcadores_escritos, 0);
  EXPECT_TRUE(f.aperturas.empty());
  f.ejecutable.reset();
  EXPECT_EQ(desanclar(f), Desanclaje::no_traslocada);
  EXPECT_EQ(f.marcadores_escritos, 0);
}

TEST(Desanclaje, EdadDelMarcador) {
  struct Caso {
    const char* nombre;
    std::optional<milliseconds> edad;  // none: no marker; negative: in the future
    bool intenta;
  };
  const std::vector<Caso> casos = {
      {"sin marcador", std::nullopt, true},
      {"60 s", milliseconds(60'000), false},
      {"0 s", milliseconds(0), false},
      {"119.9 s", milliseconds(119'900), false},
      {"120 s", milliseconds(120'000), true},
      {"una hora en el futuro", milliseconds(-3'600'000), true},
  };
  for (const auto& c : casos) {
    Falsa f;
    if (c.edad) f.marcador = f.momento - *c.edad;
    auto r = desanclar(f);
    if (c.intenta) {
      EXPECT_EQ(r, Desanclaje::relanzada) << c.nombre;
      EXPECT_EQ(f.marcadores_escritos, 1) << c.nombre;
      EXPECT_EQ(f.marcador, f.momento) << c.nombre;  // rewritten now
      EXPECT_EQ(f.aperturas, std::vector<std::string>{"/Applications/Ardel Cuenzo.app"}) << c.nombre;
      EXPECT_EQ(f.salida, 0) << c.nombre;
    } else {
      EXPECT_EQ(r, Desanclaje::intento_reciente) << c.nombre;
      EXPECT_EQ(f.marcadores_escritos, 0) << c.nombre;
      EXPECT_TRUE(f.aperturas.empty()) << c.nombre;
      EXPECT_FALSE(f.salida) << c.nombre;
    }
  }
}

TEST(Desanclaje, OrigenDelPaquete) {
  struct Caso {
    std::optional<std::string> origen;
    bool intenta;
  };
  const std::vector<Caso> casos = {
      {std::nullopt, false},
      {"/Applications/X.APP", false},
      {"/Applications/X.app/", false},
      {"/Applications/X.apps", false},
      {"/Applications/.app", false},
      {std::string("/Applications/X\xff.app"), false},
      {"/Applications/X.app", true},
      {std::string("/Applications/X.app") + std::string(1, '\0') + "basura", true},
  };
  for (const auto& c : casos) {
    Falsa f;
    f.origen = c.origen;
    auto r = desanclar(f);
    EXPECT_EQ(r, c.intenta ? Desanclaje::relanzada : Desanclaje::sin_original) << c.origen.value_or("(ninguno)");
    EXPECT_EQ(f.marcadores_escritos, 1);  // written before the attempt, also when it fails
    if (c.intenta) {
      EXPECT_EQ(f.aperturas.at(0), "/Applications/X.app");
    }
  }
}

TEST(Desanclaje, MarcaYApertura) {
  {
    Falsa f;
    f.marca = Marca::no_existia;
    EXPECT_EQ(desanclar(f), Desanclaje::relanzada);
  }
  {
    Falsa f;
    f.marca = Marca::fallo;
    EXPECT_EQ(desanclar(f), Desanclaje::marca_no_quitada);
    EXPECT_TRUE(f.aperturas.empty());
  }
  for (std::optional<int> estado : {std::optional<int>(1), std::optional<int>()}) {
    Falsa f;
    f.estado_apertura = estado;
    EXPECT_EQ(desanclar(f), Desanclaje::no_relanzada);
    EXPECT_FALSE(f.salida);
    // The marker now blocks the next attempt for 119 seconds.
    f.momento += seconds(30);
    EXPECT_EQ(desanclar(f), Desanclaje::intento_reciente);
    EXPECT_EQ(f.aperturas.size(), 1u);
  }
}

TEST(Desanclaje, MarcadorEnArchivosReales) {
  auto carpeta = std::filesystem::temp_directory_path() / ("desanclaje-" + std::to_string(::getpid()));
  std::filesystem::remove_all(carpeta);
  std::filesystem::create_directories(carpeta);
  auto marcador = carpeta / "ardel-cuenzo-desanclaje";

  EXPECT_FALSE(leer_hora_archivo(marcador));
  ::umask(022);
  ASSERT_TRUE(escribir_marcador_en(marcador));
  struct stat st{};
  ASSERT_EQ(::stat(marcador.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  std::ifstream f(marcador);
  std::string contenido((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(contenido, "1");
  auto hora = leer_hora_archivo(marcador);
  ASSERT_TRUE(hora);
  EXPECT_LT(std::chrono::abs(std::chrono::system_clock::now() - *hora), seconds(5));

  // An older marker with another mode is put back to 0600.
  ::chmod(marcador.c_str(), 0644);
  ASSERT_TRUE(escribir_marcador_en(marcador));
  ASSERT_EQ(::stat(marcador.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  // A planted link is not followed: its target keeps its content.
  auto victima = carpeta / "victima";
  { std::ofstream(victima) << "keep"; }
  std::filesystem::remove(marcador);
  std::filesystem::create_symlink(victima, marcador);
  EXPECT_FALSE(escribir_marcador_en(marcador));
  std::ifstream v(victima);
  std::string resto((std::istreambuf_iterator<char>(v)), {});
  EXPECT_EQ(resto, "keep");
  std::filesystem::remove_all(carpeta);
}

TEST(Desanclaje, LinuxArrancaNormal) {
  // The real Linux platform never relaunches, even from a path that looks translocated.
  PlataformaDesanclajeLinux p;
  ASSERT_TRUE(p.ruta_ejecutable());
  EXPECT_FALSE(p.origen_montaje(*p.ruta_ejecutable()));
  EXPECT_EQ(desanclar(p), Desanclaje::no_traslocada);
}

TEST(Desanclaje, Mensajes) {
  EXPECT_EQ(mensaje_desanclaje(Desanclaje::intento_reciente), "sigue traslocada después de un intento reciente");
  EXPECT_EQ(mensaje_desanclaje(Desanclaje::relanzada), "relanzada desde su ubicación real");
  EXPECT_EQ(mensaje_desanclaje(Desanclaje::no_traslocada), "");
}
