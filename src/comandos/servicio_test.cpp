#include "comandos/servicio.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "comandos/despachador.h"
#include "comandos/falsos_test.h"
#include "clave.h"
#include "config/configuracion.h"
#include "nucleo/bitacora.h"
#include "nucleo/modo_prueba.h"
#include "nucleo/prueba_util.h"

namespace cuenzo {
namespace {

using prueba::CarpetaTemporal;
using prueba::Entorno;
using prueba::llamar;
using prueba::Servicios;

const std::string kHost = "claude.ai";

struct CasoEnlace {
  std::string url;
  bool permitido;
};

class Enlaces : public ::testing::TestWithParam<CasoEnlace> {};

TEST_P(Enlaces, FollowTheAllowList) {
  EXPECT_EQ(enlace_permitido(GetParam().url), GetParam().permitido) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Enlaces,
    ::testing::Values(CasoEnlace{"mailto:", true}, CasoEnlace{"mailto:" + std::string(7999, 'a'), true},
                      CasoEnlace{"mailto:" + std::string(8000, 'a'), false}, CasoEnlace{"mailto:a\nb", false},
                      CasoEnlace{"mailto:a\x7F", false}, CasoEnlace{"mailto:a\u0085b", false},
                      CasoEnlace{"mailto:ana@example.com?subject=Recordatorio%20de%20pago", true},
                      CasoEnlace{"mailto:José", true}, CasoEnlace{"MAILTO:a", false}, CasoEnlace{"mailto", false},
                      CasoEnlace{"https://" + kHost, true}, CasoEnlace{"https://" + kHost + "/p?q=1#f", true},
                      CasoEnlace{"https://" + kHost + "?q", true}, CasoEnlace{"https://" + kHost + "#f", true},
                      CasoEnlace{"https://Claude.ai/", false}, CasoEnlace{"https://" + kHost + ":443/", false},
                      CasoEnlace{"https://u@" + kHost + "/", false}, CasoEnlace{"https://" + kHost + "./", false},
                      CasoEnlace{"https://x." + kHost + "/", false}, CasoEnlace{"https:///x", false},
                      CasoEnlace{"https://", false}, CasoEnlace{"http://" + kHost + "/", false},
                      CasoEnlace{"HTTPS://" + kHost + "/", false}, CasoEnlace{" https://" + kHost, false},
                      CasoEnlace{"https://www.hacienda.go.cr/", true}, CasoEnlace{"https://ejemplo.com/", false},
                      CasoEnlace{"file:///etc/passwd", false}, CasoEnlace{"", false}));

TEST(Enlaces, TheAllowListHas13DistinctHosts) {
  std::set<std::string_view> hosts(config::hosts_enlaces.begin(), config::hosts_enlaces.end());
  EXPECT_EQ(hosts.size(), 13u);
  for (auto h : hosts) EXPECT_TRUE(enlace_permitido("https://" + std::string(h) + "/")) << h;
}

TEST(Enlaces, TheCommandOpensOnlyAllowedLinksAndPassesOpenerFailures) {
  Servicios s;
  Despachador d(s.contexto());
  EXPECT_EQ(llamar(d, "cuenzo_abrir_enlace", Json{{"url", "http://claude.ai/"}}).error(), "enlace_no_permitido");
  EXPECT_TRUE(s.enlaces.abiertos.empty());
  EXPECT_TRUE(llamar(d, "cuenzo_abrir_enlace", Json{{"url", "mailto:"}}).ok());
  s.enlaces.error = "no se pudo lanzar";
  EXPECT_EQ(llamar(d, "cuenzo_abrir_enlace", Json{{"url", "https://claude.ai/x"}}).error(), "no se pudo lanzar");
  EXPECT_EQ(s.enlaces.abiertos, (std::vector<std::string>{"mailto:", "https://claude.ai/x"}));
}

TEST(Aptitud, FollowsTheHoldingFolder) {
  EXPECT_EQ(aptitud_para(std::nullopt), (Json{{"integradaPosible", true}, {"motivo", "desconocida"}}));
  EXPECT_EQ(aptitud_para("/tmp/AppTranslocation/X/Ardel Cuenzo.app/Contents/MacOS/ardel-cuenzo"),
            (Json{{"integradaPosible", false}, {"motivo", "traslocada"}}));
  CarpetaTemporal t;
  EXPECT_EQ(aptitud_para(t.ruta() / "ardel-cuenzo"), (Json{{"integradaPosible", true}, {"motivo", "ok"}}));
  EXPECT_EQ(aptitud_para(t.ruta() / "no-existe" / "ardel-cuenzo"),
            (Json{{"integradaPosible", false}, {"motivo", "bundle_no_escribible"}}));
  EXPECT_EQ(aptitud_para(t.ruta() / "ardel-cuenzo").dump(), "{\"integradaPosible\":true,\"motivo\":\"ok\"}");
}

// The motive that aptitud_para gives for `ejecutable` to an ordinary user: in a child process that,
// when the tests run as root (as CI does), first becomes the unprivileged user "nobody", since root
// may write any folder.
std::string motivo_como_usuario_comun(const std::filesystem::path& ejecutable) {
  int tubo[2];
  if (::pipe(tubo) != 0) return "sin tubo";
  const pid_t hijo = ::fork();
  if (hijo == 0) {
    ::close(tubo[0]);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const std::string motivo = aptitud_para(ejecutable)["motivo"].get<std::string>();
    const bool escrito = ::write(tubo[1], motivo.data(), motivo.size()) == static_cast<ssize_t>(motivo.size());
    ::_exit(escrito ? 0 : 3);
  }
  ::close(tubo[1]);
  std::string motivo;
  char trozo[64];
  ssize_t n;
  while ((n = ::read(tubo[0], trozo, sizeof trozo)) > 0) motivo.append(trozo, static_cast<std::size_t>(n));
  ::close(tubo[0]);
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return "el proceso hijo falló";
  return motivo;
}

TEST(Aptitud, AReadOnlyFolderIsNotWritableForAnOrdinaryUser) {
  CarpetaTemporal t;
  ::chmod(t.ruta().c_str(), 0755);
  std::filesystem::create_directory(t.ruta() / "bin");
  ::chmod((t.ruta() / "bin").c_str(), 0555);
  std::filesystem::create_directory(t.ruta() / "abierta");
  ::chmod((t.ruta() / "abierta").c_str(), 0777);
  EXPECT_EQ(motivo_como_usuario_comun(t.ruta() / "bin" / "ardel-cuenzo"), "bundle_no_escribible");
  // The same user may write a folder open to all: the refusal above is the folder's, not the user's.
  EXPECT_EQ(motivo_como_usuario_comun(t.ruta() / "abierta" / "ardel-cuenzo"), "ok");
}

TEST(Sistema, AnswersTheBuildConstantsInOrder) {
  Servicios s;
  Despachador d(s.contexto());
  const auto a = llamar(d, "cuenzo_sistema", Json::object());
  const auto b = llamar(d, "cuenzo_sistema", Json::object());
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.valor().dump(), b.valor().dump());
#if defined(__x86_64__)
  EXPECT_EQ(a.valor().dump(), R"({"plataforma":"linux","arquitectura":"x86_64","version":"0.1.6","tienda":false})");
#endif
}

TEST(Bitacora, TheCommandsWriteAndReadTheLog) {
  CarpetaTemporal t;
  olvidar_carpeta_bitacora_para_pruebas();
  fijar_carpeta_bitacora(t.ruta());
  Servicios s;
  Despachador d(s.contexto());
  EXPECT_EQ(llamar(d, "cuenzo_bitacora_anotar", Json{{"area", "prueba"}, {"mensaje", "a ana@example.com"}}).valor(),
            nullptr);
  // Refused before anything is written.
  EXPECT_FALSE(llamar(d, "cuenzo_bitacora_anotar", Json{{"area", "x"}}).ok());
  const auto r = llamar(d, "cuenzo_diagnostico", Json::object());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.valor().get<std::string>().rfind("[número] [", 0), 0u) << "the time is redacted too";
  EXPECT_NE(r.valor().get<std::string>().find("[prueba] a [correo]"), std::string::npos);
  EXPECT_EQ(r.valor().get<std::string>().find('\n'), std::string::npos);
  olvidar_carpeta_bitacora_para_pruebas();
}

class ResultadoPrueba : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(t_.ruta() / ".ardel-cuenzo-prueba") << ""; }
  std::string leer(const std::string& nombre) {
    std::ifstream e(t_.ruta() / nombre, std::ios::binary);
    std::stringstream s;
    s << e.rdbuf();
    return s.str();
  }
  Respuesta resultado(Despachador& d, const std::string& json, bool terminar, bool limpiar) {
    return llamar(d, "cuenzo_prueba_resultado",
                  Json{{"json", json}, {"terminar", terminar}, {"limpiarLlavero", limpiar}});
  }
  CarpetaTemporal t_;
};

TEST_F(ResultadoPrueba, OutsideTestModeNothingIsWritten) {
  Entorno e("ARDEL_CUENZO_PRUEBA", std::nullopt);
  Servicios s;
  Despachador d(s.contexto());
  EXPECT_EQ(llamar(d, "cuenzo_prueba", Json::object()).valor().dump(), R"({"activa":false,"paso":"primer-uso"})");
  EXPECT_EQ(resultado(d, "{}", true, true).error(), "sin_prueba");
  EXPECT_TRUE(s.aplicacion.pedidos.empty());
}

TEST_F(ResultadoPrueba, WritesTheStepFileUpToTheLimit) {
  Entorno e("ARDEL_CUENZO_PRUEBA", t_.ruta().string());
  Entorno p("ARDEL_CUENZO_PRUEBA_PASO", "../../etc");
  Servicios s;
  const std::vector<std::string>& borradas = s.llavero.cuentas_borradas;
  Despachador d(s.contexto());
  EXPECT_EQ(llamar(d, "cuenzo_prueba", Json::object()).valor().dump(), R"({"activa":true,"paso":"etc"})");

  EXPECT_TRUE(resultado(d, "{}", false, true).ok());
  EXPECT_EQ(leer("resultado-etc.json"), "{}");
  EXPECT_TRUE(borradas.empty()) << "limpiarLlavero does nothing without terminar";
  EXPECT_TRUE(s.aplicacion.pedidos.empty());

  const std::string justo(kResultadoMaximo, 'x');
  EXPECT_TRUE(resultado(d, justo, false, false).ok());
  EXPECT_EQ(leer("resultado-etc.json"), justo);
  EXPECT_EQ(resultado(d, justo + "x", false, false).error(), "resultado demasiado grande");
  EXPECT_EQ(leer("resultado-etc.json"), justo);
}

TEST_F(ResultadoPrueba, TerminarEndsTheApplicationAfterCleaningTheTestKeyring) {
  Entorno e("ARDEL_CUENZO_PRUEBA", t_.ruta().string());
  Entorno p("ARDEL_CUENZO_PRUEBA_PASO", std::nullopt);
  Servicios s;
  s.llavero.items = {{kServicioLlavero, cuenta_llavero_de(t_.ruta()), "clave"}, {kServicioLlavero, "otra", "suya"}};
  const std::vector<std::string>& borradas = s.llavero.cuentas_borradas;
  Despachador d(s.contexto());
  EXPECT_TRUE(resultado(d, "[1]", true, false).ok());
  EXPECT_TRUE(borradas.empty());
  EXPECT_EQ(s.aplicacion.pedidos, std::vector<int>{0});
  EXPECT_TRUE(resultado(d, "[2]", true, true).ok());
  EXPECT_EQ(borradas, std::vector<std::string>{cuenta_llavero_de(t_.ruta())});
  ASSERT_EQ(s.llavero.items.size(), 1u) << "the item of the test's account is deleted from the store's service";
  EXPECT_EQ(s.llavero.items[0].cuenta, "otra");
  EXPECT_EQ(leer("resultado-primer-uso.json"), "[2]");
}

TEST_F(ResultadoPrueba, AWriteFailureAnswersTheSystemTextAndStops) {
  Entorno e("ARDEL_CUENZO_PRUEBA", t_.ruta().string());
  Entorno p("ARDEL_CUENZO_PRUEBA_PASO", "x");
  std::filesystem::create_directory(t_.ruta() / "resultado-x.json");  // a folder in the way
  Servicios s;
  Despachador d(s.contexto());
  const auto r = resultado(d, "{}", true, false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), std::strerror(EISDIR));
  EXPECT_TRUE(s.aplicacion.pedidos.empty());
}

}  // namespace
}  // namespace cuenzo
