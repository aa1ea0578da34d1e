#pragma once
// Backups (an SQLCipher 4 file in the default format keyed by the user's password) and restore.
#include <filesystem>
#include <functional>
#include <string>

#include "base.h"
#include "nucleo/hilos.h"

namespace cuenzo {

inline constexpr const char* kExtensionCopia = "ardelcuenzo";

// The name offered in the save dialog: `nombre`, with ".ardelcuenzo" added unless it ends in it.
std::string nombre_de_copia(const std::string& nombre);

// Writes the whole open database to `ruta`. On failure `copia_clave_corta`,
// "no se pudo crear la copia: ..." or "no se pudo copiar la base: ...". The open database itself
// (or one of its companion files) is never a valid target.
Hecho guardar_copia(BaseAbierta& base, const std::string& contrasena, const std::filesystem::path& ruta);

// Replaces the open books with the `cuenzo_` tables of the copy at `ruta` (under `contrasena`), brought
// up to this program's schema: they are built as a new file under the books' key `clave`, checked, and
// put in place of the books' file (reemplazar_libros), so whatever else the old file held goes with it.
// On failure `copia_invalida`, `copia_grande` (a file larger than the largest book this program could
// make, refused before it is copied), `copia_mas_nueva`, "no se pudo leer la copia: ...",
// "no se pudo crear la base restaurada: ..." or the engine's message; on a failure before the new
// file is in place the open books are as they were, on the same connection. Text from the copy's
// schema runs only one CREATE statement at a time under the restore's authorizer.
// From its start until the restored books are in place (or it has failed) it holds `base.puerta`
// closed: batches already under way end first, and those sent meanwhile wait and then run on the books
// in place; reads go on against the open books until the swap.
// The steps it runs beside another run on threads of `hilos`, each in the calling thread where no thread
// can be made.
Hecho restaurar_copia(ArrancadorHilos& hilos, BaseAbierta& base, const std::string& clave,
                      const std::string& contrasena, const std::filesystem::path& ruta);

// For tests only: called by every restore once the restored books are finished and checked, just
// before they are put in place (an empty function: nothing is called).
void antes_de_poner_los_libros_para_pruebas(std::function<void()> llamada);

}  // namespace cuenzo
