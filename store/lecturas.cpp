#include "lecturas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string_view>
#include <vector>

#include "filtro.h"
#include "nucleo/utf8.h"

namespace cuenzo {

namespace {

Hecho ligar(sqlite3* db, sqlite3_stmt* st, const Json& params) {
  const int esperados = sqlite3_bind_parameter_count(st);
  const std::size_t recibidos = params.is_array() ? params.size() : 0;
  if (static_cast<std::size_t>(esperados) != recibidos) {
    return Fallo{"la sentencia espera " + std::to_string(esperados) + " parámetros y recibió " + std::to_string(recibidos)};
  }
  for (std::size_t i = 0; i < recibidos; ++i) {
    if (ligar_valor(st, static_cast<int>(i + 1), params[i]) != SQLITE_OK) return Fallo{mensaje_base(db)};
  }
  return {};
}

// Appends `texto` (valid UTF-8) as a JSON string, escaped as the host's Json dump escapes it.
void escribir_texto(std::string& salida, std::string_view texto) {
  static constexpr char kHex[] = "0123456789abcdef";
  salida.push_back('"');
  std::size_t tramo = 0;  // start of the bytes not yet copied
  for (std::size_t k = 0; k < texto.size(); ++k) {
    const auto c = static_cast<unsigned char>(texto[k]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    salida.append(texto.data() + tramo, k - tramo);
    tramo = k + 1;
    switch (c) {
      case '"': salida += "\\\""; break;
      case '\\': salida += "\\\\"; break;
      case '\b': salida += "\\b"; break;
      case '\f': salida += "\\f"; break;
      case '\n': salida += "\\n"; break;
      case '\r': salida += "\\r"; break;
      case '\t': salida += "\\t"; break;
      default:
        salida += "\\u00";
        salida.push_back(kHex[c >> 4]);
        salida.push_back(kHex[c & 0xF]);
    }
  }
  salida.append(texto.data() + tramo, texto.size() - tramo);
  salida.push_back('"');
}

// Appends column `i` of the current row, of engine type `tipo`, as a JSON value: BLOBs and non-finite
// numbers as null, text with any ill-formed UTF-8 repaired.
void escribir_columna(std::string& salida, sqlite3_stmt* st, int i, int tipo) {
  switch (tipo) {
    case SQLITE_INTEGER: {
      char cifras[24];
      const auto fin = std::to_chars(cifras, cifras + sizeof cifras, static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
      salida.append(cifras, fin.ptr);
      return;
    }
    case SQLITE_FLOAT: {
      // The Json dump's own shortest form, so that a real reads back as the same double.
      const double d = sqlite3_column_double(st, i);
      salida += std::isfinite(d) ? Json(d).dump() : "null";
      return;
    }
    case SQLITE_TEXT: {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      const std::string_view texto(t, static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
      if (es_utf8_valido(texto))
        escribir_texto(salida, texto);
      else
        escribir_texto(salida, reparar_utf8(texto));
      return;
    }
    default:  // NULL and BLOB
      salida += "null";
  }
}

// While alive: the connection stops any statement once `limite` has passed since it was made, and
// no SQL function may make a text or BLOB longer than kLargoLimiteValor. Declared after the
// transaction guard of a batch, so that it is gone before the guard's rollback runs.
class PlazoSql {
 public:
  PlazoSql(sqlite3* db, std::chrono::milliseconds limite)
      : db_(db), fin_(std::chrono::steady_clock::now() + limite), limite_(limite) {
    largo_anterior_ = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kLargoLimiteValor);
    sqlite3_progress_handler(db_, 1000, &PlazoSql::revisar, this);
  }
  ~PlazoSql() {
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, largo_anterior_);
  }
  PlazoSql(const PlazoSql&) = delete;
  PlazoSql& operator=(const PlazoSql&) = delete;

  bool vencido() const { return vencido_; }
  // The engine's message, or the limit's text when the limit stopped the statement.
  std::string mensaje() const {
    if (!vencido_) return mensaje_base(db_);
    const auto segundos = std::chrono::duration<double>(limite_).count();
    std::ostringstream texto;
    texto << "la consulta pasó del tiempo límite de " << segundos << " segundos y se detuvo";
    return texto.str();
  }

 private:
  static int revisar(void* yo) {
    auto* plazo = static_cast<PlazoSql*>(yo);
    if (std::chrono::steady_clock::now() >= plazo->fin_) plazo->vencido_ = true;
    return plazo->vencido_ ? 1 : 0;
  }
  sqlite3* db_;
  std::chrono::steady_clock::time_point fin_;
  std::chrono::milliseconds limite_;
  int largo_anterior_ = 0;
  bool vencido_ = false;
};

// The length that a value of engine type `tipo` adds to the answer's JSON text, counted before the
// value is written.
std::size_t largo_json(sqlite3_stmt* st, int i, int tipo) {
  switch (tipo) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return 24;
    case SQLITE_TEXT:
      return static_cast<std::size_t>(sqlite3_column_bytes(st, i)) + 2;
    default:
      return 4;
  }
}

struct SentenciaIn {
  const std::string* sql = nullptr;
  const Json* params = nullptr;  // null: none
};

SentenciaIn decodificar(const Json& s) {
  SentenciaIn r;
  if (s.is_object()) {
    auto sql = s.find("sql");
    if (sql != s.end() && sql->is_string()) r.sql = &sql->get_ref<const std::string&>();
    // "params" may be absent; when present it must be a list (null is not "no parameters").
    auto params = s.find("params");
    if (params != s.end()) {
      if (!params->is_array()) r.sql = nullptr;
      r.params = &*params;
    }
  } else if (s.is_array() && !s.empty() && s.size() <= 2 && s[0].is_string()) {
    r.sql = &s[0].get_ref<const std::string&>();
    if (s.size() == 2 && s[1].is_array()) r.params = &s[1];
    if (s.size() == 2 && !s[1].is_array()) r.sql = nullptr;
  }
  return r;
}

// The members of a row object: names in byte order, one per name, the later column winning.
std::vector<std::pair<std::string, int>> miembros_de_fila(sqlite3_stmt* st) {
  const int columnas = sqlite3_column_count(st);
  std::vector<std::pair<std::string, int>> plan;
  plan.reserve(static_cast<std::size_t>(columnas));
  for (int i = 0; i < columnas; ++i) {
    const char* n = sqlite3_column_name(st, i);
    plan.emplace_back(n == nullptr ? std::string() : reparar_utf8(n), i);
  }
  std::stable_sort(plan.begin(), plan.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, int>> miembros;
  for (std::size_t k = 0; k < plan.size(); ++k) {
    if (k + 1 < plan.size() && plan[k + 1].first == plan[k].first) continue;  // a later one wins
    miembros.push_back(plan[k]);
  }
  return miembros;
}

// A statement taken from a cache of kept statements or prepared anew: given back to the cache (reset,
// bindings cleared) when `guardar` (it passed every check of its path), else finalized.
struct Prestada {
  SentenciasGuardadas& guardadas;
  const std::string& sql;
  sqlite3_stmt* st = nullptr;
  bool guardar = false;
  ~Prestada() {
    if (st == nullptr) return;
    if (guardar)
      guardadas.guardar(sql, st);
    else
      sqlite3_finalize(st);
  }
};

}  // namespace

Resultado<std::string> consultar_texto(BaseAbierta& base, const std::string& sql, const Json& params,
                                       const LimitesSql& limites) {
  if (auto e = filtrar_sentencia(sql); !e) return Fallo{e.error()};
  std::lock_guard<std::mutex> candado(base.candado);
  sqlite3* db = base.conexion;
  if (db == nullptr) return Fallo{kBaseNoAbierta};
  GuardaInterfaz guarda(db);
  PlazoSql plazo(db, limites.tiempo);
  // A kept statement of this text, else a new one; given back reset on every path once it is known
  // to be a read (declared after the guards, so it is reset before they go and the lock is freed).
  Prestada p{base.lecturas_guardadas, sql};
  p.st = base.lecturas_guardadas.tomar(sql);
  if (p.st == nullptr) {
    Preparada nueva;
    if (auto e = preparar_una(db, sql, nueva, SQLITE_PREPARE_PERSISTENT); !e) return Fallo{e.error()};
    std::swap(p.st, nueva.st);
  }
  if (!sqlite3_stmt_readonly(p.st)) return Fallo{"una lectura no puede escribir"};
  p.guardar = true;

  if (auto e = ligar(db, p.st, params); !e) return Fallo{e.error()};
  std::string texto = "[";
  std::size_t filas = 0;
  // The members of a row, taken at the first row: a kept statement prepared again by the engine
  // after a schema change may have other columns than before its step. Each with its name written
  // as a key ("name":), in the order the row writes them.
  std::vector<std::pair<std::string, int>> miembros;
  std::vector<int> tipos;  // each member's engine type in the current row
  std::size_t largo_fila_fija = 2;  // the braces and the comma after the row
  std::size_t bytes = 2;
  int paso;
  while ((paso = sqlite3_step(p.st)) == SQLITE_ROW) {
    if (filas == 0) {
      miembros = miembros_de_fila(p.st);
      for (auto& miembro : miembros) {
        largo_fila_fija += miembro.first.size() + 4;
        std::string clave;
        escribir_texto(clave, miembro.first);
        miembro.first = clave + ":";
      }
      tipos.resize(miembros.size());
    }
    if (filas >= limites.filas) {
      return Fallo{"la respuesta pasa del límite de " + std::to_string(limites.filas) + " filas; pida menos filas"};
    }
    // The size is bounded by the same count before each row is written, whatever the row's text.
    bytes += largo_fila_fija;
    for (std::size_t k = 0; k < miembros.size(); ++k) {
      tipos[k] = sqlite3_column_type(p.st, miembros[k].second);
      bytes += largo_json(p.st, miembros[k].second, tipos[k]);
    }
    if (bytes > limites.bytes) {
      return Fallo{"la respuesta pasa del límite de " + std::to_string(limites.bytes >> 20) + " MiB; pida menos filas"};
    }
    texto += filas == 0 ? "{" : ",{";
    for (std::size_t k = 0; k < miembros.size(); ++k) {
      if (k > 0) texto.push_back(',');
      texto += miembros[k].first;
      escribir_columna(texto, p.st, miembros[k].second, tipos[k]);
    }
    texto.push_back('}');
    ++filas;
  }
  if (paso != SQLITE_DONE) return Fallo{plazo.mensaje()};
  texto.push_back(']');
  return texto;
}

Resultado<Json> consultar_filas(BaseAbierta& base, const std::string& sql, const Json& params,
                                const LimitesSql& limites) {
  auto texto = consultar_texto(base, sql, params, limites);
  if (!texto) return Fallo{texto.error()};
  return Json::parse(*texto);
}

Resultado<Json> ejecutar_lote(BaseAbierta& base, const Json& lote, const LimitesSql& limites) {
  std::vector<SentenciaIn> sentencias;
  for (const Json& s : lote) {
    SentenciaIn d = decodificar(s);
    if (d.sql == nullptr) return Fallo{"la sentencia no tiene la forma esperada"};
    sentencias.push_back(d);
  }
  for (const SentenciaIn& s : sentencias) {
    if (auto e = filtrar_sentencia(*s.sql); !e) return Fallo{e.error()};
  }

  // A batch sent while a restore runs waits for the restored books, and then runs on them.
  const PuertaEscrituras::Lote paso(base.puerta);
  std::lock_guard<std::mutex> candado(base.candado);
  sqlite3* db = base.conexion;
  if (db == nullptr) return Fallo{kBaseNoAbierta};
  Transaccion tx{db};
  if (sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fallo{"no se pudo empezar: " + mensaje_base(db)};
  }
  tx.abierta = true;
  PlazoSql plazo(db, limites.tiempo);
  Json salida = Json::array();
  for (std::size_t n = 0; n < sentencias.size(); ++n) {
    const auto fallo = [n](const std::string& texto) { return Fallo{"sentencia " + std::to_string(n + 1) + ": " + texto}; };
    const std::string& sql = *sentencias[n].sql;
    {
      GuardaInterfaz guarda(db);
      // A kept statement of this text, else one prepared now under the guard; given back reset and
      // cleared on every path (declared after the guard, so it is reset before the rules change and
      // before a rollback).
      Prestada p{base.escrituras_guardadas, sql};
      p.st = base.escrituras_guardadas.tomar(sql);
      if (p.st == nullptr) {
        Preparada nueva;
        if (auto e = preparar_una(db, sql, nueva, SQLITE_PREPARE_PERSISTENT); !e) return fallo(e.error());
        std::swap(p.st, nueva.st);
      }
      p.guardar = true;
      const Json vacia = Json::array();
      if (auto e = ligar(db, p.st, sentencias[n].params ? *sentencias[n].params : vacia); !e) {
        return fallo(e.error());
      }
      const int paso = sqlite3_step(p.st);
      if (paso == SQLITE_ROW) {
        // A guard statement names its code in the first value of the row it returns.
        if (sqlite3_column_count(p.st) > 0 && sqlite3_column_type(p.st, 0) == SQLITE_TEXT) {
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(p.st, 0));
          return fallo(reparar_utf8(std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(p.st, 0)))));
        }
        return fallo("la sentencia devolvió filas");
      }
      if (paso != SQLITE_DONE) return fallo(plazo.mensaje());
      Json r = Json::object();
      r["filas"] = static_cast<std::uint64_t>(sqlite3_changes64(db));
      r["ultimoId"] = static_cast<std::int64_t>(sqlite3_last_insert_rowid(db));
      salida.push_back(std::move(r));
    }
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fallo{"no se pudo guardar: " + plazo.mensaje()};  // the guard rolls back
  }
  tx.abierta = false;
  // A book that grew in this session (an import, a long day's work) keeps a cache that holds it, as
  // the next open would size it; a failure here leaves the cache as it was.
  (void)dimensionar_cache(db);
  return salida;
}

}  // namespace cuenzo
