// The read statements kept prepared between calls: they follow the schema, stay under the
// interface's authorizer, are reset after every read, and the host's own SQL is not refused.
#include "sentencias_guardadas.h"

#include <gtest/gtest.h>

#include "filtro.h"
#include "lecturas.h"
#include "prueba_base.h"

namespace cuenzo {
namespace {

class Guardadas : public prueba::ConBase {
 protected:
  std::string leer(const std::string& sql, Json params = Json::array(), const LimitesSql& limites = {}) {
    auto r = consultar_filas(*base, sql, params, limites);
    if (auto* e = std::get_if<std::string>(&r)) return "ERROR: " + *e;
    return std::get<Json>(r).dump();
  }
  std::string lote(const std::string& sql) {
    auto r = ejecutar_lote(*base, Json::array({Json::array({sql})}));
    if (auto* e = std::get_if<std::string>(&r)) return "ERROR: " + *e;
    return "ok";
  }
};

TEST_F(Guardadas, SoloLecturasYUnaPorTexto) {
  const std::size_t antes = base->lecturas_guardadas.cuantas();
  EXPECT_EQ(leer("SELECT ?1 AS v", Json::array({1})), R"([{"v":1}])");
  EXPECT_EQ(leer("SELECT ?1 AS v", Json::array({"dos"})), R"([{"v":"dos"}])");
  EXPECT_EQ(leer("SELECT ?1 AS v"), "ERROR: la sentencia espera 1 parámetros y recibió 0");
  EXPECT_EQ(base->lecturas_guardadas.cuantas(), antes + 1);
  // A write sent as a read is refused every time and never kept; neither is a refused text.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(leer("INSERT INTO cuenzo_ajustes (clave, valor) VALUES ('x', '1')"), "ERROR: una lectura no puede escribir");
    EXPECT_EQ(leer("SELECT 1; SELECT 2"), "ERROR: solo se acepta una sentencia por texto");
  }
  EXPECT_EQ(leer("SELECT count(*) AS n FROM cuenzo_ajustes"), R"([{"n":0}])");
  EXPECT_EQ(base->lecturas_guardadas.cuantas(), antes + 2);
}

TEST_F(Guardadas, LasMasViejasSeSueltan) {
  for (std::size_t i = 0; i < SentenciasGuardadas::kCapacidad + 10; ++i) {
    EXPECT_EQ(leer("SELECT " + std::to_string(i) + " AS n"), "[{\"n\":" + std::to_string(i) + "}]");
  }
  EXPECT_EQ(base->lecturas_guardadas.cuantas(), SentenciasGuardadas::kCapacidad);
  EXPECT_EQ(leer("SELECT 0 AS n"), R"([{"n":0}])");
}

// A kept statement is prepared again after a schema change: new columns show, a dropped table is an
// error, a table made again reads again.
TEST_F(Guardadas, SiguenAlEsquema) {
  ASSERT_EQ(lote("CREATE TABLE cuenzo_t (a)"), "ok");
  ASSERT_EQ(lote("INSERT INTO cuenzo_t VALUES (1)"), "ok");
  const std::string sql = "SELECT * FROM cuenzo_t";
  EXPECT_EQ(leer(sql), R"([{"a":1}])");
  ASSERT_EQ(lote("ALTER TABLE cuenzo_t ADD COLUMN b DEFAULT 'n'"), "ok");
  EXPECT_EQ(leer(sql), R"([{"a":1,"b":"n"}])");
  ASSERT_EQ(lote("DROP TABLE cuenzo_t"), "ok");
  EXPECT_EQ(leer(sql), "ERROR: no such table: cuenzo_t");
  ASSERT_EQ(lote("CREATE TABLE cuenzo_t (z)"), "ok");
  ASSERT_EQ(lote("INSERT INTO cuenzo_t VALUES (2)"), "ok");
  EXPECT_EQ(leer(sql), R"([{"z":2}])");
}

// A kept statement prepared again after the schema changed under it (as a restore may do) is checked
// again by the interface's authorizer: a view that now calls a refused function is not read.
TEST_F(Guardadas, SeRevisanOtraVezAlPrepararse) {
  ASSERT_EQ(ejecutar_script(db, "CREATE VIEW cuenzo_v AS SELECT 1 AS x"), "");
  const std::string sql = "SELECT x FROM cuenzo_v";
  EXPECT_EQ(leer(sql), R"([{"x":1}])");
  ASSERT_EQ(ejecutar_script(db, "DROP VIEW cuenzo_v; CREATE VIEW cuenzo_v AS SELECT sqlcipher_export('nada') AS x"), "");
  EXPECT_EQ(leer(sql), "ERROR: not authorized to use function: sqlcipher_export");
  EXPECT_EQ(leer("SELECT x AS y FROM cuenzo_v"), "ERROR: not authorized to use function: sqlcipher_export");
  // The host's own SQL is under no rules once the read is over.
  EXPECT_EQ(ejecutar_script(db, "PRAGMA user_version = 7; DROP VIEW cuenzo_v"), "");
  EXPECT_EQ(prueba::escalar(db, "PRAGMA user_version"), "7");
}

// A read stopped half-way (here by the row limit) leaves its kept statement reset: it holds no
// read of the table, so the table can be dropped, and it reads again from the start.
TEST_F(Guardadas, UnaLecturaCortadaQuedaReiniciada) {
  ASSERT_EQ(lote("CREATE TABLE cuenzo_t (a)"), "ok");
  ASSERT_EQ(lote("INSERT INTO cuenzo_t VALUES (1), (2), (3)"), "ok");
  const std::string sql = "SELECT a FROM cuenzo_t ORDER BY a";
  EXPECT_EQ(leer(sql, Json::array(), LimitesSql{kTiempoLimiteSql, 2, kBytesLimite}),
            "ERROR: la respuesta pasa del límite de 2 filas; pida menos filas");
  EXPECT_EQ(leer(sql), R"([{"a":1},{"a":2},{"a":3}])");
  EXPECT_EQ(leer(sql, Json::array(), LimitesSql{kTiempoLimiteSql, 1, kBytesLimite}),
            "ERROR: la respuesta pasa del límite de 1 filas; pida menos filas");
  EXPECT_EQ(lote("DROP TABLE cuenzo_t"), "ok");
}

}  // namespace
}  // namespace cuenzo
