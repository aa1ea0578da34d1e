#pragma once
// Asking a question to an AI program, and cancelling the question that runs.
#include <filesystem>
#include <string>

#include "nucleo/json.h"
#include "nucleo/resultado.h"
#include "ia/encierro.h"

namespace cuenzo::ia {

inline constexpr std::size_t kLargoPregunta = 200000;  // bytes of UTF-8
inline constexpr unsigned kLimitePregunta = 180000;    // ms

// RespuestaIa {estado, texto}, or an error text. Blocking. Puts a new cancel flag in the
// process-wide slot for the length of the run. A codex question runs in `encierro` when it can, and
// never sees `carpeta_datos`.
Resultado<Json> preguntar_programa(const Arrancadores& arrancadores, Encierro& encierro, const std::string& programa,
                                   const std::string& texto, unsigned limite_ms = kLimitePregunta,
                                   const std::filesystem::path& carpeta_datos = {});

// Sets the flag of the latest question, when there is one. Never fails.
void cancelar_pregunta();

}  // namespace cuenzo::ia
