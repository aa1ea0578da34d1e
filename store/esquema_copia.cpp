#include "esquema_copia.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "migraciones.h"
#include "nucleo/bitacora.h"

namespace cuenzo {

namespace {

const char* const kInvalida = "copia_invalida";

// The refusal of a copy, with its reason in the log (the user sees only that the copy does not serve).
Fallo invalida(const std::string& motivo) {
  anotar("copias", "la copia no sirve: " + motivo);
  return Fallo{kInvalida};
}

std::string minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string texto_columna(sqlite3_stmt* st, int i) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return t == nullptr ? std::string() : std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
}

// Whether `sql` (a query that finds what breaks one rule) finds nothing.
bool nada_que_romper(sqlite3* copia, const char* sql) {
  Preparada p;
  return sqlite3_prepare_v2(copia, sql, -1, &p.st, nullptr) == SQLITE_OK && sqlite3_step(p.st) == SQLITE_DONE;
}

// The largest amount in cents that the books hold: 2^53 − 1, the largest whole number that the
// interface's arithmetic keeps exact.
#define CUENZO_MAXIMO_CENTAVOS "9007199254740991"

// The rules of double entry that every copy's books keep, whatever its version: each line belongs to
// an entry and holds whole cents, above zero and at most the largest amount, on exactly one side;
// each posted or reversed entry has two lines or more and balances. (The schema's CHECK constraints,
// tested by the quick check and again as the rows come in, let through a text or a fraction where
// cents go, and say nothing of an entry as a whole.)
struct Regla {
  const char* motivo;  // what a row that the query finds breaks, for the log
  const char* sql;
};

const Regla kReglasDeLosLibros[] = {
    {"una línea sin su asiento, o que no está en centavos enteros de un solo lado",
     "SELECT 1 FROM cuenzo_asiento_lineas l WHERE typeof(l.debe_c) <> 'integer' OR typeof(l.haber_c) <> 'integer' "
    "OR l.debe_c < 0 OR l.haber_c < 0 OR l.debe_c > " CUENZO_MAXIMO_CENTAVOS " OR l.haber_c > " CUENZO_MAXIMO_CENTAVOS " "
    "OR (l.debe_c > 0) = (l.haber_c > 0) "
    "OR NOT EXISTS (SELECT 1 FROM cuenzo_asientos a WHERE a.id = l.asiento_id) LIMIT 1"},
    // The lines of every entry counted and added in one grouped pass (not looked up entry by entry:
    // the restore runs this before the lines' own indexes are built).
    {"un asiento mayorizado o revertido que no cuadra o tiene menos de dos líneas",
     "SELECT 1 FROM cuenzo_asientos a LEFT JOIN (SELECT asiento_id, count(*) AS n, "
    "coalesce(sum(debe_c), 0) - coalesce(sum(haber_c), 0) AS saldo FROM cuenzo_asiento_lineas GROUP BY asiento_id) l "
    "ON l.asiento_id = a.id WHERE a.estado IN ('mayorizado', 'revertido') AND (l.n IS NULL OR l.n < 2 OR l.saldo <> 0) "
    "LIMIT 1"},
};

// The largest number the books count to: 2^53, past which the interface's arithmetic no longer keeps
// whole numbers apart.
#define CUENZO_MAXIMO_NUMERO "9007199254740992"

// Numbers the books can go on from, and dates that stay dates. Every counter (one for entries, one for
// each kind of document) is there, with a next value a whole number from 1 to 2^53 and a width the next
// number is padded to (this program writes 5 and 6; never more than 20); every entry is numbered from
// 1 to 2^53, below the entry counter's next value (a new entry takes its number from the counter in the
// batch that writes it, and a batch that fails spends no number, so one number already taken would make
// every later entry fail); every posted or reversed entry is dated on a day of the calendar. None of
// these could any release of the program have written, and each would leave books that refuse every
// new entry or document, or hold entries no one can ever remove. Document numbers are texts made of a
// counter's prefix and its next value, so their bound is the counter's: the text itself is not read as
// a number (a prefix of digits is the user's own).
const Regla kNumerosYFechas[] = {
    {"le falta un contador",
     "SELECT 1 WHERE (SELECT count(*) FROM cuenzo_contadores WHERE clave IN "
     "('asiento', 'factura', 'nota_credito', 'cotizacion')) <> 4"},
    {"un contador sigue en un número que no es de 1 a 2^53, o rellena a un ancho que no es de 1 a 20",
     "SELECT 1 FROM cuenzo_contadores WHERE typeof(siguiente) <> 'integer' OR siguiente < 1 "
     "OR siguiente > " CUENZO_MAXIMO_NUMERO " OR typeof(ancho) <> 'integer' OR ancho < 1 OR ancho > 20 LIMIT 1"},
    {"un asiento con un número que no es de 1 a 2^53, o mayorizado o revertido en una fecha que no es un día",
     "SELECT 1 FROM cuenzo_asientos WHERE typeof(numero) <> 'integer' OR numero < 1 OR numero > " CUENZO_MAXIMO_NUMERO " "
     "OR (estado IN ('mayorizado', 'revertido') AND date(fecha) IS NOT fecha) LIMIT 1"},
    {"un asiento con un número que el contador de asientos todavía no dio",
     "SELECT 1 FROM cuenzo_asientos WHERE numero >= (SELECT siguiente FROM cuenzo_contadores WHERE clave = 'asiento') "
     "LIMIT 1"},
};

// From version 4 on, each line carries its entry's currency and date, which the reports sum by; the
// triggers that keep them so are made after a restore's rows are in, so the copy's rows are checked.
// From version 6 on, each line also carries its entry's origin, which the cash flow groups by; from
// version 8 on, its entry's number and description, which the general ledger reads. All are looked for
// in one pass over the lines, each line's entry looked up once.
constexpr std::int64_t kVersionLineasConAsiento = 4;
constexpr const char* kLineasComoSuAsiento =
    "SELECT 1 FROM cuenzo_asiento_lineas l JOIN cuenzo_asientos a ON a.id = l.asiento_id "
    "WHERE l.asiento_moneda IS NOT a.moneda OR l.asiento_fecha IS NOT a.fecha";
constexpr std::int64_t kVersionLineasConOrigen = 6;
constexpr const char* kYConElOrigenDeSuAsiento = " OR l.asiento_origen IS NOT a.origen";
constexpr std::int64_t kVersionLineasConNumero = 8;
constexpr const char* kYConElNumeroDeSuAsiento =
    " OR l.asiento_numero IS NOT a.numero OR l.asiento_descripcion IS NOT a.descripcion";

// The money columns of the books: every column of a table of the reference schema whose name ends in
// "_c" (whole cents). Opening balances and outgoing statement lines are negative by design, so the
// bound is on the absolute value: no amount above the largest one, and no table whose amounts, added
// as absolute values, could leave 64 bits. Every sum the program adds (an account's balance in a
// currency, the trial balance, a customer's open amount) adds a part of one table's amounts, with
// signs, so none of them can overflow then.
bool importes_que_se_pueden_sumar(sqlite3* copia, const Esquema& referencia) {
  for (const auto& [nombre, objeto] : referencia) {
    if (objeto.tipo != "table") continue;
    const std::string tabla = "\"" + nombre + "\"";  // a name of the program's own schema
    std::vector<std::string> columnas;
    {
      Preparada p;
      if (sqlite3_prepare_v2(copia, "SELECT name FROM pragma_table_info(?1) WHERE name LIKE '%\\_c' ESCAPE '\\'", -1,
                             &p.st, nullptr) != SQLITE_OK) {
        return false;
      }
      sqlite3_bind_text64(p.st, 1, nombre.data(), nombre.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      int paso;
      while ((paso = sqlite3_step(p.st)) == SQLITE_ROW) columnas.push_back("\"" + texto_columna(p.st, 0) + "\"");
      if (paso != SQLITE_DONE) return false;
    }
    if (columnas.empty()) continue;
    std::string fuera, suma;
    for (const std::string& c : columnas) {
      fuera += std::string(fuera.empty() ? "" : " OR ") + "(typeof(" + c + ") IN ('integer', 'real') AND (" + c +
               " > " CUENZO_MAXIMO_CENTAVOS " OR " + c + " < -" CUENZO_MAXIMO_CENTAVOS "))";
      suma += std::string(suma.empty() ? "" : " + ") + "total(abs(" + c + "))";
    }
    if (!nada_que_romper(copia, ("SELECT 1 FROM " + tabla + " WHERE " + fuera + " LIMIT 1").c_str())) return false;
    // 2^63 as a double; each amount is within the bound by now, so abs() cannot overflow.
    const std::string sumas = "SELECT 1 WHERE (SELECT " + suma + " FROM " + tabla + ") >= 9223372036854775808.0";
    if (!nada_que_romper(copia, sumas.c_str())) return false;
  }
  return true;
}

// Done when the copy's rows keep the rules of double entry, hold amounts the books can add and numbers
// and dates they can go on from; else "copia_invalida".
Hecho examinar_libros(sqlite3* copia, std::int64_t version, const Esquema& referencia) {
  for (const Regla& regla : kReglasDeLosLibros) {
    if (!nada_que_romper(copia, regla.sql)) return invalida(regla.motivo);
  }
  for (const Regla& regla : kNumerosYFechas) {
    if (!nada_que_romper(copia, regla.sql)) return invalida(regla.motivo);
  }
  if (version >= kVersionLineasConAsiento) {
    const std::string lineas = std::string(kLineasComoSuAsiento) +
                               (version >= kVersionLineasConOrigen ? kYConElOrigenDeSuAsiento : "") +
                               (version >= kVersionLineasConNumero ? kYConElNumeroDeSuAsiento : "") + " LIMIT 1";
    if (!nada_que_romper(copia, lineas.c_str())) return invalida("una línea que no lleva lo de su asiento");
  }
  if (!importes_que_se_pueden_sumar(copia, referencia)) return invalida("importes que los libros no pueden sumar");
  return {};
}

// Objects that a migration's script gained after that script had shipped: copies made by its first
// form lack them, and a later migration makes them where they are missing. Such a copy is the same
// version of the books, so it is let through without them (with them, they must be exact).
struct Anadido {
  std::int64_t version;
  const char* nombre;
};
constexpr Anadido kAnadidosTrasPublicarse[] = {
    {4, "cuenzo_asientos_id_numero"},  // made by migration 5 where missing
};

bool anadido_tras_publicarse(std::int64_t version, const std::string& nombre) {
  for (const Anadido& a : kAnadidosTrasPublicarse) {
    if (a.version == version && nombre == a.nombre) return true;
  }
  return false;
}

// Whether the copy's own table `nombre` holds no foreign key to a table of the program (whose rows
// would then pin the program's rows: none that one of its rows names could be deleted).
bool sin_claves_a_lo_propio(sqlite3* copia, const std::string& nombre, const Esquema& propio) {
  Preparada p;
  if (sqlite3_prepare_v2(copia, "SELECT \"table\" FROM pragma_foreign_key_list(?1)", -1, &p.st, nullptr) != SQLITE_OK) {
    return false;
  }
  sqlite3_bind_text64(p.st, 1, nombre.data(), nombre.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  int paso;
  while ((paso = sqlite3_step(p.st)) == SQLITE_ROW) {
    if (propio.count(minusculas(texto_columna(p.st, 0))) > 0) return false;
  }
  return paso == SQLITE_DONE;
}

// Whether the copy's own view `nombre` reads only the copy's own tables: every tree that the
// engine's program for reading the view opens is one of theirs (a table of its own or an index on
// one). A view the engine cannot prepare on the copy is not read and does not pass.
bool lee_solo_lo_suyo(sqlite3* copia, const std::string& nombre, const Esquema& propio, const Esquema& suyo) {
  std::set<std::int64_t> raices;
  {
    Preparada p;
    if (sqlite3_prepare_v2(copia,
                           "SELECT rootpage, tbl_name FROM main.sqlite_master WHERE type IN ('table', 'index') "
                           "AND rootpage > 0",
                           -1, &p.st, nullptr) != SQLITE_OK) {
      return false;
    }
    int paso;
    while ((paso = sqlite3_step(p.st)) == SQLITE_ROW) {
      const std::string tabla = minusculas(texto_columna(p.st, 1));
      auto it = suyo.find(tabla);
      if (it != suyo.end() && it->second.tipo == "table" && propio.count(tabla) == 0) {
        raices.insert(sqlite3_column_int64(p.st, 0));
      }
    }
    if (paso != SQLITE_DONE) return false;
  }
  std::string vista = "\"";
  for (char c : nombre) vista += c == '"' ? std::string("\"\"") : std::string(1, c);
  vista += "\"";
  Preparada p;
  if (sqlite3_prepare_v2(copia, ("EXPLAIN SELECT * FROM main." + vista).c_str(), -1, &p.st, nullptr) != SQLITE_OK) {
    return false;
  }
  int paso;
  while ((paso = sqlite3_step(p.st)) == SQLITE_ROW) {
    const std::string codigo = texto_columna(p.st, 1);
    if (codigo != "OpenRead" && codigo != "OpenWrite" && codigo != "ReopenIdx") continue;
    // Columns 3, 4 and 6 are the tree's root page, its database (0 is main) and the flags, one of
    // which says that the root page is held in a register instead.
    constexpr int kRaizEnRegistro = 0x10;
    if (sqlite3_column_int64(p.st, 4) != 0 || (sqlite3_column_int64(p.st, 6) & kRaizEnRegistro) != 0 ||
        raices.count(sqlite3_column_int64(p.st, 3)) == 0) {
      return false;
    }
  }
  return paso == SQLITE_DONE;
}

}  // namespace

Resultado<Esquema> leer_esquema(sqlite3* conexion) {
  Preparada p;
  if (sqlite3_prepare_v2(conexion,
                         "SELECT type, name, tbl_name, sql FROM main.sqlite_master WHERE name NOT LIKE 'sqlite_%'",
                         -1, &p.st, nullptr) != SQLITE_OK) {
    return Fallo{mensaje_base(conexion)};
  }
  Esquema esquema;
  int paso;
  while ((paso = sqlite3_step(p.st)) == SQLITE_ROW) {
    esquema[minusculas(texto_columna(p.st, 1))] =
        ObjetoEsquema{texto_columna(p.st, 0), minusculas(texto_columna(p.st, 2)), texto_columna(p.st, 3)};
  }
  if (paso != SQLITE_DONE) return Fallo{mensaje_base(conexion)};
  return esquema;
}

Resultado<Esquema> esquema_de_version(std::int64_t version) {
  const auto& todas = migraciones_incorporadas();
  if (version < 1 || version > static_cast<std::int64_t>(todas.size())) return Fallo{kInvalida};
  const std::vector<Migracion> hasta(todas.begin(), todas.begin() + version);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
    std::string e = db ? mensaje_base(db) : std::string("sin memoria");
    sqlite3_close_v2(db);
    return Fallo{e};
  }
  Resultado<Esquema> r = Esquema();
  if (auto e = ejecutar_script(db, "PRAGMA foreign_keys = ON;"); !e) {
    r = Fallo{e.error()};
  } else if (auto m = aplicar_migraciones(db, hasta); !m) {
    r = Fallo{m.error()};
  } else {
    r = leer_esquema(db);
  }
  sqlite3_close_v2(db);
  return r;
}

Hecho examinar_esquema(sqlite3* copia, std::int64_t version) {
  auto referencia = esquema_de_version(version);
  if (!referencia) return Fallo{referencia.error()};
  auto leida = leer_esquema(copia);
  if (!leida) return invalida("un esquema que no se puede leer");
  const Esquema& propio = *referencia;
  const Esquema& suyo = *leida;

  // What the migrations make is there, exactly as they make it.
  for (const auto& [nombre, objeto] : propio) {
    auto it = suyo.find(nombre);
    if (it == suyo.end() && anadido_tras_publicarse(version, nombre)) continue;
    if (it == suyo.end() || it->second.tipo != objeto.tipo || it->second.sql != objeto.sql) {
      return invalida("falta " + nombre + " o no es como lo hacen las migraciones");
    }
  }
  // And nothing else that acts on the books: no trigger of its own, no index of its own on a known
  // table (a view or a table of its own, with indexes on it, is created as the restore says, unless
  // it refers to a table of the program: below).
  for (const auto& [nombre, objeto] : suyo) {
    if (propio.count(nombre) > 0) continue;
    if (objeto.tipo == "trigger") return invalida("un disparador propio, " + nombre);
    if (objeto.tipo == "index" && propio.count(objeto.tabla) > 0) {
      return invalida("un índice propio en una tabla del programa, " + nombre);
    }
  }
  // Nor a table or view of its own that refers to a table of the program: a foreign key to one, or a
  // view that reads one (its triggers are refused above, whatever they act on).
  for (const auto& [nombre, objeto] : suyo) {
    if (propio.count(nombre) > 0) continue;
    if (objeto.tipo == "table" && !sin_claves_a_lo_propio(copia, nombre, propio)) {
      return invalida("una tabla propia con una clave foránea a una tabla del programa, " + nombre);
    }
    if (objeto.tipo == "view" && !lee_solo_lo_suyo(copia, nombre, propio, suyo)) {
      return invalida("una vista propia que lee una tabla del programa o no se puede leer, " + nombre);
    }
  }
  return {};
}

Hecho examinar_archivo(sqlite3* copia) {
  // Every constraint of its schema (CHECK and NOT NULL included, which a crafted copy may have set
  // aside while writing) and every tree whole: the rows a scan of each table gives are all its rows.
  Preparada p;
  const char* const danado = "la revisión del archivo encontró páginas o filas dañadas";
  if (sqlite3_prepare_v2(copia, "PRAGMA quick_check", -1, &p.st, nullptr) != SQLITE_OK) return invalida(danado);
  if (sqlite3_step(p.st) != SQLITE_ROW || texto_columna(p.st, 0) != "ok") return invalida(danado);
  if (sqlite3_step(p.st) != SQLITE_DONE) return invalida(danado);
  return {};
}

Hecho examinar_filas(sqlite3* copia, std::int64_t version) {
  auto referencia = esquema_de_version(version);
  if (!referencia) return Fallo{referencia.error()};
  // Rows that break a foreign key would come in unchecked: the restore copies with the keys off.
  Preparada p;
  const char* const rotas = "filas que rompen una clave foránea";
  if (sqlite3_prepare_v2(copia, "PRAGMA foreign_key_check", -1, &p.st, nullptr) != SQLITE_OK) return invalida(rotas);
  if (sqlite3_step(p.st) != SQLITE_DONE) return invalida(rotas);  // a row, or a check that cannot run
  return examinar_libros(copia, version, *referencia);
}

}  // namespace cuenzo
