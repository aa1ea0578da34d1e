/*
 * Checks the pieces an install is built from: accepting a version string, picking a published
 * SHA-256 out of release JSON, hashing a file on disk, fetching through a downloader and naming
 * the platform's archives. The last test covers finding a sign-in address in a line of program
 * output. Downloads are served from a map in memory, and files go into temporary folders, so no
 * test needs the network.
 */
#include "ia/instalacion.h"

#include "ia/ingreso.h"
#include "plataforma/descarga_falsa.h"
#include "util_ia.h"

namespace cuenzo::ia {
namespace {
using namespace prueba;

TEST(Instalacion, VersionTresGrupos) {
  for (const char* buena : {"2.1.14", "0.0.0", "10.200.3000"}) EXPECT_TRUE(es_version(buena)) << buena;
  // The whole string has to match: a trailing newline, a prefix or a fourth group is enough to
  // reject it.
  for (const char* mala : {"2.1", "v2.1.14", "2.1.14\n", "2..1", "2.1.14.5", "", "2.1.a"})
    EXPECT_FALSE(es_version(mala)) << mala;
}

TEST(Instalacion, HuellaPublicadaDelArchivoNombrado) {
  const std::string hex(64, 'a');
  // The wanted asset comes second, so taking the first would give the b's. Its digest is in
  // capitals and must come back in lower case, without the "sha256:" prefix.
  const Json lanzamiento = {
      {"assets",
       {{{"name", "otro.tar.gz"}, {"digest", "sha256:" + std::string(64, 'b')}},
        {{"name", "codex-x86_64-unknown-linux-musl.tar.gz"}, {"digest", "sha256:" + std::string(64, 'A')}}}}};
  EXPECT_EQ(huella_publicada(lanzamiento, "codex-x86_64-unknown-linux-musl.tar.gz"), hex);
  EXPECT_EQ(huella_publicada(lanzamiento, "falta.tar.gz"), "");
  // No digest, another algorithm, 63 digits instead of 64, and a number in place of a string: each
  // gives an empty result, not an exception.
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

// The installer fetches through the downloader it is handed, and says in its own words why a fetch
// failed.
TEST(Instalacion, LasDescargasPasanPorElDescargadorYDicenPorQueFallan) {
  DescargadorFalso descargas;
  // The second body can't be UTF-8, and the third is one byte over the text limit.
  descargas.cuerpos = {{"https://ejemplo.test/texto", "versión 1"},
                       {"https://ejemplo.test/binario", "\xff\xfe"},
                       {"https://ejemplo.test/grande", std::string(kTopeTexto + 1, 'a')}};
  EXPECT_EQ(texto_remoto(descargas, "https://ejemplo.test/texto").valor(), "versión 1");
  const struct {
    std::string url, error;
  } fallos[] = {
      {"https://ejemplo.test/binario", "el texto descargado no es UTF-8 válido"},
      {"https://ejemplo.test/grande", "la descarga falló: el archivo pasa del tamaño permitido"},
      {"https://ejemplo.test/falta", "la descarga falló: el servidor respondió 404"},
      {"http://ejemplo.test/texto", "la descarga falló: la dirección no es https: http://ejemplo.test/texto"},
  };
  for (const auto& f : fallos) EXPECT_EQ(texto_remoto(descargas, f.url).error(), f.error) << f.url;

  cuenzo::prueba::CarpetaTemporal carpeta;
  ASSERT_TRUE(descargar(descargas, "https://ejemplo.test/texto", carpeta.ruta() / "bajado", 100).ok());
  EXPECT_EQ(leer(carpeta.ruta() / "bajado"), "versión 1");
  // "versión 1" takes 10 bytes, since ó is two, so it fits in 100 but not in 4.
  EXPECT_EQ(descargar(descargas, "https://ejemplo.test/texto", carpeta.ruta() / "corto", 4).error(),
            "la descarga falló: el archivo pasa del tamaño permitido");
  // One good text, four failures and two files: even the http address reaches the downloader and
  // is counted.
  EXPECT_EQ(descargas.pedidas.size(), 7u);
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
  // Closing punctuation is stripped repeatedly, so ")." goes entirely, while the comma inside
  // "a,b," stays and only the last one is dropped.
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
