#include "ia/estados.h"

#include <re2/re2.h>

#include "ia/encierro.h"
#include "ia/texto_ia.h"

namespace cuenzo::ia {

namespace {

struct Patron {
  const char* estado;
  const char* expresion;
};

// Tested in this order, against the answer, the output and the error output together.
const Patron kPatrones[] = {
    {kVencido,
     "session (has )?expired|token (has )?expired|credentials? (have )?expired|expired (session|token|credential)|"
     "sesi[oó]n (ha )?(expirad|vencid)|token (expirad|vencid)"},
    {kSinPlan,
     "usage limit|quota exceeded|l[ií]mite de uso|upgrade your plan|not available on your plan|subscription|"
     "credit balance"},
    {kOcupado,
     "rate ?limit|too many requests|429|overloaded|server is busy|try again later|already (running|in progress)|"
     "resource busy"},
    {kSinSesion,
     "not logged in|logged out|please run /login|log ?in|sign in|not authenticated|unauthenticated|unauthorized|"
     "no api key|missing (api )?key|invalid (api )?(key|credential)|no autenticad|sin sesi[oó]n"},
};

bool contiene_sin_mayusculas(const std::string& texto, const std::string& parte) {
  return coincide(RE2::QuoteMeta(parte), texto);
}

}  // namespace

bool coincide(const std::string& patron, const std::string& texto) {
  RE2::Options opciones;
  opciones.set_case_sensitive(false);
  opciones.set_log_errors(false);
  opciones.set_max_mem(64 << 20);
  RE2 expresion(patron, opciones);
  if (!expresion.ok()) return false;
  return RE2::PartialMatch(texto, expresion);
}

std::string clasificar_resultado(const ResultadoEjecucion& resultado, const std::string& texto) {
  if (resultado.tiempo_agotado) return kSinRespuesta;
  if (resultado.se_cancelo) return kCancelado;
  if (resultado.problema) return kInservible;
  if (resultado.codigo_salida == 0 && !recortar(texto).empty()) return kDisponible;
  // The patterns are written in lower case and matched ignoring case, which is the same as matching
  // them against the lower-cased text.
  const std::string todo = texto + "\n" + resultado.salida + "\n" + resultado.salida_error;
  for (const auto& patron : kPatrones)
    if (coincide(patron.expresion, todo)) return patron.estado;
  return kInservible;
}

std::optional<bool> sesion_iniciada(const std::string& salida) {
  const Json valor = Json::parse(salida, nullptr, false);
  if (valor.is_discarded() || !valor.is_object()) return std::nullopt;
  const auto it = valor.find("loggedIn");
  if (it == valor.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

Resultado<Json> estado_programa(const Arrancadores& arrancadores, const std::string& programa,
                                const LimitesEstado& limites) {
  if (auto valido = proveedor_valido(programa); !valido) return Fallo{valido.error()};
  const auto ruta = buscar_programa(programa);
  const auto respuesta = [&](const std::string& estado, const std::string& version) {
    Json valor = Json::object();
    valor["programa"] = programa;
    valor["estado"] = estado;
    valor["version"] = version;
    return Resultado<Json>(valor);
  };
  if (!ruta) return respuesta(kAusente, "");

  const auto preparada = preparar_carpeta_temporal();
  if (!preparada) return Fallo{preparada.error()};
  const std::filesystem::path& carpeta = *preparada;
  const Entorno entorno = entorno_programa(programa, *ruta, carpeta);
  std::string path;
  for (const auto& [nombre, valor] : entorno)
    if (nombre == "PATH") path = valor;
  if (!lanzable_fuera(*ruta, path)) {
    borrar_carpeta_temporal(carpeta);
    return respuesta(kInservible, "");
  }

  const ResultadoEjecucion corrida = ejecutar_programa(arrancadores, *ruta, argumentos_estado(programa), carpeta,
                                                       entorno, std::nullopt, limites.estado_ms);
  // The fallback classification takes the exit code as 1, so it can never answer `disponible`.
  ResultadoEjecucion como_fallida = corrida;
  como_fallida.codigo_salida = 1;
  std::string estado;
  if (corrida.tiempo_agotado) {
    estado = kSinRespuesta;
  } else if (corrida.problema) {
    estado = kInservible;
  } else if (programa == "codex") {
    const std::string m = corrida.salida + "\n" + corrida.salida_error;
    if (contiene_sin_mayusculas(m, "not logged in"))
      estado = kSinSesion;
    else if (corrida.codigo_salida == 0 && contiene_sin_mayusculas(m, "logged in"))
      estado = kDisponible;
    else
      estado = clasificar_resultado(como_fallida, "");
  } else {
    const auto sesion = sesion_iniciada(recortar(corrida.salida));
    if (!sesion)
      estado = clasificar_resultado(como_fallida, "");
    else if (*sesion && corrida.codigo_salida)
      estado = *corrida.codigo_salida == 0 ? kDisponible : kSinSesion;
    else
      estado = kSinSesion;
  }

  const ResultadoEjecucion version = ejecutar_programa(arrancadores, *ruta, argumentos_version(), carpeta, entorno,
                                                       std::nullopt, limites.version_ms);
  const std::string primera = version.salida.substr(0, version.salida.find('\n'));
  borrar_carpeta_temporal(carpeta);
  return respuesta(estado, primeros_escalares(recortar(primera), 60));
}

}  // namespace cuenzo::ia
