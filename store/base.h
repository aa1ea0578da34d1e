#pragma once
// The open database and the connection helpers of the store.
//
// SQLCipher is linked statically into the program (its symbols are not exported), so the plain
// libsqlite3 that the web view brings into the process can never take its place; every open also
// checks `PRAGMA cipher_version` before the key is given.
#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "nucleo/json.h"
#include "nucleo/resultado.h"
#include "puerta_escrituras.h"
#include "sentencias_guardadas.h"

namespace cuenzo {

class Estado;

class ArchivoParcial;

struct BaseAbierta {
  BaseAbierta(std::filesystem::path ruta, sqlite3* conexion) : ruta_base(std::move(ruta)), conexion(conexion) {}
  ~BaseAbierta();
  BaseAbierta(const BaseAbierta&) = delete;
  BaseAbierta& operator=(const BaseAbierta&) = delete;

  const std::filesystem::path ruta_base;
  // Held for the whole of every read, batch, backup, restore and version read; `conexion` is read and
  // replaced only under it.
  std::mutex candado;
  // Passed by every batch before it takes `candado`; a restore keeps it closed from its start until
  // the restored books are in place (or it has failed).
  PuertaEscrituras puerta;
  // The connection to the books. A restore replaces it with one on the restored file
  // (reemplazar_libros); it is null only when the restored books were put in place and could not be
  // opened, and every holder then refuses with kBaseNoAbierta.
  sqlite3* conexion;
  // The interface's read statements, and the statements of its batches, kept prepared (under
  // `candado`); finalized before the close.
  SentenciasGuardadas lecturas_guardadas;
  SentenciasGuardadas escrituras_guardadas;
};

// The open database's file name in the data folder.
inline constexpr const char* kNombreBase = "cuenzo.db";

// The refusal of a holder of the connection when there is none (see BaseAbierta::conexion).
inline constexpr const char* kBaseNoAbierta = "base_no_abierta";

// The refusal of books whose file, or a companion of it, has a second name on disk (a hard link).
inline constexpr const char* kBaseEnlazada = "base_enlazada";

// Opens (creating when missing), keys, configures and migrates the database at `ruta`. A rollback
// journal beside it that the engine would never play back (empty, or its first byte zero) goes first.
// Books whose file or companion ("-wal", "-shm", "-journal") has a second name are refused
// (kBaseEnlazada, with the file's name): the engine would write them in place, and so write whatever
// other file bears that name too. They are never renamed: the user's books stay where they are.
Resultado<std::shared_ptr<BaseAbierta>> abrir_base(const std::filesystem::path& ruta, const std::string& clave);
// Gives a new connection the books' key (64 hexadecimal digits, the raw key), after checking that the
// engine encrypts; the error text on failure.
Hecho poner_clave(sqlite3* conexion, const std::string& clave);
// The rules every connection that writes the books runs under: foreign keys, recursive triggers,
// temporary storage in memory, no direct writes to the schema table (see the definition).
Hecho ajustar_reglas(sqlite3* conexion);
// Puts the finished file `nuevo` (books under the same key, at this program's schema version) in place
// of the open books; the caller holds `base.candado` and nothing else has the file open. The old
// books are made whole in their own file first (their write-ahead log checkpointed and removed, so
// that no log of theirs can ever be applied to the new file), then `nuevo` is synced and renamed over
// them and the connection opened again on it as abrir_base opens it. A failure before the rename
// leaves the old books as they were, open on the same connection; once the rename is done the new
// books are in place whatever follows, and a failure to open them leaves `conexion` null. A crash at
// any moment leaves the old books or the new ones, whole (a half-built `nuevo` is a partial file,
// removed at the next start).
Hecho reemplazar_libros(BaseAbierta& base, ArchivoParcial& nuevo, const std::string& clave);
// The page cache for a book of `bytes`: the whole book and half as much again for what a session adds
// (pages are taken only as they are read), never below 64 MiB nor above 256 MiB, our cap for a desktop
// program's working memory (why 256: see the definition). In KiB, as `PRAGMA cache_size` takes it negated.
std::int64_t cache_para_libro_kib(std::int64_t bytes);
// Sizes the connection's page cache from the size of its open book; the engine's message on failure.
Hecho dimensionar_cache(sqlite3* conexion);
// The schema version under the connection lock.
Resultado<std::int64_t> version_base(BaseAbierta& base);
// 0600 on the path and its "-wal" and "-shm" companions where they exist; failures are ignored.
void restringir_permisos(const std::filesystem::path& ruta);
// The first column of every row as text; the statement takes no parameters.
Resultado<std::vector<std::string>> consultar_lista(sqlite3* conexion, const std::string& sql);
// Runs a script of host SQL (one or more statements); the engine's message on failure. Never used for
// text that comes from outside the program.
Hecho ejecutar_script(sqlite3* conexion, const std::string& sql);
// The connection's current error message.
std::string mensaje_base(sqlite3* conexion);

// A prepared statement, finalized on every path.
struct Preparada {
  sqlite3_stmt* st = nullptr;
  Preparada() = default;
  Preparada(const Preparada&) = delete;
  Preparada& operator=(const Preparada&) = delete;
  ~Preparada() { sqlite3_finalize(st); }
};

// A transaction of the host: rolled back when it leaves scope unless it was committed.
struct Transaccion {
  sqlite3* db;
  bool abierta = false;
  ~Transaccion() {
    if (abierta) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
};

// The body of "cuenzo_abrir_base": the AperturaBase answer {ok, version, nueva, error}. Error codes:
// "llavero", "llavero_sin_clave" (books exist and their key is not in the keyring: none is made),
// "base_mas_nueva", "disco_lleno" (the disk filled up while the books were opened or upgraded; the
// answer then also holds "espacio", the free room in bytes that the open needs), "base_enlazada" and
// "base".
Json cuenzo_abrir_base(Estado& estado);

}  // namespace cuenzo
