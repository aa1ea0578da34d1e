#include "archivos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "nucleo/bitacora.h"
#include "nucleo/estado.h"
#include "nucleo/servicios.h"
#include "prueba_base.h"

namespace cuenzo {
namespace {

using prueba::leer_archivo;

struct DialogosFalsos : Dialogos {
  std::optional<std::filesystem::path> respuesta;
  std::string sugerido;
  std::vector<FiltroArchivo> filtros;
  std::optional<std::filesystem::path> guardar(const std::string&, const std::string& nombre,
                                               const std::vector<FiltroArchivo>& f) override {
    sugerido = nombre;
    filtros = f;
    return respuesta;
  }
  std::optional<std::filesystem::path> abrir(const std::string&, const std::vector<FiltroArchivo>& f) override {
    filtros = f;
    return respuesta;
  }
};

TEST(Textos, Decodificar) {
  using namespace std::string_literals;
  struct Caso {
    std::string bytes, texto;
  };
  const std::vector<Caso> casos = {
      {"Caf\xC3\xA9\n", "Caf\xC3\xA9\n"},
      {"\xEF\xBB\xBF" "a;b", "a;b"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "A", "A"},
      {"A\xEF\xBB\xBF", "A\xEF\xBB\xBF"},             // only leading marks go
      {"Caf\xE9\n", "Caf\xC3\xA9\n"},                  // Latin-1
      {"\xC3\xA9 y \xE9", "\xC3\x83\xC2\xA9 y \xC3\xA9"},  // as many stray bytes as letters: Latin-1
      // More accented letters than stray bytes: UTF-8, each stray byte U+FFFD.
      {"Descripci\xC3\xB3n;Dep\xC3\xB3sito \xA0", "Descripci\xC3\xB3n;Dep\xC3\xB3sito \xEF\xBF\xBD"},
      {"\xC3\xA9\xC3\xB3\xC3\xAD\xE2\x82;", "\xC3\xA9\xC3\xB3\xC3\xAD\xEF\xBF\xBD\xEF\xBF\xBD;"},  // a cut sequence: one per byte
      {"\xEF\xBB\xBF\xC3\xB3\xC3\xB3\xFF", "\xC3\xB3\xC3\xB3\xEF\xBF\xBD"},  // the mark still goes
      {"a\xE9" "b\xE9\xC3\xB3", "a\xC3\xA9" "b\xC3\xA9\xC3\x83\xC2\xB3"},  // two stray bytes, one letter: Latin-1
      // Windows-1252: its quotes, dash and euro sign; the five bytes it leaves undefined are dropped.
      {"\x93" "a\x94 \x96 \x80", "\xE2\x80\x9C" "a\xE2\x80\x9D \xE2\x80\x93 \xE2\x82\xAC"},
      {"a\x81" "b\x8D\x8F\x90\x9D" "c\x8A\x9F", "abc\xC5\xA0\xC5\xB8"},
      {"", ""},
      // Each line by itself: a Windows-1252 line beside UTF-8 ones keeps its letters, and a stray byte
      // in a UTF-8 line among Windows-1252 ones does not turn that line's letters into two characters.
      {"Descripci\xF3n;Monto\nCaf\xC3\xA9;1\r\nSe\xC3\xB1" "al;2\n", "Descripci\xC3\xB3n;Monto\nCaf\xC3\xA9;1\r\nSe\xC3\xB1" "al;2\n"},
      {"Dep\xF3sito\n\xC3\xA1\xC3\xA9 \xFF\nA\xE9", "Dep\xC3\xB3sito\n\xC3\xA1\xC3\xA9 \xEF\xBF\xBD\nA\xC3\xA9"},
      // UTF-16 and UTF-32 by their byte order mark, the mark itself not kept.
      {"\xFF\xFE" "F\0\t\0\xF3\0"s, "F\t\xC3\xB3"},
      {"\xFE\xFF" "\0F\0\xF3 \xAC"s, "F\xC3\xB3\xE2\x82\xAC"},
      {"\xFF\xFE" "=\xD8\0\xDE"s, "\xF0\x9F\x98\x80"},          // a surrogate pair
      {"\xFF\xFE" "\0\xD8" "A\0"s, "\xEF\xBF\xBD" "A"},          // a lone surrogate
      {"\xFF\xFE" "A\0B"s, "A\xEF\xBF\xBD"},                      // a cut unit at the end
      {"\xFF\xFE\0\0" "A\0\0\0\xAC \0\0"s, "A\xE2\x82\xAC"},
      {"\0\0\xFE\xFF" "\0\0\0A\0\x11\0\0"s, "A\xEF\xBF\xBD"},  // beyond U+10FFFF
      {"\xFF\xFE"s, ""},
  };
  for (const Caso& c : casos) EXPECT_EQ(decodificar_texto(c.bytes), c.texto) << c.bytes;
}

TEST(Textos, Extension) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"informe.csv", "csv"}, {"informe.CSV", "CSV"}, {"informe.txt", "txt"}, {"informe", "csv"},
      {".oculto", "csv"},     {"informe.", "csv"},    {"a.b.json", "json"},   {"dir.x/informe", "csv"}};
  for (const auto& [nombre, ext] : casos) EXPECT_EQ(extension_de(nombre), ext) << nombre;
}

TEST(Textos, LeerConDialogo) {
  prueba::CarpetaTemporal c;
  DialogosFalsos d;
  EXPECT_TRUE(leer_texto(d).valor().is_null());  // cancelled
  ASSERT_EQ(d.filtros.size(), 1u);
  EXPECT_EQ(d.filtros[0].nombre, "CSV");
  EXPECT_EQ(d.filtros[0].extensiones, (std::vector<std::string>{"csv", "txt"}));

  const auto escribir = [&](const char* nombre, const std::string& bytes) {
    const auto p = c.ruta / nombre;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  };
  d.respuesta = escribir("f.csv", "Caf\xE9\n");
  EXPECT_EQ(leer_texto(d).valor().dump(), "[\"f.csv\",\"Caf\xC3\xA9\\n\"]");
  d.respuesta = escribir("vacio.txt", "");
  EXPECT_EQ(leer_texto(d).valor().dump(), R"(["vacio.txt",""])");
  d.respuesta = escribir("justo.csv", std::string(kLimiteLectura, 'a'));
  EXPECT_EQ(leer_texto(d).valor()[1].get<std::string>().size(), kLimiteLectura);
  d.respuesta = escribir("grande.csv", std::string(kLimiteLectura + 1, 'a'));
  EXPECT_EQ(leer_texto(d).error(), "archivo_grande");
  d.respuesta = c.ruta / "no-existe.csv";
  EXPECT_EQ(leer_texto(d).error(), "No such file or directory");
  d.respuesta = "/dev/zero";  // no size to read first, and endless
  EXPECT_FALSE(leer_texto(d).ok());
  d.respuesta = escribir("n\xFFo.csv", "x");
  EXPECT_EQ(leer_texto(d).valor()[0], "n\xEF\xBF\xBDo.csv");
}

TEST(Textos, ExportarConDialogo) {
  prueba::CarpetaTemporal c;
  DialogosFalsos d;
  EXPECT_EQ(exportar(d, "informe.csv", "a;b").valor(), false);
  struct Caso {
    std::string nombre, filtro, bytes;
  };
  const std::vector<Caso> casos = {
      {"informe.csv", "csv", "\xEF\xBB\xBF" "a;b"},
      {"informe.CSV", "CSV", "a;b"},
      {"informe.txt", "txt", "a;b"},
      {"informe", "csv", "\xEF\xBB\xBF" "a;b"},
  };
  for (const Caso& caso : casos) {
    const auto destino = c.ruta / "salida";
    { std::ofstream(destino) << "lo que había, más largo que lo nuevo"; }
    d.respuesta = destino;
    ASSERT_EQ(exportar(d, caso.nombre, "a;b").valor(), true) << caso.nombre;
    EXPECT_EQ(d.sugerido, caso.nombre);
    ASSERT_EQ(d.filtros.size(), 1u);
    EXPECT_EQ(d.filtros[0].nombre, caso.filtro);
    EXPECT_EQ(d.filtros[0].extensiones, std::vector<std::string>{caso.filtro});
    EXPECT_EQ(leer_archivo(destino), caso.bytes) << caso.nombre;
  }
  d.respuesta = c.ruta / "no-existe" / "x.csv";
  EXPECT_EQ(exportar(d, "x.csv", "a").error(), "No such file or directory");
}

// A write that fails part-way leaves the file that was there and no partial file beside it.
TEST(Textos, ExportarFallidoNoDejaNadaAMedias) {
  prueba::CarpetaTemporal c;
  const auto destino = c.ruta / "informe.csv";
  { std::ofstream(destino) << "el informe de ayer"; }
  EXPECT_TRUE(prueba::en_hijo_con_limite(16384, [&] {
    DialogosFalsos d;
    d.respuesta = destino;
    return exportar(d, "informe.csv", std::string(100000, 'x')).error() == "File too large";
  }));
  EXPECT_EQ(leer_archivo(destino), "el informe de ayer");
  for (const auto& entrada : std::filesystem::directory_iterator(c.ruta)) {
    EXPECT_EQ(entrada.path().filename().string(), "informe.csv");
  }
}

// A chosen path that is a folder, a pipe or (through a link) a device receives nothing and the
// answer says to choose a file; the process does not block on the pipe.
TEST(Textos, ExportarSoloAUnArchivo) {
  prueba::CarpetaTemporal c;
  DialogosFalsos d;
  const auto destinos = prueba::destinos_que_no_son_archivos(c.ruta);
  for (const auto& [ruta, que] : destinos) {
    d.respuesta = ruta;
    EXPECT_EQ(exportar(d, "x.csv", "a;b").error(), prueba::texto_de_destino(que)) << ruta;
  }
  prueba::destinos_intactos(destinos);
}

class BorrarTodo : public ::testing::Test {
 protected:
  void SetUp() override {
    datos = carpeta.ruta / "datos";
    std::filesystem::create_directories(datos / "adjuntos");
    olvidar_carpeta_bitacora_para_pruebas();
    fijar_carpeta_bitacora(datos);
    estado.guardar_carpeta_datos(datos);
    for (const char* f : {"cuenzo.db", "cuenzo.db-wal", "cuenzo.db-shm", "adjuntos/ab.bin"}) {
      std::ofstream(datos / f) << "x";
    }
    std::filesystem::create_directories(datos / "programas");
  }
  void TearDown() override { olvidar_carpeta_bitacora_para_pruebas(); }
  prueba::CarpetaTemporal carpeta;
  std::filesystem::path datos;
  Estado estado;
};

TEST_F(BorrarTodo, ConfirmacionExacta) {
  for (const char* mala : {"borrar", "BORRAR.", "BOR RAR", "", "BORRARR"}) {
    EXPECT_EQ(borrar_todo(estado, mala).error(), "confirmacion") << mala;
    EXPECT_TRUE(std::filesystem::exists(datos / "cuenzo.db")) << mala;
  }
  for (const char* buena : {" BORRAR\n", "\xC2\xA0" "BORRAR\t", "BORRAR"}) {
    ASSERT_TRUE(borrar_todo(estado, buena).ok()) << buena;
    EXPECT_TRUE(borrar_todo(estado, buena).valor().is_null());
  }
  for (const char* f : {"cuenzo.db", "cuenzo.db-wal", "cuenzo.db-shm", "adjuntos"}) {
    EXPECT_FALSE(std::filesystem::exists(datos / f)) << f;
  }
  EXPECT_TRUE(std::filesystem::exists(datos / "programas"));
  EXPECT_TRUE(std::filesystem::exists(datos / "bitacora.log"));
  EXPECT_NE(leer_archivo(datos / "bitacora.log").find("[datos] la persona borró sus datos de esta computadora"),
            std::string::npos);
  EXPECT_EQ(estado.base_abierta().error(), "base_no_abierta");
}

TEST(BorrarTodoSinCarpeta, NoTocaLaCarpetaDeTrabajo) {
  Estado estado;
  const auto aqui = std::filesystem::current_path() / "cuenzo.db";
  const bool habia = std::filesystem::exists(aqui);
  EXPECT_TRUE(borrar_todo(estado, "BORRAR").ok());
  EXPECT_EQ(std::filesystem::exists(aqui), habia);
}

}  // namespace
}  // namespace cuenzo
