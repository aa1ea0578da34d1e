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
  static const std::vector<Migracion> lista = {
      {"inicial", script("0001_inicial.sql"), script("0001_inicial_vuelta.sql"), 1},
      {"informes", script("0002_informes.sql"), script("0002_informes_vuelta.sql"), 2},
      {"busquedas", script("0003_busquedas.sql"), script("0003_busquedas_vuelta.sql"), 3},
      {"lineas", script("0004_lineas.sql"), script("0004_lineas_vuelta.sql"), 4},
      {"asientos_por_numero", script("0005_asientos_por_numero.sql"), script("0005_asientos_por_numero_vuelta.sql"), 5},
      {"lineas_origen", script("0006_lineas_origen.sql"), script("0006_lineas_origen_vuelta.sql"), 6},
      {"vencidas_e_iva", script("0007_vencidas_e_iva.sql"), script("0007_vencidas_e_iva_vuelta.sql"), 7},
      {"lineas_numero", script("0008_lineas_numero.sql"), script("0008_lineas_numero_vuelta.sql"), 8},
      {"notas_referencia", script("0009_notas_referencia.sql"), script("0009_notas_referencia_vuelta.sql"), 9},
      {"rentabilidad", script("0010_rentabilidad.sql"), script("0010_rentabilidad_vuelta.sql"), 10},
  };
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
