#pragma once
// The AI states: the classification of a finished run and the status of a program.
#include <optional>
#include <string>

#include "ia/ejecucion.h"
#include "nucleo/json.h"
#include "nucleo/resultado.h"

namespace cuenzo::ia {

// The state codes.
inline constexpr const char* kDisponible = "disponible";
inline constexpr const char* kAusente = "ausente";
inline constexpr const char* kSinSesion = "sin_sesion";
inline constexpr const char* kVencido = "vencido";
inline constexpr const char* kSinPlan = "sin_plan";
inline constexpr const char* kOcupado = "ocupado";
inline constexpr const char* kSinRespuesta = "sin_respuesta";
inline constexpr const char* kCancelado = "cancelado";
inline constexpr const char* kInservible = "inservible";

// Searches the pattern anywhere in the text, ignoring case (Unicode case folding). A pattern that does
// not compile counts as no match.
bool coincide(const std::string& patron, const std::string& texto);

// The state of a finished run; `texto` is the answer the caller extracted (empty for status runs).
std::string clasificar_resultado(const ResultadoEjecucion& resultado, const std::string& texto);

// The boolean member "loggedIn" of a JSON object; none for a parse failure, a missing member or one that
// is not a boolean. `salida` is the text to parse.
std::optional<bool> sesion_iniciada(const std::string& salida);

// The time limits of a status answer (tests pass shorter ones).
struct LimitesEstado {
  unsigned estado_ms = 20000;
  unsigned version_ms = 8000;
};

// EstadoIa {programa, estado, version}, or an error text. Blocking.
Resultado<Json> estado_programa(const Arrancadores& arrancadores, const std::string& programa,
                                const LimitesEstado& limites = {});

}  // namespace cuenzo::ia
