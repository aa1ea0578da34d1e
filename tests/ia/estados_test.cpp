#include "ia/estados.h"

#include "util_ia.h"

namespace cuenzo::ia {
namespace {
using namespace prueba;

ResultadoEjecucion corrida(std::optional<int> codigo, std::string salida, std::string error = "") {
  ResultadoEjecucion r;
  r.codigo_salida = codigo;
  r.salida = std::move(salida);
  r.salida_error = std::move(error);
  return r;
}

TEST(Clasificar, TablaDeCasos) {
  struct Caso {
    ResultadoEjecucion r;
    std::string texto;
    std::string estado;
  };
  ResultadoEjecucion agotado = corrida(std::nullopt, "hola");
  agotado.tiempo_agotado = true;
  agotado.se_cancelo = true;
  ResultadoEjecucion cancelado = corrida(std::nullopt, "");
  cancelado.se_cancelo = true;
  cancelado.problema = "x";
  ResultadoEjecucion problema = corrida(std::nullopt, "");
  problema.problema = "No such file or directory";
  const std::vector<Caso> casos = {
      {agotado, "respuesta", kSinRespuesta},  // the time-out beats everything
      {cancelado, "", kCancelado},            // the cancel beats a failed start
      {problema, "", kInservible},
      {corrida(0, "", "warning: algo"), "  42 \n", kDisponible},
      {corrida(0, ""), "   \n", kInservible},
      {corrida(1, "", "Your session has expired. Please run /login"), "", kVencido},
      {corrida(1, "Usage limit reached for today"), "", kSinPlan},
      {corrida(1, "", "Error 14290"), "", kOcupado},
      {corrida(1, "", "Too Many Requests"), "", kOcupado},
      {corrida(1, "SESIÓN VENCIDA"), "", kVencido},  // Unicode case: Ó
      {corrida(1, "", "Not authenticated"), "", kSinSesion},
      {corrida(0, "Please LOG IN first"), "", kSinSesion},
      {corrida(1, "segmentation fault"), "", kInservible},
      {corrida(0, "answer in output only"), "", kInservible},
  };
  for (const auto& caso : casos)
    EXPECT_EQ(clasificar_resultado(caso.r, caso.texto), caso.estado) << caso.r.salida << "|" << caso.r.salida_error;
  EXPECT_FALSE(coincide("([", "(["));  // a pattern that does not compile matches nothing
}

TEST(SesionIniciada, SoloUnBooleanoDeUnObjeto) {
  EXPECT_EQ(sesion_iniciada(R"({"loggedIn":true,"x":1})"), true);
  EXPECT_EQ(sesion_iniciada(R"({"loggedIn":false})"), false);
  for (const char* otro : {R"({"loggedIn":"true"})", R"({})", "[true]", "logged in", ""})
    EXPECT_EQ(sesion_iniciada(otro), std::nullopt) << otro;
}

class EstadoPrograma : public EntornoIa {
 protected:
  // A fake that answers its status run with `estado` and its version run with `version`.
  void falso(const std::string& nombre, const std::string& estado, const std::string& version = "echo 1.0.0") {
    programa(home_ / "bin" / nombre, "case \"$1\" in --version) " + version + ";; *) " + estado + ";; esac");
  }
  Json estado(const std::string& nombre, LimitesEstado limites = {}) {
    const auto r = estado_programa(arranques_.arrancadores, nombre, limites);
    EXPECT_EQ(r.error(), "");
    return r ? r.valor() : Json();
  }
};

TEST_F(EstadoPrograma, TablaDeEstados) {
  struct Caso {
    std::string programa, guion, estado;
  };
  const std::vector<Caso> casos = {
      {"codex", "echo 'NOT LOGGED IN'; exit 0", kSinSesion},
      {"codex", "echo 'Logged in using ChatGPT'", kDisponible},
      {"codex", "echo 'Logged in using ChatGPT'; exit 1", kInservible},
      {"codex", "echo 'rate limit' >&2; exit 0", kOcupado},
      {"claude", "echo '{\"loggedIn\": true}'", kDisponible},
      {"claude", "echo '{\"loggedIn\": true}'; exit 1", kSinSesion},
      {"claude", "echo '{\"loggedIn\": false}'", kSinSesion},
      {"claude", "echo 'Error: 429 Too Many Requests' >&2; exit 1", kOcupado},
      {"claude", "echo 'OAuth token has expired. Please run /login'; exit 1", kVencido},
      {"claude", "echo hola; exit 0", kInservible},  // unknown output never reads as signed in
  };
  for (const auto& caso : casos) {
    falso(caso.programa, caso.guion);
    const Json r = estado(caso.programa);
    // ordered_json compares key order too
    EXPECT_EQ(r, (Json{{"programa", caso.programa}, {"estado", caso.estado}, {"version", "1.0.0"}})) << caso.guion;
  }
  EXPECT_TRUE(carpetas_trabajo().empty());
}

// codex keeps its sign-in where the user's configuration says (here the system keyring): the status run
// reads that configuration, so it is given "login status" and nothing more ("--ignore-user-config"
// would make it look in the file instead and say signed out).
TEST_F(EstadoPrograma, CodexConLaConfiguracionDelUsuario) {
  escribir(home_ / ".codex" / "config.toml", "cli_auth_credentials_store = \"keyring\"\n");
  falso("codex",
        "[ \"$*\" = 'login status' ] || { echo \"error: unexpected argument: $*\" >&2; exit 2; }; "
        "if grep -qx 'cli_auth_credentials_store = \"keyring\"' \"$CODEX_HOME/config.toml\"; then "
        "echo 'Logged in using ChatGPT'; else echo 'Not logged in'; exit 1; fi");
  EXPECT_EQ(estado("codex")["estado"], kDisponible);
}

TEST_F(EstadoPrograma, Version) {
  falso("claude", "echo '{\"loggedIn\":true}'", "printf '  2.1.0 (Claude Code)\\nmas\\n'");
  EXPECT_EQ(estado("claude")["version"], "2.1.0 (Claude Code)");
  falso("claude", "echo '{\"loggedIn\":true}'", "printf '%0100d\\n' 0");
  EXPECT_EQ(estado("claude")["version"], std::string(60, '0'));
  // A hanging version run leaves the state as it was and the version empty.
  falso("claude", "echo '{\"loggedIn\":true}'", "sleep 1000");
  const Json r = estado("claude", {10000, 300});
  EXPECT_EQ(r["estado"], kDisponible);
  EXPECT_EQ(r["version"], "");
}

TEST_F(EstadoPrograma, SinRespuestaAusenteYProveedor) {
  falso("codex", "sleep 1000");
  EXPECT_EQ(estado("codex", {300, 300})["estado"], kSinRespuesta);
  EXPECT_EQ(estado("claude"), (Json{{"programa", "claude"}, {"estado", "ausente"}, {"version", ""}}));
  EXPECT_TRUE(carpetas_trabajo().empty());
  EXPECT_EQ(estado_programa(arranques_.arrancadores, "chatgpt").error(), "Ese proveedor no está disponible");
}

}  // namespace
}  // namespace cuenzo::ia
