#include "nucleo/archivos_seguros.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "nucleo/prueba_util.h"

namespace cuenzo {
namespace {

using prueba::CarpetaTemporal;

std::string leer(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(LeerAcotado, ReadsUpToTheLimitAndRefusesWhatIsNotARegularFile) {
  CarpetaTemporal t;
  const auto justo = t.ruta() / "justo";
  std::ofstream(justo, std::ios::binary) << std::string(100, 'x');
  EXPECT_EQ(leer_acotado(justo, 100).bytes, std::string(100, 'x'));
  EXPECT_TRUE(leer_acotado(justo, 99).grande);
  EXPECT_FALSE(leer_acotado(justo, 99).bytes.has_value());
  // A FIFO answers at once instead of waiting for a writer; a folder and a missing file say why.
  ASSERT_EQ(::mkfifo((t.ruta() / "tubo").c_str(), 0600), 0);
  for (const auto& p : {t.ruta() / "tubo", t.ruta(), t.ruta() / "no-existe"}) {
    const LecturaAcotada r = leer_acotado(p, 100);
    EXPECT_FALSE(r.bytes.has_value()) << p;
    EXPECT_FALSE(r.grande) << p;
    EXPECT_NE(r.error, "") << p;
  }
}

TEST(EscribirReemplazando, ReplacesOnlyWhenCompleteAndLeavesNothingBeside) {
  CarpetaTemporal t;
  const auto destino = t.ruta() / "copia.pdf";
  std::ofstream(destino) << "anterior";
  ASSERT_EQ(escribir_reemplazando(destino, "nuevo", 0600), "");
  EXPECT_EQ(leer(destino), "nuevo");
  struct stat datos {};
  ASSERT_EQ(::stat(destino.c_str(), &datos), 0);
  EXPECT_EQ(datos.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.ruta()), {}), 1);
  // A folder as the target is refused and stays as it was; a target in a missing folder fails.
  std::filesystem::create_directories(t.ruta() / "carpeta");
  EXPECT_NE(escribir_reemplazando(t.ruta() / "carpeta", "x", 0600), "");
  EXPECT_TRUE(std::filesystem::is_empty(t.ruta() / "carpeta"));
  EXPECT_NE(escribir_reemplazando(t.ruta() / "no-existe" / "x", "x", 0600), "");
}

TEST(ModoArchivoNuevo, IsTheDefaultModeUnderTheMask) {
  const mode_t antes = ::umask(027);
  EXPECT_EQ(modo_archivo_nuevo(), 0640u);
  ::umask(antes);
}

}  // namespace
}  // namespace cuenzo
