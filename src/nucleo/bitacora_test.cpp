#include "nucleo/bitacora.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <re2/re2.h>

#include "nucleo/prueba_util.h"

namespace cuenzo {
namespace {

struct CasoDepurar {
  std::string entrada;
  std::string salida;
};

class Depurar : public ::testing::TestWithParam<CasoDepurar> {};

TEST_P(Depurar, Redacts) { EXPECT_EQ(depurar_texto(GetParam().entrada), GetParam().salida); }

INSTANTIATE_TEST_SUITE_P(
    Casos, Depurar,
    ::testing::Values(
        CasoDepurar{"escribir a ana@example.com o al 8888-9999", "escribir a [correo] o al [número]"},
        CasoDepurar{"tel 2222 3333 y 4444", "tel [número] y 4444"},
        CasoDepurar{"1234567", "1234567"},
        CasoDepurar{"12345678", "[número]"},
        CasoDepurar{"/Users/ana/Library/x", "/Users/[persona]/Library/x"},
        CasoDepurar{"/home/ana", "/home/[persona]"},
        CasoDepurar{"C:\\Users\\ana\\x", "C:\\Users\\[persona]\\x"},
        // The address goes first, so its digits are not taken for a number.
        CasoDepurar{"u12345678@correo.cr", "[correo]"},
        // One greedy run across numbers separated by blanks and hyphens.
        CasoDepurar{"1111-2222 3333-4444 fin", "[número] fin"},
        // Any decimal digit and any blank in the Unicode sense.
        CasoDepurar{"\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668", "[número]"},
        CasoDepurar{"8888\u00A09999", "[número]"},
        CasoDepurar{"/home/ana\u3000x", "/home/[persona]\u3000x"},
        // The digit pass runs first; the home pass then takes its mark as the folder name.
        CasoDepurar{"/home/12345678/x", "/home/[persona]/x"},
        // Ill-formed UTF-8 is repaired, never passed through.
        CasoDepurar{"a\xFF" "b", "a\uFFFD" "b"}));

TEST(DepurarCorte, KeepsTheFirst2000CodePoints) {
  std::string largo;
  for (int i = 0; i < 2500; ++i) largo += "ñ";
  const std::string cortado = depurar_texto(largo);
  EXPECT_EQ(cortado.size(), 4000u);  // 2,000 two-byte letters
  EXPECT_EQ(depurar_texto(std::string(5000, 'x')), std::string(2000, 'x'));
}

// Log-file tests share one temporary folder per test.
class Bitacora : public ::testing::Test {
 protected:
  void SetUp() override {
    olvidar_carpeta_bitacora_para_pruebas();
    ASSERT_TRUE(fijar_carpeta_bitacora(carpeta_.ruta()));
  }
  void TearDown() override { olvidar_carpeta_bitacora_para_pruebas(); }
  std::string leer(const std::string& nombre) {
    std::ifstream entrada(carpeta_.ruta() / nombre, std::ios::binary);
    std::stringstream s;
    s << entrada.rdbuf();
    return s.str();
  }
  void escribir(const std::string& nombre, const std::string& texto) {
    std::ofstream(carpeta_.ruta() / nombre, std::ios::binary) << texto;
  }
  prueba::CarpetaTemporal carpeta_;
};

TEST_F(Bitacora, NothingIsWrittenBeforeTheFolderIsSet) {
  olvidar_carpeta_bitacora_para_pruebas();
  EXPECT_FALSE(ruta_bitacora());
  anotar("x", "y");
  EXPECT_EQ(diagnostico(), "");
  EXPECT_TRUE(std::filesystem::is_empty(carpeta_.ruta()));
}

TEST_F(Bitacora, FolderIsSetOnce) {
  EXPECT_FALSE(fijar_carpeta_bitacora("/otra"));
  EXPECT_EQ(*ruta_bitacora(), carpeta_.ruta() / "bitacora.log");
}

TEST_F(Bitacora, LineFormatWithRedactionAndNoForgedLines) {
  anotar("prueba", "escribir a ana@example.com\nsegunda");
  anotar("area\n123 [falsa]", "m\r");
  const std::string texto = leer("bitacora.log");
  std::istringstream lineas(texto);
  std::string l1, l2, resto;
  ASSERT_TRUE(std::getline(lineas, l1));
  ASSERT_TRUE(std::getline(lineas, l2));
  EXPECT_FALSE(std::getline(lineas, resto));
  EXPECT_TRUE(RE2::FullMatch(l1, "[0-9]+ \\[prueba\\] escribir a \\[correo\\] segunda")) << l1;
  EXPECT_TRUE(RE2::FullMatch(l2, "[0-9]+ \\[area 123 \\[falsa\\]\\] m ")) << l2;
}

// Each character that starts a new line in a terminal or viewer, in the area and in the message,
// becomes one blank: the log keeps one line per call.
TEST_F(Bitacora, EveryLineBreakBecomesABlank) {
  const std::vector<std::pair<std::string, std::string>> saltos = {
      {"\r", "retorno"},     {"\xC2\x85", "NEL"},   {"\xE2\x80\xA8", "U+2028"},
      {"\xE2\x80\xA9", "U+2029"}, {"\v", "tabulación vertical"}, {"\f", "avance de página"}};
  for (const auto& [salto, nombre] : saltos) {
    std::filesystem::remove(carpeta_.ruta() / "bitacora.log");
    anotar("a" + salto + "b", "uno" + salto + "1 [falsa] dos");
    const std::string texto = leer("bitacora.log");
    EXPECT_TRUE(RE2::FullMatch(texto, "[0-9]+ \\[a b\\] uno 1 \\[falsa\\] dos\n")) << nombre << ": " << texto;
  }
  // Other text of the same first bytes stays as it was.
  std::filesystem::remove(carpeta_.ruta() / "bitacora.log");
  anotar("a", "\xC2\xA0x \xE2\x80\xA6");
  EXPECT_TRUE(RE2::FullMatch(leer("bitacora.log"), "[0-9]+ \\[a\\] \xC2\xA0x \xE2\x80\xA6\n"));
}


// Every other control character, in the area and in the message, is written as a visible escape:
// a message can neither move the cursor, erase the line above nor hide text in a terminal.
TEST_F(Bitacora, ControlCharactersAreWrittenVisibly) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {std::string("\x1b[1A\x1b[2K", 8), "\\x1b[1A\\x1b[2K"},  // cursor up, erase line
      {"a\bb", "a\\x08b"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"a\tb", "a\\x09b"},
      {"\x01\x07\x1f", "\\x01\\x07\\x1f"},
      {"a\x7f", "a\\x7f"},
      {"\xC2\x80\xC2\x9B" "2J\xC2\x9F", "\\u0080\\u009b2J\\u009f"},  // C1 controls, CSI among them
  };
  for (const auto& [control, visible] : casos) {
    std::filesystem::remove(carpeta_.ruta() / "bitacora.log");
    anotar("a" + control, "m " + control + " fin");
    const std::string texto = leer("bitacora.log");
    const auto espacio = texto.find(' ');
    ASSERT_NE(espacio, std::string::npos) << visible;
    EXPECT_EQ(texto.substr(espacio), " [a" + visible + "] m " + visible + " fin\n") << visible;
  }
  // Printable text next to them stays as it was (a no-break space, an ellipsis, a plain backslash).
  std::filesystem::remove(carpeta_.ruta() / "bitacora.log");
  anotar("a", "\xC2\xA0\xC2\xA1 \xE2\x80\xA6 \\x1b");
  EXPECT_TRUE(RE2::FullMatch(leer("bitacora.log"), "[0-9]+ \\[a\\] \xC2\xA0\xC2\xA1 \xE2\x80\xA6 \\\\x1b\n"));
}
TEST_F(Bitacora, RotatesOnlyAbove256KiB) {
  const std::string exacto(262144, 'a');
  escribir("bitacora.log", exacto);
  anotar("a", "uno");
  EXPECT_FALSE(std::filesystem::exists(carpeta_.ruta() / "bitacora.log.1"));
  EXPECT_GT(std::filesystem::file_size(carpeta_.ruta() / "bitacora.log"), 262144u);

  escribir("bitacora.log.1", "vieja\n");
  anotar("a", "dos");
  const std::string rotada = leer("bitacora.log.1");  // replaces the older copy
  EXPECT_EQ(rotada.substr(0, 262144), exacto);
  EXPECT_TRUE(RE2::FullMatch(rotada.substr(262144), "[0-9]+ \\[a\\] uno\n"));
  EXPECT_TRUE(RE2::FullMatch(leer("bitacora.log"), "[0-9]+ \\[a\\] dos\n"));
}

TEST_F(Bitacora, DiagnosticsTakesTheLast300LinesOlderFirst) {
  std::string copia, actual;
  for (int i = 0; i < 200; ++i) copia += "c" + std::to_string(i) + "\n";
  for (int i = 0; i < 200; ++i) actual += "a" + std::to_string(i) + (i == 5 ? "\r\n" : "\n");
  escribir("bitacora.log.1", copia);
  escribir("bitacora.log", actual);
  const std::string d = diagnostico();
  std::vector<std::string> lineas;
  std::istringstream s(d);
  for (std::string l; std::getline(s, l);) lineas.push_back(l);
  ASSERT_EQ(lineas.size(), 300u);
  EXPECT_EQ(lineas.front(), "c100");
  EXPECT_EQ(lineas[99], "c199");
  EXPECT_EQ(lineas[105], "a5");  // the carriage return before the line feed is dropped
  EXPECT_EQ(lineas.back(), "a199");
  EXPECT_NE(d.back(), '\n');
}

TEST_F(Bitacora, DiagnosticsRedactsAgainAndTreatsBadFilesAsEmpty) {
  EXPECT_EQ(diagnostico(), "");
  escribir("bitacora.log.1", "mala \xFF\n");
  escribir("bitacora.log", "1700000000 [x] ana@example.com\nsin salto");
  EXPECT_EQ(diagnostico(), "[número] [x] [correo]\nsin salto");
}

// The log replaced by a hard link to another file of the user's, before the first line or between two:
// no line goes into that file. The link is set aside under a name with the time, a new log holds the
// line, and the diagnostics read nothing through a second name.
TEST_F(Bitacora, AHardLinkedLogIsSetAsideAndTheOtherFileIsNotWritten) {
  const std::filesystem::path otro = carpeta_.ruta() / "otra-carpeta";
  std::filesystem::create_directory(otro);
  const std::filesystem::path ajeno = otro / "notas.txt";
  std::ofstream(ajeno, std::ios::binary) << "mis notas\n";
  const std::filesystem::path log = carpeta_.ruta() / "bitacora.log";
  const auto apartados = [&] {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(carpeta_.ruta())) {
      const std::string n = e.path().filename().string();
      if (RE2::FullMatch(n, "bitacora\\.log\\.[0-9]{8}-[0-9]{6}")) r.push_back(n);
    }
    return r;
  };
  for (const bool antes_de_empezar : {true, false}) {
    SCOPED_TRACE(antes_de_empezar ? "before the first line" : "between two lines");
    std::filesystem::remove(log);
    for (const auto& n : apartados()) std::filesystem::remove(carpeta_.ruta() / n);
    if (!antes_de_empezar) anotar("a", "primera");
    std::filesystem::remove(log);
    std::filesystem::create_hard_link(ajeno, log);
    anotar("a", "segunda");
    anotar("a", "tercera");
    std::ifstream entrada(ajeno, std::ios::binary);
    std::stringstream contenido;
    contenido << entrada.rdbuf();
    EXPECT_EQ(contenido.str(), "mis notas\n");
    EXPECT_TRUE(RE2::FullMatch(leer("bitacora.log"), "[0-9]+ \\[a\\] segunda\n[0-9]+ \\[a\\] tercera\n"));
    EXPECT_EQ(std::filesystem::hard_link_count(log), 1u);
    ASSERT_EQ(apartados().size(), 1u);
    EXPECT_TRUE(std::filesystem::equivalent(carpeta_.ruta() / apartados()[0], ajeno));
  }
  // Read for the diagnostics, a log or its rotated copy with a second name reads as nothing.
  std::filesystem::remove(log);
  std::filesystem::create_hard_link(ajeno, log);
  std::filesystem::create_hard_link(ajeno, carpeta_.ruta() / "bitacora.log.1");
  EXPECT_EQ(diagnostico(), "");
}

// A log that belongs to another user is not written either (only root can give the test one).
TEST_F(Bitacora, ALogOfAnotherUserIsSetAside) {
  if (::geteuid() != 0) {
    // An ordinary user cannot make a file of someone else's: the hard-link case above covers the path.
    anotar("a", "propia");
    EXPECT_TRUE(RE2::FullMatch(leer("bitacora.log"), "[0-9]+ \\[a\\] propia\n"));
    return;
  }
  escribir("bitacora.log", "de otro\n");
  ASSERT_EQ(::chown((carpeta_.ruta() / "bitacora.log").c_str(), 65534, 65534), 0);
  anotar("a", "propia");
  EXPECT_TRUE(RE2::FullMatch(leer("bitacora.log"), "[0-9]+ \\[a\\] propia\n"));
  struct stat datos {};
  ASSERT_EQ(::stat((carpeta_.ruta() / "bitacora.log").c_str(), &datos), 0);
  EXPECT_EQ(datos.st_uid, 0u);
  bool apartado = false;
  for (const auto& e : std::filesystem::directory_iterator(carpeta_.ruta())) {
    if (e.path().filename().string().rfind("bitacora.log.2", 0) == 0) {
      std::ifstream entrada(e.path(), std::ios::binary);
      std::stringstream contenido;
      contenido << entrada.rdbuf();
      apartado = contenido.str() == "de otro\n";
    }
  }
  EXPECT_TRUE(apartado);
}

TEST_F(Bitacora, ConcurrentWritersNeverInterleave) {
  std::vector<std::thread> hilos;
  for (int h = 0; h < 8; ++h)
    hilos.emplace_back([h] {
      for (int i = 0; i < 300; ++i) anotar("h" + std::to_string(h), std::string(50, 'a' + h));
    });
  for (auto& t : hilos) t.join();
  std::istringstream s(leer("bitacora.log"));
  int cuenta = 0;
  for (std::string l; std::getline(s, l); ++cuenta) {
    int h = -1;
    std::string mensaje;
    ASSERT_TRUE(RE2::FullMatch(l, "[0-9]+ \\[h([0-7])\\] ([a-h]{50})", &h, &mensaje)) << l;
    EXPECT_EQ(mensaje, std::string(50, 'a' + h));
  }
  EXPECT_EQ(cuenta, 8 * 300);
}

}  // namespace
}  // namespace cuenzo
