#include "migraciones.h"

#include "base.h"
#include "scripts_sql.h"

namespace cuenzo {

namespace {

bool en_blanco(const std::string& s) {
  for (unsigned char c : s) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
  }
  return true;
}

const std::string& script(const char* nombre) {
  static const std::string vacio;
  const auto& scripts = scripts_sql();
  auto it = scripts.find(nombre);
  return it == scripts.end() ? vacio : it->second;
}

void deshacer(sqlite3* conexion) { sqlite3_exec(conexion, "ROLLBACK", nullptr, nullptr, nullptr); }

}  // namespace

const std::vector<Migracion>& migraciones_incorporadas() {
  // The embedded scripts by name: "NNNN_nombre.sql" and its "NNNN_nombre_vuelta.sql". The build has
  // checked the pairs and that the numbers run from 1 without a gap, and the map keeps them in order.
  static const std::vector<Migracion> lista = [] {
    std::vector<Migracion> migraciones;
    const std::string sufijo = ".sql";
    const std::string sufijo_vuelta = "_vuelta.sql";
    for (const auto& [nombre, texto] : scripts_sql()) {
      const bool es_vuelta = nombre.size() > sufijo_vuelta.size() &&
                             nombre.compare(nombre.size() - sufijo_vuelta.size(), sufijo_vuelta.size(), sufijo_vuelta) == 0;
      if (es_vuelta || nombre.size() <= 5 + sufijo.size() || nombre[4] != '_') continue;
      const std::string propio = nombre.substr(5, nombre.size() - 5 - sufijo.size());
      migraciones.push_back({propio, texto, script((nombre.substr(0, 5) + propio + sufijo_vuelta).c_str()),
                             std::stoll(nombre.substr(0, 4))});
    }
    return migraciones;
  }();
  return lista;
}

std::int64_t version_conocida() {
  return static_cast<std::int64_t>(migraciones_incorporadas().size());
}

Resultado<std::int64_t> version_esquema(sqlite3* conexion) {
  const std::string crear =
      "CREATE TABLE IF NOT EXISTS cuenzo_migraciones (version INTEGER PRIMARY KEY, "
      "nombre TEXT NOT NULL, aplicada TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')))";
  if (auto e = ejecutar_script(conexion, crear); !e) return Fallo{e.error()};
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conexion, "SELECT coalesce(max(version), 0) FROM cuenzo_migraciones", -1, &st,
                         nullptr) != SQLITE_OK) {
    return Fallo{mensaje_base(conexion)};
  }
  Resultado<std::int64_t> r = sqlite3_step(st) == SQLITE_ROW
                                  ? Resultado<std::int64_t>(static_cast<std::int64_t>(sqlite3_column_int64(st, 0)))
                                  : Resultado<std::int64_t>(Fallo{mensaje_base(conexion)});
  sqlite3_finalize(st);
  return r;
}

Hecho aplicar_migraciones(sqlite3* conexion, const std::vector<Migracion>& lista) {
  for (std::size_t i = 0; i < lista.size(); ++i) {
    const Migracion& m = lista[i];
    const auto esperada = static_cast<std::int64_t>(i + 1);
    if (m.version != esperada) {
      return Fallo{"la migración «" + m.nombre + "» no tiene el número que le toca (" + std::to_string(esperada) + ")"};
    }
    if (en_blanco(m.ida) || en_blanco(m.vuelta)) {
      return Fallo{"la migración " + std::to_string(m.version) + " no tiene ida y vuelta"};
    }
  }
  const auto leida = version_esquema(conexion);
  if (!leida) return Fallo{leida.error()};
  const std::int64_t guardada = *leida;
  const std::int64_t ultima = static_cast<std::int64_t>(lista.size());
  if (guardada > ultima) {
    return Fallo{"la base es de una versión más nueva de Ardel Cuenzo (esquema " + std::to_string(guardada) +
           "); esta app conoce hasta el " + std::to_string(ultima)};
  }
  for (const Migracion& m : lista) {
    if (m.version <= guardada) continue;
    if (sqlite3_exec(conexion, "BEGIN DEFERRED", nullptr, nullptr, nullptr) != SQLITE_OK) {
      return Fallo{mensaje_base(conexion)};
    }
    if (auto e = ejecutar_script(conexion, m.ida); !e) {
      deshacer(conexion);
      return Fallo{"la migración " + std::to_string(m.version) + " (" + m.nombre + ") falló: " + e.error()};
    }
    sqlite3_stmt* st = nullptr;
    bool bien = sqlite3_prepare_v2(conexion, "INSERT INTO cuenzo_migraciones (version, nombre) VALUES (?1, ?2)",
                                   -1, &st, nullptr) == SQLITE_OK;
    if (bien) {
      sqlite3_bind_int64(st, 1, m.version);
      sqlite3_bind_text(st, 2, m.nombre.data(), static_cast<int>(m.nombre.size()), SQLITE_TRANSIENT);
      bien = sqlite3_step(st) == SQLITE_DONE;
    }
    std::string error = bien ? std::string() : mensaje_base(conexion);
    sqlite3_finalize(st);
    if (bien && sqlite3_exec(conexion, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      bien = false;
      error = mensaje_base(conexion);
    }
    if (!bien) {
      deshacer(conexion);
      return Fallo{error};
    }
  }
  return {};
}

}  // namespace cuenzo
