#include "nucleo/modo_prueba.h"

#include <gtest/gtest.h>

#include <fstream>

#include "nucleo/prueba_util.h"

namespace cuenzo {
namespace {

using prueba::CarpetaTemporal;
using prueba::Entorno;

struct CasoPaso {
  std::optional<std::string> valor;
  std::string paso;
};

class PasoPrueba : public ::testing::TestWithParam<CasoPaso> {};

TEST_P(PasoPrueba, KeepsOnlyLettersDigitsAndHyphens) {
  Entorno e("ARDEL_CUENZO_PRUEBA_PASO", GetParam().valor);
  EXPECT_EQ(paso_prueba(), GetParam().paso);
}

INSTANTIATE_TEST_SUITE_P(Casos, PasoPrueba,
                         ::testing::Values(CasoPaso{std::nullopt, "primer-uso"}, CasoPaso{"reabrir", "reabrir"},
                                           CasoPaso{"../../etc", "etc"}, CasoPaso{"Día-1", "Da-1"},
                                           CasoPaso{std::string(50, 'q'), std::string(40, 'q')},
                                           CasoPaso{"", ""}, CasoPaso{"a\xFF" "b", "primer-uso"}));

TEST(CarpetaPrueba, CountsOnlyAnAbsoluteFolderWithARegularMarker) {
  CarpetaTemporal t;
  const std::string ruta = t.ruta().string();
  {
    Entorno e("ARDEL_CUENZO_PRUEBA", ruta);
    EXPECT_FALSE(carpeta_prueba());  // no marker
    EXPECT_FALSE(cuenta_llavero_prueba());
    EXPECT_EQ(cuenta_llavero(), "kifku-kpfc-n7");
  }
  std::filesystem::create_directory(t.ruta() / ".ardel-cuenzo-prueba");
  {
    Entorno e("ARDEL_CUENZO_PRUEBA", ruta);
    EXPECT_FALSE(carpeta_prueba());  // the marker is a folder
  }
  std::filesystem::remove(t.ruta() / ".ardel-cuenzo-prueba");
  std::ofstream(t.ruta() / "marca-real") << "";
  std::filesystem::create_symlink(t.ruta() / "marca-real", t.ruta() / ".ardel-cuenzo-prueba");
  {
    Entorno e("ARDEL_CUENZO_PRUEBA", ruta);
    ASSERT_TRUE(carpeta_prueba());  // a link to a regular file counts
    EXPECT_EQ(*carpeta_prueba(), t.ruta());
  }
  {
    // A relative path never counts, even when it names the same folder.
    std::filesystem::current_path(t.ruta().parent_path());
    Entorno e("ARDEL_CUENZO_PRUEBA", t.ruta().filename().string());
    EXPECT_FALSE(carpeta_prueba());
  }
  {
    Entorno e("ARDEL_CUENZO_PRUEBA", std::nullopt);
    EXPECT_FALSE(carpeta_prueba());
  }
}

TEST(CuentaLlavero, DependsOnThePathTextOnly) {
  // The account is the SHA-256 of the path text: a known value.
  EXPECT_EQ(cuenta_llavero_de("/srv/prueba-cuenzo"), "clave-prueba-44f13555c655");
  EXPECT_NE(cuenta_llavero_de("/srv/prueba-cuenzo/"), cuenta_llavero_de("/srv/prueba-cuenzo"));

  CarpetaTemporal a, b;
  std::ofstream(a.ruta() / ".ardel-cuenzo-prueba") << "";
  std::ofstream(b.ruta() / ".ardel-cuenzo-prueba") << "";
  std::string cuenta_a, cuenta_b;
  {
    Entorno e("ARDEL_CUENZO_PRUEBA", a.ruta().string());
    cuenta_a = *cuenta_llavero_prueba();
    EXPECT_EQ(cuenta_a, cuenta_llavero_de(a.ruta()));
    EXPECT_EQ(cuenta_llavero(), cuenta_a);
  }
  {
    Entorno e("ARDEL_CUENZO_PRUEBA", b.ruta().string());
    cuenta_b = *cuenta_llavero_prueba();
  }
  EXPECT_NE(cuenta_a, cuenta_b);
  EXPECT_EQ(cuenta_a.size(), std::string("clave-prueba-").size() + 12);
}

}  // namespace
}  // namespace cuenzo
