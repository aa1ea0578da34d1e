#pragma once
// The service commands of the host (log, diagnostics, links, update readiness, system, test mode):
// their bodies, and the pieces of them that tests reach directly.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/cuerpos.h"
#include "nucleo/json.h"

namespace cuenzo {

// The bodies of the table's rows.
Respuesta cuerpo_bitacora_anotar(const Json& args, Contexto& ctx);
Respuesta cuerpo_diagnostico(const Json& args, Contexto& ctx);
Respuesta cuerpo_abrir_enlace(const Json& args, Contexto& ctx);
Respuesta cuerpo_actualizacion_aptitud(const Json& args, Contexto& ctx);
Respuesta cuerpo_sistema(const Json& args, Contexto& ctx);
Respuesta cuerpo_prueba(const Json& args, Contexto& ctx);
// Writes the step's result file; with terminar, ends the application (after deleting the test
// keyring's item from ctx.llavero when limpiarLlavero is also set; a failure there is ignored).
Respuesta cuerpo_prueba_resultado(const Json& args, Contexto& ctx);

// Whether cuenzo_abrir_enlace may open this address: a "mailto:" link whose rest is shorter than 8,000
// bytes without control characters, or an "https://" link whose host is on the allow-list byte for byte
// (no user name, no port). Tested on the bytes as given.
bool enlace_permitido(std::string_view url);

// AptitudActualizacion {integradaPosible, motivo} for the executable at this path (none: unknown).
// On Linux the installed unit is the executable itself, and "ok" means that the running user may
// write the folder that holds it.
Json aptitud_para(const std::optional<std::filesystem::path>& ejecutable);

// InfoSistema {plataforma, arquitectura, version, tienda}, from constants of the build, and while a
// backup or a restore runs `trabajo` {operacion, fase, hechos, total}, its progress.
Json info_sistema();

// ModoPrueba {activa, paso}.
Json modo_prueba();

// The largest result a test step may hand back, in bytes.
inline constexpr std::size_t kResultadoMaximo = 524288;

}  // namespace cuenzo
