#include "ia/instalacion.h"

#include "ia/ingreso.h"
#include "util_ia.h"

namespace cuenzo::ia {
namespace {
using namespace prueba;

TEST(Instalacion, VersionTresGrupos) {
  for (const char* buena : {"2.1.14", "0.0.0", "10.200.3000"}) EXPECT_TRUE(es_version(buena)) << buena;
  for (const char* mala : {"2.1", "v2.1.14", "2.1.14\n", "2..1", "2.1.14.5", "", "2.1.a"})
    EXPECT_FALSE(es_version(mala)) << mala;
}

TEST(Instalacion, HuellaPublicadaDelArchivoNombrado) {
  const std::string hex(64, 'a');
  const Json lanzamiento = {
      {"assets",
       {{{"name", "otro.tar.gz"}, {"digest", "sha256:" + std::string(64, 'b')}},
        {{"name", "codex-x86_64-unknown-linux-musl.tar.gz"}, {"digest", "sha256:" + std::string(64, 'A')}}}}};
  EXPECT_EQ(huella_publicada(lanzamiento, "codex-x86_64-unknown-linux-musl.tar.gz"), hex);
  EXPECT_EQ(huella_publicada(lanzamiento, "falta.tar.gz"), "");
  for (const Json& activo : {Json{{"name", "a"}}, Json{{"name", "a"}, {"digest", "md5:" + hex}},
                             Json{{"name", "a"}, {"digest", "sha256:" + hex.substr(1)}}, Json{{"name", "a"}, {"digest", 7}}})
    EXPECT_EQ(huella_publicada(Json{{"assets", {activo}}}, "a"), "") << activo.dump();
  EXPECT_EQ(huella_publicada(Json::array(), "a"), "");
}

TEST(Instalacion, HuellaDeArchivo) {
  cuenzo::prueba::CarpetaTemporal carpeta;
  escribir(carpeta.ruta() / "abc", "abc");
  EXPECT_EQ(huella_archivo(carpeta.ruta() / "abc").valor(),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_FALSE(huella_archivo(carpeta.ruta() / "falta").error().empty());
}

TEST(Instalacion, PlataformaDeEstaCompilacion) {
  const Plataforma p = plataforma_actual();
  EXPECT_EQ(p.archivo_codex, p.miembro_codex + ".tar.gz");
#if defined(__x86_64__)
  EXPECT_EQ(p.miembro_codex, "codex-x86_64-unknown-linux-musl");
  EXPECT_EQ(p.plataforma_claude, "linux-x64");
#endif
}

TEST(Ingreso, DireccionEnLaLinea) {
  struct Caso {
    std::string linea, url;
  };
  const std::vector<Caso> casos = {
      {"visit: https://claude.ai/oauth?x=1).", "https://claude.ai/oauth?x=1"},
      {"Abrí https://auth.openai.com/a,b, luego", "https://auth.openai.com/a,b"},
      {"https://a.example/x\xC2\xA0sigue", "https://a.example/x"},  // a no-break space ends it
      {"http://inseguro.example/", ""},
      {"nada", ""},
  };
  for (const auto& caso : casos) EXPECT_EQ(direccion_en_linea(caso.linea), caso.url) << caso.linea;
}

}  // namespace
}  // namespace cuenzo::ia
