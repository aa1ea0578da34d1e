#pragma once
// The command set: the 28 names with their argument keys and types and where each body runs, and the
// decoding of an argument object against it. The texts of the refusals are part of the contract with
// the interface, which only shows them as a generic error but logs them.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/json.h"

namespace cuenzo {

enum class TipoArgumento {
  texto,       // a JSON string
  booleano,    // JSON true or false
  lista,       // a JSON array of any values
  sentencias,  // a JSON array of statements: {"sql": text, "params"?: list} or [sql] or [sql, params]
};

enum class Lugar {
  despachador,    // runs to completion on the calling (main) thread
  tarea,          // a task on the worker pool (may wait for a file dialog)
  tarea_reserva,  // a task whose body runs on the pool for blocking work
};

struct Argumento {
  std::string_view clave;
  TipoArgumento tipo;
};

struct Comando {
  std::string_view nombre;
  std::vector<Argumento> argumentos;
  Lugar lugar;
};

// The 28 commands.
const std::vector<Comando>& comandos();
// The command of exactly this name (same bytes; no trimming, case-sensitive), or null.
const Comando* buscar_comando(std::string_view nombre);
// Checks the arguments in table order; the refusal text of the first that fails, or none.
// A value that is not an object counts as an object without keys. Keys not in the table are ignored.
std::optional<std::string> revisar_argumentos(const Comando& comando, const Json& args);

}  // namespace cuenzo
