#include "base.h"

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "clave.h"
#include "migraciones.h"
#include "nucleo/archivos_seguros.h"
#include "nucleo/bitacora.h"
#include "nucleo/estado.h"
#include "nucleo/modo_prueba.h"
#include "plataforma/llavero.h"

namespace cuenzo {

namespace {

// The engine keeps no count of the memory it takes. With the count on, every allocation of every
// connection goes through one lock of the whole process: a restore's three connections (its build,
// the copy's check and the rows' check, each in a thread) spent much of their time waiting for each
// other there. Nothing reads the count (nor sets a heap limit, which needs it). Set before main, so
// before the engine is first used; a setting made after would be refused, and change nothing.
const int kSinCuentaDeMemoria = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

bool forma_de_clave(const std::string& clave) {
  if (clave.size() != 64) return false;
  for (char c : clave) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// The engine in this process encrypts: `PRAGMA cipher_version` answers a row. A plain SQLite
// would ignore the key statement silently and write the books in the clear.
bool motor_cifra(sqlite3* conexion) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conexion, "PRAGMA cipher_version", -1, &st, nullptr) != SQLITE_OK) return false;
  const bool fila = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr;
  sqlite3_finalize(st);
  return fila;
}

bool sondear(sqlite3* conexion) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conexion, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) != SQLITE_OK) {
    return false;
  }
  const bool fila = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return fila;
}

// The free room an open that filled the disk needs, in bytes: the book and its write-ahead log once
// more (a migration writes each page it changes into the log before the book), at least 1 MiB.
std::int64_t espacio_para_actualizar(const std::filesystem::path& ruta) {
  std::int64_t bytes = 0;
  for (const char* sufijo : {"", "-wal"}) {
    struct stat datos {};
    if (::stat((ruta.string() + sufijo).c_str(), &datos) == 0 && S_ISREG(datos.st_mode)) bytes += datos.st_size;
  }
  return std::max<std::int64_t>(bytes, 1024 * 1024);
}

Json apertura(bool ok, std::int64_t version, bool nueva, const char* error) {
  Json r = Json::object();
  r["ok"] = ok;
  r["version"] = version;
  r["nueva"] = nueva;
  r["error"] = error == nullptr ? Json(nullptr) : Json(error);
  return r;
}

}  // namespace

BaseAbierta::~BaseAbierta() {
  lecturas_guardadas.vaciar();
  escrituras_guardadas.vaciar();
  sqlite3_close_v2(conexion);
}

std::string mensaje_base(sqlite3* conexion) {
  const char* m = sqlite3_errmsg(conexion);
  return m == nullptr ? std::string("error desconocido") : std::string(m);
}

Hecho ejecutar_script(sqlite3* conexion, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(conexion, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return {};
  std::string texto = error != nullptr ? error : mensaje_base(conexion);
  sqlite3_free(error);
  return Fallo{texto};
}

Resultado<std::vector<std::string>> consultar_lista(sqlite3* conexion, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conexion, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return Fallo{mensaje_base(conexion)};
  std::vector<std::string> lista;
  std::string error;
  int paso;
  while ((paso = sqlite3_step(st)) == SQLITE_ROW) {
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
      error = "la lista tiene un valor que no es texto";
      break;
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    lista.emplace_back(t, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
  }
  if (error.empty() && paso != SQLITE_DONE && paso != SQLITE_ROW) error = mensaje_base(conexion);
  sqlite3_finalize(st);
  if (!error.empty()) return Fallo{error};
  return lista;
}

void restringir_permisos(const std::filesystem::path& ruta) {
  for (const char* sufijo : {"", "-wal", "-shm"}) {
    const std::string archivo = ruta.string() + sufijo;
    struct stat datos {};
    if (::stat(archivo.c_str(), &datos) == 0) ::chmod(archivo.c_str(), 0600);
  }
}

Hecho poner_clave(sqlite3* conexion, const std::string& clave) {
  if (!forma_de_clave(clave)) return Fallo{"la clave de la base no tiene la forma esperada"};
  if (!motor_cifra(conexion)) return Fallo{"no se pudo poner la clave: el motor de la base no cifra"};
  std::string orden = "PRAGMA key = \"x'" + clave + "'\";";
  const Hecho puesta = ejecutar_script(conexion, orden);
  OPENSSL_cleanse(orden.data(), orden.size());
  if (!puesta) return Fallo{"no se pudo poner la clave: " + puesta.error()};
  return {};
}

Hecho ajustar_reglas(sqlite3* conexion) {
  // Temporary tables and sort spills stay in memory, never in a file outside the encrypted one;
  // and ordinary SQL may not write the schema table directly.
  // Recursive triggers on: without them the row that a REPLACE removes on a conflict fires no
  // DELETE trigger, so `REPLACE INTO` would rewrite a posted entry or an issued invoice past the
  // triggers that keep them. Every trigger of the schema only raises, or writes an entry's currency and
  // date on that entry's own lines, so nothing else changes.
  if (auto e = ejecutar_script(conexion, "PRAGMA foreign_keys = ON; PRAGMA temp_store = MEMORY; PRAGMA recursive_triggers = ON;");
      !e) {
    return e;
  }
  sqlite3_db_config(conexion, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  return {};
}

namespace {

// A connection to the books at `ruta` (created when missing), keyed, configured and migrated, its
// cache sized to the book; the error text on failure.
Resultado<sqlite3*> abrir_conexion(const std::filesystem::path& ruta, const std::string& clave) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(ruta.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string texto = "no se pudo abrir la base: " + (db ? mensaje_base(db) : std::string("sin memoria"));
    sqlite3_close_v2(db);
    return Fallo{texto};
  }
  auto fallar = [db](std::string texto) -> Resultado<sqlite3*> {
    sqlite3_close_v2(db);
    return Fallo{texto};
  };
  if (auto e = poner_clave(db, clave); !e) return fallar(e.error());
  if (!sondear(db)) return fallar("la base no abre con esta clave");

  const std::string ajustes = "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA busy_timeout = 5000;";
  if (auto e = ejecutar_script(db, ajustes); !e) return fallar("no se pudo preparar la base: " + e.error());
  if (auto e = ajustar_reglas(db); !e) return fallar("no se pudo preparar la base: " + e.error());

  if (auto e = aplicar_migraciones(db); !e) return fallar(e.error());
  if (auto e = dimensionar_cache(db); !e) return fallar("no se pudo preparar la base: " + e.error());
  restringir_permisos(ruta);
  return db;
}

// Whether `sql` (a journal_mode pragma) answers `modo`.
bool modo_de_diario(sqlite3* conexion, const char* sql, const char* modo) {
  Preparada p;
  if (sqlite3_prepare_v2(conexion, sql, -1, &p.st, nullptr) != SQLITE_OK || sqlite3_step(p.st) != SQLITE_ROW) return false;
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(p.st, 0));
  return t != nullptr && std::string(t) == modo;
}

// Removes the rollback journal beside the books when the engine would never play it back: empty, or
// with a zero first byte. That is what a process killed just as it began a write in rollback mode
// leaves (a restore switches the old books out of WAL mode, and the new ones into it); it holds
// nothing, and a book in WAL mode never removes it. A journal with content stays for the engine to
// play back. Run before the books are opened, while this process alone holds the data folder.
void quitar_diario_sin_contenido(const std::filesystem::path& ruta) {
  const std::string diario = ruta.string() + "-journal";
  const int fd = ::open(diario.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat datos {};
  char primero = 1;
  const bool sin_contenido = ::fstat(fd, &datos) == 0 && S_ISREG(datos.st_mode) &&
                             (datos.st_size == 0 || (::read(fd, &primero, 1) == 1 && primero == 0));
  ::close(fd);
  if (sin_contenido) ::unlink(diario.c_str());
}

}  // namespace

Resultado<std::shared_ptr<BaseAbierta>> abrir_base(const std::filesystem::path& ruta, const std::string& clave) {
  if (ruta.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(ruta.parent_path(), ec);
    if (ec) return Fallo{"no se pudo crear la carpeta de datos: " + ec.message()};
  }
  for (const char* sufijo : {"", "-wal", "-shm", "-journal"}) {
    const std::string archivo = ruta.string() + sufijo;
    struct stat datos {};
    if (::lstat(archivo.c_str(), &datos) == 0 && S_ISREG(datos.st_mode) && datos.st_nlink > 1) {
      return Fallo{std::string(kBaseEnlazada) + ": " + std::filesystem::path(archivo).filename().string() +
                   " tiene otro nombre en el disco (un enlace duro)"};
    }
  }
  quitar_diario_sin_contenido(ruta);
  auto db = abrir_conexion(ruta, clave);
  if (!db) return Fallo{db.error()};
  return std::make_shared<BaseAbierta>(ruta, *db);
}

Hecho reemplazar_libros(BaseAbierta& base, ArchivoParcial& nuevo, const std::string& clave) {
  if (base.conexion == nullptr) return Fallo{kBaseNoAbierta};
  // The old books whole in their own file: a rollback-journal mode makes the engine checkpoint the
  // whole log and remove it (the process holds the data folder, so no other connection reads them).
  // Whatever log or index file is left beside them after that holds nothing of theirs, and the engine
  // would apply a log it finds to whatever file bears that name.
  if (!modo_de_diario(base.conexion, "PRAGMA journal_mode = DELETE", "delete")) {
    return Fallo{"no se pudo cerrar el registro de la base: " + mensaje_base(base.conexion)};
  }
  for (const char* sufijo : {"-wal", "-shm", "-journal"}) {
    std::error_code ec;
    std::filesystem::remove(base.ruta_base.string() + sufijo, ec);
  }
  if (auto e = nuevo.colocar(base.ruta_base.filename().string()); !e) {
    // Still the old books, on the same connection, back in their usual mode.
    (void)modo_de_diario(base.conexion, "PRAGMA journal_mode = WAL", "wal");
    return Fallo{"no se pudo poner la copia en lugar de la base: " + e.error()};
  }
  // The old connection reads the old file only (by its descriptor, now without a name) and writes
  // nothing more; the kept statements were prepared on it.
  base.lecturas_guardadas.vaciar();
  base.escrituras_guardadas.vaciar();
  sqlite3_close_v2(base.conexion);
  base.conexion = nullptr;
  auto abierta = abrir_conexion(base.ruta_base, clave);
  if (!abierta) return Fallo{"la copia está en su lugar pero no se pudo abrir: " + abierta.error()};
  base.conexion = *abierta;
  return {};
}

std::int64_t cache_para_libro_kib(std::int64_t bytes) {
  constexpr std::int64_t kMinimaKiB = 64 * 1024;
  // 256 MiB, measured on a book of 300,000 entries (about 350 MB on disk), opened anew and every report
  // and the busiest account's whole general ledger read in rounds: the time of a round was the same
  // within the noise with a cap of 128, 256 and 512 MiB (2.96, 3.11 and 3.36 s), and the bridge's peak
  // memory too (about 180 MiB), so what those reads keep of the book fits well under 256 MiB. A larger
  // cap bought no speed there and only let the cache grow with whatever else is visited (up to 504 MiB
  // with every screen); 128 MiB sat right at the reads' working set, with no room for a larger book.
  constexpr std::int64_t kTopeKiB = 256 * 1024;
  const std::int64_t kib = bytes < 0 ? 0 : (bytes / 1024) * 3 / 2;
  return std::clamp(kib, kMinimaKiB, kTopeKiB);
}

// A fixed cache smaller than the book made every whole-history read miss the same pages again on each
// repeat (decrypting them anew); a cache that holds the book keeps the repeats in memory.
Hecho dimensionar_cache(sqlite3* conexion) {
  std::int64_t paginas = 0, tamano = 0;
  for (auto [pragma, destino] : {std::pair{"PRAGMA page_count", &paginas}, std::pair{"PRAGMA page_size", &tamano}}) {
    Preparada p;
    if (sqlite3_prepare_v2(conexion, pragma, -1, &p.st, nullptr) != SQLITE_OK) return Fallo{mensaje_base(conexion)};
    if (sqlite3_step(p.st) != SQLITE_ROW) return Fallo{mensaje_base(conexion)};
    *destino = sqlite3_column_int64(p.st, 0);
  }
  return ejecutar_script(conexion, "PRAGMA cache_size = -" + std::to_string(cache_para_libro_kib(paginas * tamano)) + ";");
}

Resultado<std::int64_t> version_base(BaseAbierta& base) {
  std::lock_guard<std::mutex> guarda(base.candado);
  if (base.conexion == nullptr) return Fallo{kBaseNoAbierta};
  return version_esquema(base.conexion);
}

Json cuenzo_abrir_base(Estado& estado, Llavero& llavero) {
  if (auto abierta = estado.base_abierta()) {
    auto v = version_base(**abierta);
    const std::int64_t version = v ? *v : 0;
    return apertura(true, version, false, nullptr);
  }

  const std::filesystem::path carpeta = estado.carpeta_datos();
  if (carpeta.empty()) {
    // Never a database in the working folder.
    anotar("base", "no se pudo crear la carpeta de datos: la carpeta de datos no está fijada");
    return apertura(false, 0, false, "base");
  }
  const std::filesystem::path ruta = carpeta / kNombreBase;
  struct stat datos {};
  const bool nueva = ::stat(ruta.c_str(), &datos) != 0;
  // Books are there when the file or its write-ahead log is (whatever either is): a key is made only
  // for books that do not exist yet.
  const bool hay_libros = ::lstat(ruta.c_str(), &datos) == 0 || ::lstat((ruta.string() + "-wal").c_str(), &datos) == 0;

  auto obtenida = obtener_clave(llavero, cuenta_llavero(), hay_libros);
  if (!obtenida) {
    anotar("llavero", obtenida.error());
    return apertura(false, 0, false, obtenida.error() == kClaveDeLibrosAusente ? "llavero_sin_clave" : "llavero");
  }
  ClaveObtenida clave = std::move(*obtenida);

  auto abierta = abrir_base(ruta, clave.clave);
  if (!abierta) {
    const std::string* e = &abierta.error();
    anotar("base", *e);
    OPENSSL_cleanse(clave.clave.data(), clave.clave.size());
    if (e->find(sqlite3_errstr(SQLITE_FULL)) != std::string::npos) {
      // The disk filled up (an upgrade rewrites much of the book): the transaction was rolled back and
      // the books are as they were. The room it needs is at most the book's own size again.
      Json r = apertura(false, 0, false, "disco_lleno");
      r["espacio"] = espacio_para_actualizar(ruta);
      return r;
    }
    if (e->rfind(kBaseEnlazada, 0) == 0) return apertura(false, 0, false, kBaseEnlazada);
    return apertura(false, 0, false, e->find("más nueva") != std::string::npos ? "base_mas_nueva" : "base");
  }
  auto base = *abierta;
  auto v = version_base(*base);
  const std::int64_t version = v ? *v : 0;
  estado.guardar_base(base, clave.clave);
  OPENSSL_cleanse(clave.clave.data(), clave.clave.size());
  anotar("base", "abierta, esquema " + std::to_string(version) + ", clave " + nombre_origen(clave.origen));
  return apertura(true, version, nueva, nullptr);
}

}  // namespace cuenzo
