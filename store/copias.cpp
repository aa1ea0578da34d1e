#define SQLITE_HAS_CODEC 1  // declares sqlite3_key_v2
#include "copias.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>
#include <functional>

#include "copia_a_medias.h"
#include "esquema_copia.h"
#include "nucleo/archivos_seguros.h"
#include "nucleo/avance.h"
#include "nucleo/bitacora.h"
#include "nucleo/destino.h"
#include "nucleo/hilos.h"
#include "filtro.h"
#include "lecturas.h"
#include "migraciones.h"

namespace cuenzo {

namespace {

const char* const kClaveCorta = "copia_clave_corta";
const char* const kInvalida = "copia_invalida";
const char* const kMasNueva = "copia_mas_nueva";
const char* const kGrande = "copia_grande";

std::size_t puntos_de_codigo(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// A name as the engine compares names: ASCII letters in lower case.
std::string minusculas(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// A name quoted as an identifier: in double quotes, each double quote inside doubled.
std::string identificador(const std::string& nombre) {
  std::string r = "\"";
  for (char c : nombre) {
    r += c;
    if (c == '"') r += '"';
  }
  return r + "\"";
}

// ATTACH DATABASE ?1 AS copia KEY ?2, with the path's own bytes.
Hecho adjuntar(sqlite3* db, const std::filesystem::path& ruta, const std::string& contrasena) {
  Preparada p;
  if (sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS copia KEY ?2", -1, &p.st, nullptr) != SQLITE_OK) {
    return Fallo{mensaje_base(db)};
  }
  const std::string texto = ruta.string();
  sqlite3_bind_text64(p.st, 1, texto.data(), texto.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  sqlite3_bind_text64(p.st, 2, contrasena.data(), contrasena.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (sqlite3_step(p.st) != SQLITE_DONE) return Fallo{mensaje_base(db)};
  return {};
}

// A page cache (in KiB, as `PRAGMA cache_size` takes it negated) that holds a whole file of `bytes`:
// the copy's checks and its rows are read through it, and a cache smaller than the copy made the
// integrity check read (and decrypt) the same pages again and again.
std::string cache_que_cabe(std::uint64_t bytes) {
  return std::to_string(bytes / 1024 + 1024);
}

std::uint64_t tamano_de(const std::filesystem::path& ruta) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(ruta, ec);
  return ec ? 0 : static_cast<std::uint64_t>(n);
}

// A new backup is written as a file of its own, not as the open database is: without the journal that
// the open database's WAL mode would give it (a file that fails part-way is thrown away whole, and the
// finished one is synced when it is put in place), and through a small cache (8 MiB), so that its
// pages go to the file as the export writes them and the progress counts them as they go. Measured on
// the book of 300,000 entries (188 MB) against the shell's export, which writes through the engine's
// default 2 MB: 0.72 to 1.09 times the shell's time with this cache, 0.82 to 0.94 with one that held
// the whole book (three rounds each on a busy machine).
constexpr const char* kAjustesDelArchivoNuevo =
    "PRAGMA copia.journal_mode = OFF; PRAGMA copia.synchronous = OFF; PRAGMA copia.cache_size = -8192;";

// The export's progress: the pages the connection has written to the new copy, of the pages the book
// holds, read every so many of the engine's steps while sqlcipher_export runs.
class PaginasEscritas {
 public:
  PaginasEscritas(sqlite3* db, TrabajoConAvance& avance) : db_(db), avance_(avance) {
    Preparada p;
    if (sqlite3_prepare_v2(db, "SELECT (SELECT page_count FROM pragma_page_count) - (SELECT freelist_count FROM "
                               "pragma_freelist_count)",
                           -1, &p.st, nullptr) == SQLITE_OK &&
        sqlite3_step(p.st) == SQLITE_ROW) {
      total_ = static_cast<std::uint64_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(p.st, 0)));
    }
    int actual = 0, pico = 0;
    sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_WRITE, &actual, &pico, 1);
    avance_.medir(total_);
    sqlite3_progress_handler(db_, kPasos, &PaginasEscritas::contar, this);
  }
  ~PaginasEscritas() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
  // Once the export's statement is done and its transaction committed: every page is written.
  void completa() { avance_.contar(total_); }
  PaginasEscritas(const PaginasEscritas&) = delete;
  PaginasEscritas& operator=(const PaginasEscritas&) = delete;

 private:
  static constexpr int kPasos = 100000;
  static int contar(void* yo) {
    auto* e = static_cast<PaginasEscritas*>(yo);
    int actual = 0, pico = 0;
    if (sqlite3_db_status(e->db_, SQLITE_DBSTATUS_CACHE_WRITE, &actual, &pico, 0) == SQLITE_OK && actual > 0) {
      e->avance_.contar(std::min<std::uint64_t>(static_cast<std::uint64_t>(actual), e->total_));
    }
    return 0;
  }
  sqlite3* db_;
  TrabajoConAvance& avance_;
  std::uint64_t total_ = 0;
};

bool mismo_archivo(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat x {}, y {};
  if (::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0) return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
  std::error_code e1, e2;
  const auto ca = std::filesystem::weakly_canonical(a, e1);
  const auto cb = std::filesystem::weakly_canonical(b, e2);
  return !e1 && !e2 && ca == cb;
}

// The open database and its companions (which may not exist yet) are never a backup's target.
bool es_la_base_abierta(const BaseAbierta& base, const std::filesystem::path& ruta) {
  for (const char* sufijo : {"", "-wal", "-shm", "-journal"}) {
    if (mismo_archivo(ruta, base.ruta_base.string() + sufijo)) return true;
  }
  return false;
}

// Runs one schema text of the copy: exactly one statement, under the restore's authorizer.
// Done, or the error `copia_invalida` for a text that is not one permitted statement, else the
// engine's message.
Hecho correr_texto_de_copia(sqlite3* db, const std::string& sql) {
  if (primera_palabra(sql) != "CREATE") return Fallo{kInvalida};
  GuardaRestauracion guarda(db);
  Preparada p;
  if (auto e = preparar_una(db, sql, p); !e) {
    // A refusal of the authorizer, a second statement or an empty text: the copy was made to do
    // more than describe its tables.
    const bool rechazada = p.st != nullptr || e.error() == "sentencia vacía" || sqlite3_errcode(db) == SQLITE_AUTH;
    return Fallo{rechazada ? kInvalida : e.error()};
  }
  const int paso = sqlite3_step(p.st);
  if (paso == SQLITE_DONE) return {};
  return Fallo{sqlite3_errcode(db) == SQLITE_AUTH ? kInvalida : mensaje_base(db)};
}

// The copy open on a connection of its own for its checks (never the open database's), closed when it
// leaves scope, with what its first checks found.
struct CopiaLeida {
  sqlite3* db = nullptr;
  std::int64_t version = -1;  // -1 when it cannot be read
  Hecho examen;               // why it may not be restored; done when it may (so far)
  CopiaLeida() = default;
  CopiaLeida(const CopiaLeida&) = delete;
  CopiaLeida& operator=(const CopiaLeida&) = delete;
  ~CopiaLeida() { sqlite3_close_v2(db); }
};

// Opens the copy at `ruta` on a connection of its own under its password, through a cache that holds
// all of it. Functions that the copy's schema names run only when the engine marks them harmless.
bool abrir_copia(const std::filesystem::path& ruta, const std::string& contrasena, sqlite3*& db) {
  // Writable but query-only: the engine's integrity check tests CHECK constraints only on a connection
  // that could write, and `ruta` is the restore's own private copy.
  const std::string ajustes = "PRAGMA query_only = 1; PRAGMA cache_size = -" + cache_que_cabe(tamano_de(ruta)) + ";";
  if (sqlite3_open_v2(ruta.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_key_v2(db, "main", contrasena.data(), static_cast<int>(contrasena.size())) != SQLITE_OK ||
      sqlite3_exec(db, ajustes.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return false;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  return true;
}

// Reads the copy's version and, for a version this program knows, checks its schema against what the
// migrations make (examinar_esquema); its file and rows are checked afterwards (RevisionDeFilas).
void leer_copia(const std::filesystem::path& ruta, const std::string& contrasena, CopiaLeida& r) {
  if (abrir_copia(ruta, contrasena, r.db)) {
    GuardaRestauracion guarda(r.db);
    Preparada p;
    if (sqlite3_prepare_v2(r.db, "SELECT max(version) FROM cuenzo_migraciones", -1, &p.st, nullptr) == SQLITE_OK &&
        sqlite3_step(p.st) == SQLITE_ROW && sqlite3_column_type(p.st, 0) == SQLITE_INTEGER) {
      r.version = sqlite3_column_int64(p.st, 0);
    }
  }
  if (r.version < 0) {
    r.examen = Fallo{kInvalida};
  } else if (r.version > version_conocida()) {
    r.examen = Fallo{kMasNueva};
  } else {
    r.examen = examinar_esquema(r.db, r.version);
  }
}

std::mutex candado_llamada;
std::function<void()> llamada_de_prueba;

std::function<void()> llamada_antes_de_poner() {
  std::lock_guard<std::mutex> m(candado_llamada);
  return llamada_de_prueba;
}

// One step of the restore run in a thread of its own (in the calling one where no thread can be
// made); its outcome is waited for before it leaves scope. The step stays here, not in the thread's
// closure, so that the fallback still has it when the thread could not be made.
class EnParalelo {
 public:
  EnParalelo(ArrancadorHilos& hilos, std::function<Hecho()> cuerpo) : cuerpo_(std::move(cuerpo)) {
    if (auto hilo = hilos.arrancar([this] { resultado_ = cuerpo_(); }))
      hilo_ = std::move(*hilo);
    else
      resultado_ = cuerpo_();
  }
  ~EnParalelo() { esperar(); }
  EnParalelo(const EnParalelo&) = delete;
  EnParalelo& operator=(const EnParalelo&) = delete;
  // Its outcome, once it has ended.
  const Hecho& esperar() {
    if (hilo_.joinable()) hilo_.join();
    return resultado_;
  }

 private:
  std::function<Hecho()> cuerpo_;
  Hecho resultado_;
  std::thread hilo_;
};

// The largest book the open database could grow to, in bytes: its page size times the most pages the
// engine lets it have. No backup of this program is larger.
Resultado<std::uint64_t> libro_mas_grande(BaseAbierta& base) {
  std::lock_guard<std::mutex> candado(base.candado);
  if (base.conexion == nullptr) return Fallo{kBaseNoAbierta};
  std::uint64_t valores[2] = {0, 0};
  const char* const pragmas[2] = {"PRAGMA page_size", "PRAGMA max_page_count"};
  for (int i = 0; i < 2; ++i) {
    Preparada p;
    if (sqlite3_prepare_v2(base.conexion, pragmas[i], -1, &p.st, nullptr) == SQLITE_OK && sqlite3_step(p.st) == SQLITE_ROW) {
      valores[i] = static_cast<std::uint64_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(p.st, 0)));
    }
  }
  return Resultado<std::uint64_t>(valores[0] * valores[1]);
}

// The chosen file, read once into `privada` (a private file of the data folder): the check and the
// restore then both read that one copy, so a file swapped in at the chosen path meanwhile never comes
// in unchecked. A path that cannot be opened, or is not a regular file, is no copy; a file larger than
// `limite` (the largest book) is not one either, and is refused before a byte of it is copied into
// the data folder ("copia_grande"), also when it grows while it is read.
Hecho copiar_elegida(const std::filesystem::path& ruta, ArchivoParcial& privada, std::uint64_t limite,
                           TrabajoConAvance& avance) {
  // O_NONBLOCK: a FIFO must not wait for a writer; it is refused below.
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Fallo{kInvalida};
  struct Cerrar {
    int fd;
    ~Cerrar() { ::close(fd); }
  } cerrar{fd};
  struct stat datos {};
  if (::fstat(fd, &datos) != 0 || !S_ISREG(datos.st_mode)) return Fallo{kInvalida};
  if (static_cast<std::uint64_t>(datos.st_size) > limite) return Fallo{kGrande};
  avance.fase("leyendo", static_cast<std::uint64_t>(datos.st_size));
  const int banderas = ::fcntl(fd, F_GETFL);
  if (banderas >= 0) ::fcntl(fd, F_SETFL, banderas & ~O_NONBLOCK);
  std::string pieza(std::size_t{1} << 20, '\0');
  std::uint64_t leidos = 0;
  for (;;) {
    const ssize_t n = ::read(fd, pieza.data(), pieza.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fallo{kInvalida};
    if (n == 0) return {};
    leidos += static_cast<std::uint64_t>(n);
    if (leidos > limite) return Fallo{kGrande};
    avance.contar(leidos);
    if (auto e = privada.escribir(std::string_view(pieza.data(), static_cast<std::size_t>(n))); !e) {
      return Fallo{"no se pudo leer la copia: " + e.error()};
    }
  }
}

// A connection to the restored books' new file, closed when it leaves scope.
struct LibroNuevo {
  sqlite3* db = nullptr;
  LibroNuevo() = default;
  LibroNuevo(const LibroNuevo&) = delete;
  LibroNuevo& operator=(const LibroNuevo&) = delete;
  ~LibroNuevo() { sqlite3_close_v2(db); }
};

// The longest wait of one connection to the new file for the other: the build's commit waits for the
// statement the row check is running, and the check's next statement for that commit.
constexpr int kEsperaEntreConexionesMs = 10 * 60 * 1000;

// Opens the new file at `ruta` for the books of a copy of `bytes` under the books' key, through a
// cache that holds the whole book: for the build (`escribir`) without a journal (a file that fails
// part-way is thrown away whole; the finished one is synced when it is put in place), keeping what it
// writes in memory until it commits (writing it out sooner would wait for the rows' check to finish
// its statement), with foreign keys off while the rows come in (their check runs once all are in);
// else to read only.
Hecho abrir_libro_nuevo(const std::filesystem::path& ruta, const std::string& clave, std::uint64_t bytes, bool escribir,
                        LibroNuevo& libro) {
  if (sqlite3_open_v2(ruta.c_str(), &libro.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    return Fallo{"no se pudo crear la base restaurada: " + (libro.db ? mensaje_base(libro.db) : std::string("sin memoria"))};
  }
  if (auto e = poner_clave(libro.db, clave); !e) return e;
  const std::string ajustes =
      std::string(escribir ? "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA foreign_keys = OFF; PRAGMA cache_spill = OFF; "
                           : "PRAGMA query_only = 1; ") +
      "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -" + cache_que_cabe(bytes) + ";";
  if (auto e = ejecutar_script(libro.db, ajustes); !e) return Fallo{"no se pudo crear la base restaurada: " + e.error()};
  sqlite3_busy_timeout(libro.db, kEsperaEntreConexionesMs);
  sqlite3_db_config(libro.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // No row comes in larger than the largest the books take from their one writer, the interface's
  // batches (each value, and each row as the engine stores it, at most kLargoLimiteValor): one
  // larger could only have been crafted, and the books' reads would answer "string or blob too big"
  // wherever it is listed. The engine refuses it as it is read from the copy (SQLITE_TOOBIG).
  if (escribir) sqlite3_limit(libro.db, SQLITE_LIMIT_LENGTH, kLargoLimiteValor);
  return {};
}

// A failure of the engine while rows of the copy come in: a row that breaks a constraint of the new
// books or is larger than any they take, or a page of the copy that cannot be read, means the copy
// does not serve (the engine's message goes to the log); anything else (a full disk, say) is the
// engine's message.
Fallo fallo_al_traer(sqlite3* db, const std::string& mensaje) {
  const int codigo = sqlite3_errcode(db);
  const bool de_la_copia = codigo == SQLITE_CONSTRAINT || codigo == SQLITE_CORRUPT || codigo == SQLITE_NOTADB ||
                           codigo == SQLITE_MISMATCH || codigo == SQLITE_TOOBIG;
  if (!de_la_copia) return Fallo{mensaje};
  anotar("copias", "la copia no sirve: una fila no entra en los libros (" + mensaje + ")");
  return Fallo{kInvalida};
}

// The build of the restored books as the restore's progress counts it: in values (one column of one
// row), each row of the copy's `cuenzo_` tables once for each of its columns as it comes in, and once
// more for each column of every index built on its table afterwards (an index's entry holds its key
// columns and the row's id). Counted in values rather than rows, the bar moves with the work: a row
// of twelve columns, or an index entry of eleven, takes that much longer to write.
struct Construccion {
  TrabajoConAvance& avance;
  std::uint64_t hechos = 0;  // values written before the rows of the table coming in now
  std::uint64_t filas_de_la_tabla = 0;
  std::uint64_t columnas_de_la_tabla = 0;
  std::map<std::string, std::uint64_t> filas;  // the rows brought into each table, by lower-case name
  void sumar(std::uint64_t n) {
    hechos += n;
    avance.contar(hechos);
  }
};

// The SQL function in the WHERE clause that brings each row in: true, and one more row counted (the
// count is published every few thousand rows).
void fila_traida(sqlite3_context* ctx, int, sqlite3_value**) {
  auto* c = static_cast<Construccion*>(sqlite3_user_data(ctx));
  if ((++c->filas_de_la_tabla & 8191) == 0) c->avance.contar(c->hechos + c->filas_de_la_tabla * c->columnas_de_la_tabla);
  sqlite3_result_int(ctx, 1);
}

// The one whole number that `sql` (with `nombre` as ?1) answers on `db`; nothing when it cannot.
std::optional<std::uint64_t> numero_de(sqlite3* db, const std::string& sql, const std::string& nombre) {
  Preparada p;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &p.st, nullptr) != SQLITE_OK) return std::nullopt;
  sqlite3_bind_text64(p.st, 1, nombre.data(), nombre.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (sqlite3_step(p.st) != SQLITE_ROW) return std::nullopt;
  return static_cast<std::uint64_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(p.st, 0)));
}

constexpr const char* kColumnasDeTabla = "SELECT count(*) FROM pragma_table_info(?1)";
constexpr const char* kColumnasDeIndice = "SELECT count(*) FROM pragma_index_xinfo(?1)";

// The build's whole work in the values of Construccion, counted on the copy's own connection `copia`;
// 0 when it cannot be counted.
std::uint64_t trabajo_de_la_construccion(sqlite3* copia) {
  std::map<std::string, std::uint64_t> filas;
  auto tablas = consultar_lista(copia, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'cuenzo_%'");
  if (!tablas) return 0;
  std::uint64_t total = 0;
  for (const std::string& t : *tablas) {
    const auto n = numero_de(copia, "SELECT count(*) FROM " + identificador(t), t);
    const auto columnas = numero_de(copia, kColumnasDeTabla, t);
    if (!n || !columnas) return 0;
    filas[minusculas(t)] = *n;
    total += *n * *columnas;
  }
  auto indices = consultar_lista(copia, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid");
  auto sus_tablas = consultar_lista(copia, "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid");
  if (!indices || !sus_tablas || indices->size() != sus_tablas->size()) return 0;
  for (std::size_t i = 0; i < indices->size(); ++i) {
    const auto columnas = numero_de(copia, kColumnasDeIndice, (*indices)[i]);
    if (!columnas) return 0;
    if (auto it = filas.find(minusculas((*sus_tablas)[i])); it != filas.end()) total += it->second * *columnas;
  }
  return total;
}

// The restored books are built in `db` (the new file, with the copy attached as `copia`) in two
// transactions: traer_filas creates each `cuenzo_` table of the copy from its text and brings its rows,
// read column by column and written anew; crear_el_resto then creates the copy's indexes, triggers and
// views. The rows' check (examinar_filas) runs on a connection of its own once the first has committed,
// while the second builds the indexes.
//
// Why this checks at least what the copy's full integrity check did, for all that comes in: the rows
// are read by a scan of each table, whose trees examinar_archivo finds whole, so the scan gives every
// row of the copy once; each row is decoded and inserted as a new row (a WHERE clause keeps the
// engine from copying the copy's records and index entries as they are), so every NOT NULL and CHECK
// constraint is tested again as it goes in, and the keys that the tables declare (each in an index the
// engine keeps as the rows go in) refuse a duplicate row; every other index is built afterwards from
// those rows alone, so it says what they say by construction, and a UNIQUE one refuses duplicates as
// it is built. The copy's own indexes never come in, which is all that the quick check leaves out
// (it still counts each index's entries against its table's rows). And examinar_filas runs on the new
// file, so every look-up of its answers goes through an index built here from the rows that come in
// (the declared keys while the other indexes are being built; those too when a refusal is confirmed)
// or one the engine makes for the query from those rows.
Hecho traer_filas(sqlite3* db, Construccion& construccion) {
  auto copia = consultar_lista(db, "SELECT name FROM copia.sqlite_master WHERE type='table' AND name LIKE 'cuenzo_%'");
  if (!copia) return Fallo{copia.error()};
  const auto& tablas = *copia;
  if (std::find(tablas.begin(), tablas.end(), "cuenzo_migraciones") == tablas.end()) return Fallo{kInvalida};

  Transaccion tx{db};
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Fallo{mensaje_base(db)};
  tx.abierta = true;
  for (const std::string& t : tablas) {
    Preparada p;
    if (sqlite3_prepare_v2(db, "SELECT sql FROM copia.sqlite_master WHERE type='table' AND name=?1", -1, &p.st,
                           nullptr) != SQLITE_OK) {
      return Fallo{mensaje_base(db)};
    }
    sqlite3_bind_text64(p.st, 1, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (sqlite3_step(p.st) != SQLITE_ROW || sqlite3_column_type(p.st, 0) != SQLITE_TEXT) return Fallo{kInvalida};
    const std::string crear(reinterpret_cast<const char*>(sqlite3_column_text(p.st, 0)),
                            static_cast<std::size_t>(sqlite3_column_bytes(p.st, 0)));
    if (auto e = correr_texto_de_copia(db, crear); !e) return Fallo{e.error()};
    construccion.filas_de_la_tabla = 0;
    construccion.columnas_de_la_tabla = numero_de(db, kColumnasDeTabla, t).value_or(0);
    const std::string traer = "INSERT INTO main." + identificador(t) + " SELECT * FROM copia." + identificador(t) +
                              " WHERE cuenzo_fila_traida()";
    if (auto e = ejecutar_script(db, traer); !e) return fallo_al_traer(db, e.error());
    const auto n = static_cast<std::uint64_t>(sqlite3_changes64(db));
    construccion.filas[minusculas(t)] = n;
    construccion.sumar(n * construccion.columnas_de_la_tabla);
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return Fallo{mensaje_base(db)};
  tx.abierta = false;
  return {};
}

Hecho crear_el_resto(sqlite3* db, Construccion& construccion) {
  // Each text with, for an index, its name and the table whose rows it is built from (both empty for
  // a trigger or a view).
  struct Objeto {
    std::string texto, indice, tabla;
  };
  std::vector<Objeto> resto;
  {
    Preparada p;
    if (sqlite3_prepare_v2(db,
                           "SELECT sql, CASE type WHEN 'index' THEN name ELSE '' END, "
                           "CASE type WHEN 'index' THEN tbl_name ELSE '' END FROM copia.sqlite_master "
                           "WHERE type IN ('index','trigger','view') AND sql IS NOT NULL AND name NOT LIKE 'sqlite_%'",
                           -1, &p.st, nullptr) != SQLITE_OK) {
      return Fallo{mensaje_base(db)};
    }
    int paso;
    while ((paso = sqlite3_step(p.st)) == SQLITE_ROW) {
      const auto texto = [&](int i) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(p.st, i));
        return t == nullptr ? std::string() : std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(p.st, i)));
      };
      resto.push_back(Objeto{texto(0), texto(1), minusculas(texto(2))});
    }
    if (paso != SQLITE_DONE) return Fallo{mensaje_base(db)};
  }
  Transaccion tx{db};
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Fallo{mensaje_base(db)};
  tx.abierta = true;
  for (const auto& [texto, indice, tabla] : resto) {
    if (auto e = correr_texto_de_copia(db, texto); !e) {
      return e.error() == kInvalida ? Fallo{e.error()} : fallo_al_traer(db, e.error());
    }
    if (auto it = construccion.filas.find(tabla); it != construccion.filas.end()) {
      construccion.sumar(it->second * numero_de(db, kColumnasDeIndice, indice).value_or(0));
    }
  }

  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return Fallo{mensaje_base(db)};
  tx.abierta = false;
  return {};
}

// The rows' check on a connection of its own to the new file at `ruta`.
Hecho revisar_filas_nuevas(const std::filesystem::path& ruta, const std::string& clave, std::uint64_t bytes,
                           std::int64_t version) {
  LibroNuevo lector;
  if (auto e = abrir_libro_nuevo(ruta, clave, bytes, false, lector); !e) return e;
  return examinar_filas(lector.db, version);
}

}  // namespace

void antes_de_poner_los_libros_para_pruebas(std::function<void()> llamada) {
  std::lock_guard<std::mutex> m(candado_llamada);
  llamada_de_prueba = std::move(llamada);
}

std::string nombre_de_copia(const std::string& nombre) {
  const std::string fin = std::string(".") + kExtensionCopia;
  if (nombre.size() >= fin.size() && nombre.compare(nombre.size() - fin.size(), fin.size(), fin) == 0) return nombre;
  return nombre + fin;
}

Hecho guardar_copia(BaseAbierta& base, const std::string& contrasena, const std::filesystem::path& ruta) {
  std::lock_guard<std::mutex> candado(base.candado);
  // What an earlier backup cut short left beside its target goes first, whatever this one answers
  // (under the lock: no other backup is under way).
  const std::filesystem::path carpeta_datos = base.ruta_base.parent_path();
  quitar_copia_a_medias(carpeta_datos);
  if (puntos_de_codigo(contrasena) < 8) return Fallo{kClaveCorta};
  sqlite3* db = base.conexion;
  if (db == nullptr) return Fallo{kBaseNoAbierta};
  // Where the copy lands: a link chosen as the target is written through, never replaced.
  const auto resuelto = resolver_destino(ruta);
  if (!resuelto) return Fallo{"no se pudo crear la copia: " + resuelto.error()};
  const std::filesystem::path& destino = *resuelto;
  // A folder, a device, a pipe or a file of the program's data folder is refused; so is the open
  // database wherever it is.
  if (auto e = comprobar_destino(destino); !e) return e;
  if (es_la_base_abierta(base, destino)) return Fallo{"no se pudo crear la copia: ese archivo es la base abierta"};

  // The copy is written beside the chosen file and put in place only once complete, so a save that
  // fails leaves an earlier copy at that path as it was, and no partial file behind. The new file is
  // private from its first byte on.
  // This backup's own partial file is noted until it is in place or removed.
  const auto creado = ArchivoParcial::crear(destino.parent_path(), true);
  if (!creado) return Fallo{"no se pudo crear la copia: " + creado.error()};
  ArchivoParcial& parcial = **creado;
  const NotaCopiaAMedias nota(carpeta_datos, parcial.ruta(), parcial.descriptor());
  std::string error;
  TrabajoConAvance avance("guardar", "exportando");
  if (auto e = adjuntar(db, parcial.ruta(), contrasena); !e) {
    error = "no se pudo crear la copia: " + e.error();
  } else if (auto a = ejecutar_script(db, kAjustesDelArchivoNuevo); !a) {
    error = "no se pudo crear la copia: " + a.error();
    sqlite3_exec(db, "DETACH DATABASE copia;", nullptr, nullptr, nullptr);
  } else {
    {
      PaginasEscritas paginas(db, avance);
      {
        Preparada p;
        if (sqlite3_prepare_v2(db, "SELECT sqlcipher_export('copia')", -1, &p.st, nullptr) != SQLITE_OK ||
            sqlite3_step(p.st) != SQLITE_ROW) {
          error = "no se pudo copiar la base: " + mensaje_base(db);
        }
      }
      if (error.empty()) paginas.completa();
    }
    sqlite3_exec(db, "DETACH DATABASE copia;", nullptr, nullptr, nullptr);
  }
  if (error.empty()) {
    if (auto e = parcial.colocar(destino.filename().string()); !e) {
      error = "no se pudo crear la copia: " + e.error();
    }
  }
  if (!error.empty()) return Fallo{error};
  restringir_permisos(destino);
  return {};
}

Hecho restaurar_copia(ArrancadorHilos& hilos, BaseAbierta& base, const std::string& clave,
                      const std::string& contrasena, const std::filesystem::path& ruta) {
  // Closed before anything else and opened last, once the restored books are in place or the restore
  // has failed: a batch answered as done is never written to books that the swap then drops. While
  // the restore's progress shows, the gate is closed.
  const PuertaEscrituras::Restauracion cerrada(base.puerta);
  // Declared first after the gate, so that it is removed last: after the check's connection is
  // closed, whatever the outcome.
  TrabajoConAvance avance("restaurar", "leyendo");
  const std::filesystem::path carpeta = base.ruta_base.parent_path();
  const auto creada = ArchivoParcial::crear(carpeta, true);
  if (!creada) return Fallo{"no se pudo leer la copia: " + creada.error()};
  ArchivoParcial& privada = **creada;
  const auto limite = libro_mas_grande(base);
  if (!limite) return Fallo{limite.error()};
  if (auto e = copiar_elegida(ruta, privada, *limite, avance); !e) return e;
  avance.fase("revisando");
  // The restored books are built as a file of their own beside the open ones, which stay as they are,
  // open to the interface's reads (its batches wait at the gate), until that file is complete and has
  // passed every check. Its connection is made ready (the copy attached, which derives the copy's key
  // from its password once more) while the copy's version and schema are read.
  const auto creado = ArchivoParcial::crear(carpeta, true);
  if (!creado) return Fallo{"no se pudo crear la base restaurada: " + creado.error()};
  ArchivoParcial& nueva = **creado;
  const std::uint64_t bytes = tamano_de(privada.ruta());
  LibroNuevo libro;
  CopiaLeida copia;
  {
    EnParalelo preparar(hilos, [&] {
      if (auto e = abrir_libro_nuevo(nueva.ruta(), clave, bytes, true, libro); !e) return e;
      if (auto e = adjuntar(libro.db, privada.ruta(), contrasena); !e) return Hecho(Fallo{"no se pudo leer la copia: " + e.error()});
      return Hecho();
    });
    leer_copia(privada.ruta(), contrasena, copia);
    if (!copia.examen) return copia.examen;
    if (const Hecho& e = preparar.esperar(); !e) return e;
  }

  avance.fase("reemplazando");
  Construccion construccion{avance, 0, 0, 0, {}};
  if (sqlite3_create_function_v2(libro.db, "cuenzo_fila_traida", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, &construccion,
                                 fila_traida, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fallo{"no se pudo crear la base restaurada: " + mensaje_base(libro.db)};
  }
  {
    Hecho construida, filas;
    {
      EnParalelo archivo(hilos, [&copia, &avance] {
        // The build's total is counted first: the integrity check then reads the same pages through
        // the same cache.
        avance.medir(trabajo_de_la_construccion(copia.db));
        return examinar_archivo(copia.db);
      });
      construida = traer_filas(libro.db, construccion);
      if (construida) {
        EnParalelo revision(hilos, [&] { return revisar_filas_nuevas(nueva.ruta(), clave, bytes, copia.version); });
        construida = crear_el_resto(libro.db, construccion);
        filas = revision.esperar();
      }
      // A copy whose file is not whole is refused as such, even where the build failed first.
      if (const Hecho& e = archivo.esperar(); !e) return e;
    }
    if (!construida) return construida;
    if (auto e = ejecutar_script(libro.db, "DETACH DATABASE copia;"); !e) return e;
    // A refusal is confirmed on the finished books, with all their indexes (a table of the copy's own
    // may have a foreign key that only one of its indexes serves).
    if (!filas) filas = examinar_filas(libro.db, copia.version);
    if (!filas) return filas;
    // Brought up to this program's schema before they take the old books' place, under the rules the
    // books are always written under.
    if (auto e = ajustar_reglas(libro.db); !e) return e;
    if (auto e = aplicar_migraciones(libro.db); !e) return e;
    if (sqlite3_close(libro.db) != SQLITE_OK) return Fallo{mensaje_base(libro.db)};
    libro.db = nullptr;
  }
  if (auto llamada = llamada_antes_de_poner()) llamada();
  std::lock_guard<std::mutex> candado(base.candado);
  return reemplazar_libros(base, nueva, clave);
}

}  // namespace cuenzo
