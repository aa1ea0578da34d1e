#pragma once
// The schema's migrations: an ordered built-in list, recorded in `cuenzo_migraciones`.
#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>
#include "nucleo/resultado.h"

namespace cuenzo {

struct Migracion {
  std::string nombre;
  std::string ida;     // applies it: statements run in order as one batch
  std::string vuelta;  // undoes it: checked for being non-blank; the program never runs it, the tests do
  std::int64_t version;
};

// The list of this release, taken from the folder store/migraciones/: version N is the pair
// NNNN_nombre.sql and NNNN_nombre_vuelta.sql, named `nombre`, and what each does is said at the head of
// its script. A script that has shipped is never changed: a change is a new migration (the store's tests
// hold each shipped script's hash).
const std::vector<Migracion>& migraciones_incorporadas();
// The newest version the list knows.
std::int64_t version_conocida();

// Creates `cuenzo_migraciones` when missing and answers the highest version in it (0 when empty),
// or the engine's message.
Resultado<std::int64_t> version_esquema(sqlite3* conexion);

// Brings the schema up to date, each migration in a transaction of its own; the reason on failure.
Hecho aplicar_migraciones(sqlite3* conexion, const std::vector<Migracion>& lista = migraciones_incorporadas());

}  // namespace cuenzo
