#pragma once
// What a backup copy must look like to be restored: the schema objects that the program's own
// migrations create for the copy's recorded version, and rows that keep every foreign key.
#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <map>
#include <string>

#include "base.h"

namespace cuenzo {

// One object of a schema as the engine records it.
struct ObjetoEsquema {
  std::string tipo;   // table, index, trigger or view
  std::string tabla;  // the table it belongs to (lower case)
  std::string sql;    // its CREATE text, exactly as stored
};

// Objects by lower-case name, `sqlite_` objects left out.
using Esquema = std::map<std::string, ObjetoEsquema>;

// The schema of `conexion`'s main database.
Resultado<Esquema> leer_esquema(sqlite3* conexion);

// The schema that the built-in migrations 1 to `version` make on an empty database (built in
// memory from the embedded scripts, so it follows every migration the program carries).
Resultado<Esquema> esquema_de_version(std::int64_t version);

// The two halves of what a copy (open on `copia`, recorded at `version`) must be to replace the books.
// Each is done when it passes, else the error "copia_invalida", or the engine's message when the check
// itself cannot run.
//
// Its schema: every table, index and trigger of the reference schema is in it with the same text (an
// object that the version's script gained after it had shipped may be missing: a later migration
// makes it); it has no other trigger and no other index on a table of the reference (a `cuenzo_` table
// of its own, its indexes and views are let through, as the restore creates them, when they refer to
// no table of the reference: no foreign key to one, no view reading one). Reads the schema table only.
Hecho examinar_esquema(sqlite3* copia, std::int64_t version);

// Its file: the engine's quick check finds nothing (every page of every tree in its place, used once,
// and every NOT NULL and CHECK constraint of every row). It leaves out what a restore never takes from
// the copy: whether its indexes say what its rows say (the restored books' indexes are built anew
// from the rows). Reads every page of the copy.
Hecho examinar_archivo(sqlite3* copia);

// Its rows: `foreign_key_check` finds no row, and they keep the rules of double entry (every line on one
// side, in whole cents, of an existing entry; every posted or reversed entry balanced, of two lines or
// more; from version 4 on, every line with its entry's currency and date), with amounts the books can
// add, counters and entry numbers the books can go on from (1 to 2^53, every entry below the entry
// counter), and posted or reversed entries dated on days of the calendar. For books whose schema passed; the look-ups go through their indexes, so its answers hold on
// books whose indexes say what their rows say: the restore runs it on the restored books, whose
// indexes it has just built from the rows.
Hecho examinar_filas(sqlite3* libros, std::int64_t version);

}  // namespace cuenzo
