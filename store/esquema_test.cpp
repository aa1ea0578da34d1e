// The schema census, the triggers and the migration runner, on a real encrypted database.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "base.h"
#include "lecturas.h"
#include "migraciones.h"
#include "prueba_base.h"

namespace cuenzo {
namespace {

using prueba::escalar;
using prueba::filas;

class Esquema : public prueba::ConBase {
 protected:
  std::string correr(const std::string& sql) { return ejecutar_script(db, sql).error(); }
  // A table of statements, each run against the state left by those before it, with the error it gives.
  struct Paso {
    std::string sql, error;
  };
  void correr_pasos(const std::vector<Paso>& pasos) {
    for (std::size_t i = 0; i < pasos.size(); ++i) {
      EXPECT_EQ(correr(pasos[i].sql), pasos[i].error) << "paso " << i + 1 << ": " << pasos[i].sql;
    }
  }
};

// What the schema must keep for the reads and the rules (that the books hold exactly what the migrations
// define is `TodoComoLoDefinenLasMigraciones`).
TEST_F(Esquema, Censo) {
  EXPECT_EQ(filas(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid"),
            "cuenzo_asientos_fecha\ncuenzo_asientos_origen\ncuenzo_documentos_cliente\n"
            "cuenzo_documentos_fecha\ncuenzo_documento_lineas_doc\ncuenzo_aplicaciones_doc\n"
            "cuenzo_aplicaciones_origen\ncuenzo_gastos_estado\n"
            "cuenzo_movimientos_cuenta\ncuenzo_movimientos_origen\ncuenzo_adjuntos_entidad\n"
            "cuenzo_asientos_moneda_fecha\ncuenzo_asiento_lineas_asiento\ncuenzo_movimientos_abiertos\n"
            "cuenzo_documentos_por_cobrar\ncuenzo_gastos_por_pagar\ncuenzo_lineas_banco_movimiento\n"
            "cuenzo_lineas_banco_cuenta\ncuenzo_asientos_borradores\n"
            "cuenzo_gastos_categoria\ncuenzo_documentos_vencidas\n"
            "cuenzo_gastos_acreditables\ncuenzo_asiento_lineas_cuenta\ncuenzo_documentos_referencia\n"
            "cuenzo_pagos_gasto\ncuenzo_documentos_lista\ncuenzo_documentos_lista_estado\ncuenzo_cobros_lista\n"
            "cuenzo_gastos_lista\ncuenzo_gastos_lista_estado\ncuenzo_gastos_lista_categoria\n"
            "cuenzo_documentos_abiertas_lista\ncuenzo_gastos_pendientes_lista\n"
            "cuenzo_asientos_moneda_numero\ncuenzo_movimientos_orden\n"
            "cuenzo_movimientos_cuenta_orden\ncuenzo_lineas_banco_estado_orden\ncuenzo_lineas_banco_orden\n"
            "cuenzo_tipos_cambio_orden\ncuenzo_registros_fiscales_orden\n"
            // Made again by migration 12, with the customer and the project of each row.
            "cuenzo_documentos_fiscales\ncuenzo_gastos_fecha\n"
            "cuenzo_clientes_lista\ncuenzo_proveedores_lista\ncuenzo_productos_lista");
  // The covering indexes of the reads, with their columns in order.
  EXPECT_EQ(filas(db, "SELECT m.name, group_concat(i.name, ',') FROM sqlite_master m, pragma_index_info(m.name) i "
                      "WHERE m.name IN ('cuenzo_asientos_moneda_fecha', 'cuenzo_asientos_borradores', "
                      "'cuenzo_asiento_lineas_asiento', 'cuenzo_asiento_lineas_cuenta', 'cuenzo_documentos_fiscales', "
                      "'cuenzo_gastos_acreditables', 'cuenzo_gastos_fecha') GROUP BY m.name ORDER BY m.name"),
            "cuenzo_asiento_lineas_asiento|asiento_id,cuenta_id,debe_c,haber_c\n"
            "cuenzo_asiento_lineas_cuenta|cuenta_id,asiento_moneda,asiento_fecha,asiento_numero,orden,asiento_id,debe_c,"
            "haber_c,asiento_origen,asiento_descripcion\n"
            "cuenzo_asientos_borradores|id\n"
            "cuenzo_asientos_moneda_fecha|moneda,fecha,estado,id\n"
            "cuenzo_documentos_fiscales|fecha,tipo,estado,moneda,subtotal_c,impuesto_c,asiento_anulacion_id,id,cliente_id,"
            "proyecto_id\n"
            "cuenzo_gastos_acreditables|fecha,estado,moneda,subtotal_c,impuesto_c,asiento_anulacion_id,id,iva_acreditable\n"
            "cuenzo_gastos_fecha|fecha,estado,moneda,subtotal_c,cliente_id,proyecto_id,asiento_anulacion_id");
  // The partial indexes hold only what can still be matched, the drafts, the issued invoices, the open
  // invoices and pending expenses the receivables and payables list, and the rows the IVA counts.
  EXPECT_EQ(filas(db, "SELECT name FROM sqlite_master m WHERE type = 'index' AND sql LIKE '% WHERE %' ORDER BY name"),
            "cuenzo_asientos_borradores\ncuenzo_documentos_abiertas_lista\ncuenzo_documentos_fiscales\n"
            "cuenzo_documentos_por_cobrar\ncuenzo_documentos_referencia\ncuenzo_documentos_vencidas\n"
            "cuenzo_gastos_acreditables\ncuenzo_gastos_pendientes_lista\ncuenzo_gastos_por_pagar\n"
            "cuenzo_lineas_banco_movimiento\ncuenzo_movimientos_abiertos");
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM sqlite_master m, pragma_index_list(m.name) i "
                        "WHERE m.type = 'table' AND i.origin = 'c' AND i.[unique] = 1"),
            "0");
  EXPECT_EQ(filas(db, "SELECT name || ':' || tbl_name FROM sqlite_master WHERE type = 'trigger' ORDER BY rowid"),
            "cuenzo_asiento_cuadrado:cuenzo_asientos\ncuenzo_asiento_inmutable:cuenzo_asientos\n"
            "cuenzo_asiento_no_se_borra:cuenzo_asientos\ncuenzo_lineas_alta_inmutable:cuenzo_asiento_lineas\n"
            "cuenzo_lineas_baja_inmutable:cuenzo_asiento_lineas\n"
            "cuenzo_documento_no_se_borra:cuenzo_documentos\n"
            "cuenzo_doc_lineas_alta:cuenzo_documento_lineas\ncuenzo_doc_lineas_cambio:cuenzo_documento_lineas\n"
            "cuenzo_doc_lineas_baja:cuenzo_documento_lineas\n"
            // Made again by migrations 4, 6 and 8, after the lines were given their entries' copies.
            "cuenzo_lineas_cambio_inmutable:cuenzo_asiento_lineas\n"
            "cuenzo_lineas_copia_alta:cuenzo_asiento_lineas\ncuenzo_lineas_copia_completa:cuenzo_asiento_lineas\n"
            "cuenzo_lineas_copia_cambio:cuenzo_asiento_lineas\ncuenzo_asiento_copia_lineas:cuenzo_asientos\n"
            // Made again by migration 9, with an issued credit note's reference among what it keeps.
            "cuenzo_documento_inmutable:cuenzo_documentos");
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM sqlite_master WHERE type = 'view'"), "0");
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'cuenzo_%' AND name NOT LIKE 'sqlite_%'"),
            "0");

  // A few columns whose exact form matters to the interface.
  EXPECT_EQ(filas(db, "SELECT name, type, [notnull], dflt_value FROM pragma_table_info('cuenzo_asiento_lineas')"),
            "id|TEXT|0|NULL\nasiento_id|TEXT|1|NULL\norden|INTEGER|1|0\ncuenta_id|TEXT|1|NULL\n"
            "debe_c|INTEGER|1|0\nhaber_c|INTEGER|1|0\ndetalle|TEXT|0|NULL\nasiento_moneda|TEXT|0|NULL\n"
            "asiento_fecha|TEXT|0|NULL\nasiento_origen|TEXT|0|NULL\nasiento_numero|INTEGER|0|NULL\n"
            "asiento_descripcion|TEXT|0|NULL");
  EXPECT_EQ(filas(db, "SELECT \"table\", on_delete FROM pragma_foreign_key_list('cuenzo_asiento_lineas') ORDER BY id"),
            "cuenzo_cuentas_contables|NO ACTION\ncuenzo_asientos|CASCADE");
  EXPECT_EQ(escalar(db, "SELECT dflt_value FROM pragma_table_info('cuenzo_registros_fiscales') WHERE name = 'moneda'"),
            "'CRC'");
}

// The whole schema and every row of a database, as text to compare: each object's CREATE text (types,
// CHECKs, defaults, keys and trigger bodies are in it), each table's columns and foreign keys as the
// engine reads them, and every row in rowid order with the time stamps that a default fills masked.
std::string censo(sqlite3* c) {
  std::string r = filas(c, "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name <> 'cuenzo_migraciones' "
                           "ORDER BY type, name") + "\n";
  const auto tablas = consultar_lista(c, "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                         "name NOT LIKE 'sqlite_%' AND name <> 'cuenzo_migraciones' ORDER BY name");
  for (const std::string& t : tablas.valor()) {
    r += t + " columnas:" + filas(c, "SELECT cid, name, type, \"notnull\", quote(dflt_value), pk, hidden "
                                     "FROM pragma_table_xinfo('" + t + "')") + "\n";
    r += t + " claves:" + filas(c, "SELECT * FROM pragma_foreign_key_list('" + t + "')") + "\n";
    std::string columnas;
    const auto nombres = consultar_lista(c, "SELECT CASE WHEN dflt_value LIKE '%strftime%' THEN "
                                            "'(\"' || name || '\" GLOB ''[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T*Z'')' "
                                            "ELSE 'quote(\"' || name || '\")' END FROM pragma_table_info('" + t + "')");
    for (const std::string& n : nombres.valor()) columnas += (columnas.empty() ? "" : ", ") + n;
    r += t + " filas:" + filas(c, "SELECT " + columnas + " FROM \"" + t + "\" ORDER BY rowid") + "\n";
  }
  return r;
}

// What the built-in migrations define, built apart from the store's runner: every statement of each
// migration's script run one by one, in order, on an empty database with foreign keys on.
std::string censo_de_las_migraciones() {
  sqlite3* m = nullptr;
  sqlite3_open_v2(":memory:", &m, SQLITE_OPEN_READWRITE, nullptr);
  EXPECT_EQ(ejecutar_script(m, "PRAGMA foreign_keys = ON").error(), "");
  for (const Migracion& migracion : migraciones_incorporadas()) {
    const char* resto = migracion.ida.c_str();
    while (*resto != '\0') {
      sqlite3_stmt* st = nullptr;
      const char* siguiente = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(m, resto, -1, &st, &siguiente), SQLITE_OK) << mensaje_base(m);
      if (st != nullptr) {
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_sql(st) << ": " << mensaje_base(m);
        sqlite3_finalize(st);
      }
      if (siguiente == nullptr || siguiente == resto) break;
      resto = siguiente;
    }
  }
  const std::string r = censo(m);
  sqlite3_close_v2(m);
  return r;
}

// The live database that the store opened is, object for object and row for row, what the
// migrations define, whatever their newest version; and it records each of them once.
TEST_F(Esquema, TodoComoLoDefinenLasMigraciones) {
  const std::string esperado = censo_de_las_migraciones();
  EXPECT_NE(esperado.find("cuenzo_cuentas_contables filas:"), std::string::npos);
  EXPECT_EQ(censo(db), esperado);
  EXPECT_EQ(filas(db, "SELECT version, nombre FROM cuenzo_migraciones ORDER BY version"), prueba::migraciones_de_la_version());
  EXPECT_EQ(filas(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('cuenzo_migraciones')"),
            "version|INTEGER|0|NULL|1\nnombre|TEXT|1|NULL|0\naplicada|TEXT|1|strftime('%Y-%m-%dT%H:%M:%fZ','now')|0");
}

// The census sees what a damaged schema or seed loses: each change below makes it differ.
TEST_F(Esquema, ElCensoVeLoQueSePierde) {
  const std::string esperado = censo_de_las_migraciones();
  ASSERT_EQ(censo(db), esperado);
  const auto texto = [&](const char* nombre) {
    return escalar(db, std::string("SELECT sql FROM sqlite_master WHERE name = '") + nombre + "'");
  };
  const auto quitar = [](std::string sql, const std::string& parte) {
    const auto i = sql.find(parte);
    EXPECT_NE(i, std::string::npos) << parte;
    return i == std::string::npos ? sql : sql.erase(i, parte.size());
  };
  struct Caso {
    std::string nombre, sql;  // a statement, or the new CREATE text of `objeto`
    std::string objeto;
  };
  const std::vector<Caso> casos = {
      {"un CHECK perdido", quitar(texto("cuenzo_asiento_lineas"), " CHECK (debe_c >= 0)"), "cuenzo_asiento_lineas"},
      {"un valor por defecto cambiado", quitar(texto("cuenzo_contadores"), " DEFAULT 5"), "cuenzo_contadores"},
      {"un tipo cambiado", quitar(texto("cuenzo_movimientos"), " INTEGER"), "cuenzo_movimientos"},
      {"una cuenta sembrada renombrada", "UPDATE cuenzo_cuentas_contables SET nombre = 'Caja' WHERE codigo = '1.1.01'", ""},
      {"una categoría sembrada de menos", "DELETE FROM cuenzo_categorias WHERE id = 'cat-seguros'", ""},
      {"un contador movido", "UPDATE cuenzo_contadores SET siguiente = 2 WHERE clave = 'factura'", ""},
      {"un disparador de menos", "DROP TRIGGER cuenzo_doc_lineas_baja", ""},
      {"un índice de más", "CREATE INDEX cuenzo_de_mas ON cuenzo_gastos (total_c)", ""},
      {"una fila de más", "INSERT INTO cuenzo_ajustes (clave, valor) VALUES ('x', '1')", ""},
  };
  for (const Caso& c : casos) {
    prueba::CarpetaTemporal otra;
    auto r = abrir_base(otra.ruta / "cuenzo.db", prueba::kClave);
    ASSERT_TRUE(r.ok());
    sqlite3* d = r.valor()->conexion;
    if (c.objeto.empty()) {
      ASSERT_EQ(ejecutar_script(d, c.sql).error(), "") << c.nombre;
    } else {
      sqlite3_db_config(d, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
      ASSERT_EQ(ejecutar_script(d, "PRAGMA writable_schema = ON").error(), "");
      sqlite3_stmt* st = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(d, "UPDATE sqlite_master SET sql = ?1 WHERE name = ?2", -1, &st, nullptr), SQLITE_OK);
      sqlite3_bind_text(st, 1, c.sql.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, c.objeto.c_str(), -1, SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
      sqlite3_finalize(st);
      ASSERT_EQ(ejecutar_script(d, "PRAGMA writable_schema = RESET").error(), "");
    }
    EXPECT_NE(censo(d), esperado) << c.nombre;
  }
}

TEST_F(Esquema, Semillas) {
  EXPECT_EQ(filas(db, "SELECT version, nombre FROM cuenzo_migraciones"),
            prueba::migraciones_de_la_version());
  EXPECT_EQ(escalar(db, "SELECT aplicada GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:"
                        "[0-9][0-9].[0-9][0-9][0-9]Z' FROM cuenzo_migraciones"),
            "1");
  EXPECT_EQ(filas(db, "SELECT clave, quote(prefijo), siguiente, ancho FROM cuenzo_contadores ORDER BY rowid"),
            "factura|'FAC-'|1|5\nnota_credito|'NC-'|1|5\ncotizacion|'COT-'|1|5\nasiento|''|1|6");
  EXPECT_EQ(filas(db, "SELECT count(*), sum(sistema), count(rol), sum(activa) FROM cuenzo_cuentas_contables"),
            "62|5|17|62");
  EXPECT_EQ(filas(db, "SELECT substr(codigo, 1, 1), count(*) FROM cuenzo_cuentas_contables GROUP BY 1"),
            "1|14\n2|13\n3|5\n4|9\n5|21");
  // Every account but the five classes has the parent its code names; ids are "cc-" + code.
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM cuenzo_cuentas_contables WHERE id <> 'cc-' || codigo OR "
                        "padre_id IS NOT (CASE length(codigo) WHEN 1 THEN NULL WHEN 3 THEN 'cc-' || substr(codigo, 1, 1) "
                        "ELSE 'cc-' || substr(codigo, 1, 3) END)"),
            "0");
  EXPECT_EQ(filas(db, "SELECT codigo, nombre, tipo, quote(subtipo), quote(rol) FROM cuenzo_cuentas_contables "
                      "WHERE codigo IN ('1.1.07', '2.1.08', '3.4', '5.1', '5.4.02') ORDER BY rowid"),
            "1.1.07|IVA soportado (crédito fiscal)|activo|'tax'|'iva_credito'\n"
            "2.1.08|Tarjetas de crédito por pagar|pasivo|'credit_card'|'tarjetas'\n"
            "3.4|Resultado del período|patrimonio|NULL|'resultado_periodo'\n"
            "5.1|Costo de ventas|gasto|'cogs'|NULL\n"
            "5.4.02|Gastos varios|gasto|NULL|'gastos_varios'");
  EXPECT_EQ(filas(db, "SELECT group_concat(rol, ',') FROM (SELECT rol FROM cuenzo_cuentas_contables "
                      "WHERE rol IS NOT NULL ORDER BY rol)"),
            "anticipos,bancos,capital,cxc,cxp,devoluciones,efectivo,gastos_varios,ingresos_financieros,"
            "iva_credito,iva_debito,otros_ingresos,resultado_periodo,resultados_acumulados,tarjetas,"
            "ventas_bienes,ventas_servicios");
  EXPECT_EQ(filas(db, "SELECT id, nombre, tasa, codigo, typeof(codigo), por_defecto FROM cuenzo_impuestos ORDER BY rowid"),
            "imp-13|IVA general 13 %|13.0|08|text|1\nimp-4|IVA reducido 4 %|4.0|04|text|0\n"
            "imp-2|IVA reducido 2 %|2.0|03|text|0\nimp-1|IVA reducido 1 %|1.0|02|text|0\n"
            "imp-0|Exento|0.0|01|text|0");
  EXPECT_EQ(filas(db, "SELECT id, tipo, cuenta_contable_id, sistema FROM cuenzo_categorias ORDER BY rowid"),
            "cat-ventas|ingreso|cc-4.1.02|1\ncat-intereses|ingreso|cc-4.2.01|0\n"
            "cat-otros-ingresos|ingreso|cc-4.2.03|1\ncat-salarios|egreso|cc-5.2.01|0\n"
            "cat-cargas|egreso|cc-5.2.02|0\ncat-alquiler|egreso|cc-5.2.03|0\n"
            "cat-servicios|egreso|cc-5.2.04|0\ncat-honorarios|egreso|cc-5.2.05|0\n"
            "cat-publicidad|egreso|cc-5.2.06|0\ncat-suministros|egreso|cc-5.2.08|0\n"
            "cat-mantenimiento|egreso|cc-5.2.09|0\ncat-seguros|egreso|cc-5.2.10|0\n"
            "cat-comisiones|egreso|cc-5.3.01|0\ncat-impuestos|egreso|cc-5.4.01|0\n"
            "cat-costo|egreso|cc-5.1.01|0\ncat-otros-gastos|egreso|cc-5.4.02|1");
  EXPECT_EQ(escalar(db, "SELECT nombre FROM cuenzo_categorias WHERE id = 'cat-servicios'"), "Servicios públicos");
  // Every other table starts empty.
  EXPECT_EQ(escalar(db, "SELECT (SELECT count(*) FROM cuenzo_ajustes) + (SELECT count(*) FROM cuenzo_asientos) + "
                        "(SELECT count(*) FROM cuenzo_documentos) + (SELECT count(*) FROM cuenzo_movimientos) + "
                        "(SELECT count(*) FROM cuenzo_presupuestos) + (SELECT count(*) FROM cuenzo_adjuntos)"),
            "0");
}

// The ledger's triggers: one table of statements, each against the state left by those before it.
TEST_F(Esquema, DisparadoresDeAsientos) {
  const auto asiento = [](const std::string& id, int numero) {
    return "INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen) VALUES ('" + id +
           "', " + std::to_string(numero) + ", '2024-05-01', 'x', 'borrador', 'manual')";
  };
  const auto linea = [](const std::string& id, const std::string& asiento, const char* cuenta, int debe, int haber) {
    return "INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c, haber_c) VALUES ('" + id + "', '" +
           asiento + "', '" + cuenta + "', " + std::to_string(debe) + ", " + std::to_string(haber) + ")";
  };
  const std::string postear = "UPDATE cuenzo_asientos SET estado = 'mayorizado' WHERE id = ";
  const std::vector<Paso> pasos = {
      {asiento("a", 1), ""},
      {linea("a1", "a", "cc-1.1.01", 10000, 0), ""},
      {linea("a2", "a", "cc-3.1", 0, 9999), ""},
      {postear + "'a'", "asiento_descuadrado"},
      {asiento("b", 2), ""},
      {linea("b1", "b", "cc-1.1.01", 0, 0), ""},
      {postear + "'b'", "asiento_descuadrado"},  // one line of 0
      {linea("b2", "b", "cc-3.1", 0, 0), ""},
      {postear + "'b'", "asiento_descuadrado"},  // two lines, debits 0
      {"UPDATE cuenzo_asiento_lineas SET haber_c = 10000 WHERE id = 'a2'", ""},
      {postear + "'a'", ""},
      {"UPDATE cuenzo_asientos SET descripcion = 'otra' WHERE id = 'a'", "asiento_mayorizado"},
      {"DELETE FROM cuenzo_asientos WHERE id = 'a'", "asiento_mayorizado"},
      {linea("a3", "a", "cc-1.1.01", 1, 0), "asiento_mayorizado"},
      {"UPDATE cuenzo_asiento_lineas SET detalle = 'x' WHERE id = 'a1'", "asiento_mayorizado"},
      {"DELETE FROM cuenzo_asiento_lineas WHERE id = 'a1'", "asiento_mayorizado"},
      {linea("z1", "no-existe", "cc-1.1.01", 1, 0), "FOREIGN KEY constraint failed"},
      {linea("a4", "b", "cc-1.1.01", 5, 5), "CHECK constraint failed: NOT (debe_c > 0 AND haber_c > 0)"},
      // A posted entry keeps its currency (its lines, which carry it, are frozen), reversed or not.
      {"UPDATE cuenzo_asientos SET estado = 'revertido', moneda = 'USD' WHERE id = 'a'", "asiento_mayorizado"},
      {"UPDATE cuenzo_asientos SET estado = 'revertido' WHERE id = 'a'", ""},
      {"UPDATE cuenzo_asientos SET estado = 'mayorizado' WHERE id = 'a'", "asiento_mayorizado"},
      {"DELETE FROM cuenzo_asientos WHERE id = 'b'", ""},  // a draft goes with its lines
  };
  correr_pasos(pasos);
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM cuenzo_asiento_lineas WHERE asiento_id = 'b'"), "0");
  EXPECT_EQ(filas(db, "SELECT estado, descripcion FROM cuenzo_asientos"), "revertido|x");
}

// Each line carries its entry's currency and date: written by the engine, filled in when a writer
// leaves them out, refused when they differ, moved with a draft's date or currency.
TEST_F(Esquema, LineasConLaMonedaYFechaDeSuAsiento) {
  const std::string lineas = "SELECT id, asiento_moneda, asiento_fecha FROM cuenzo_asiento_lineas ORDER BY id";
  ASSERT_EQ(correr("INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen, moneda) VALUES "
                   "('a', 1, '2024-05-01', 'x', 'borrador', 'manual', 'CRC'), "
                   "('n', 2, '2024-05-03', 'x', 'borrador', 'manual', NULL)"),
            "");
  const std::vector<Paso> pasos = {
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c, asiento_moneda, asiento_fecha) "
       "VALUES ('a1', 'a', 0, 'cc-1.1.01', 5, 'CRC', '2024-05-01')", ""},
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, haber_c) VALUES ('a2', 'a', 1, 'cc-3.1', 5)",
       ""},
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c, asiento_moneda, asiento_fecha) "
       "VALUES ('x1', 'a', 'cc-1.1.01', 1, 'USD', '2024-05-01')", "linea_distinta_del_asiento"},
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c, asiento_moneda, asiento_fecha) "
       "VALUES ('x2', 'a', 'cc-1.1.01', 1, 'CRC', '2024-05-02')", "linea_distinta_del_asiento"},
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c) VALUES ('n1', 'n', 'cc-1.1.01', 1)", ""},
      {"UPDATE cuenzo_asiento_lineas SET asiento_fecha = '2024-01-01' WHERE id = 'a1'", "linea_distinta_del_asiento"},
      {"UPDATE cuenzo_asiento_lineas SET asiento_moneda = NULL WHERE id = 'a1'", "linea_distinta_del_asiento"},
      {"UPDATE cuenzo_asiento_lineas SET debe_c = 6 WHERE id = 'a1'", ""},
      {"UPDATE cuenzo_asientos SET fecha = '2024-06-30', moneda = 'USD' WHERE id = 'a'", ""},
      {"UPDATE cuenzo_asiento_lineas SET haber_c = 6 WHERE id = 'a2'", ""},
      {"UPDATE cuenzo_asientos SET estado = 'mayorizado' WHERE id = 'a'", ""},
      {"UPDATE cuenzo_asientos SET moneda = 'CRC' WHERE id = 'a'", "asiento_mayorizado"},
      {"UPDATE cuenzo_asientos SET fecha = '2024-07-01' WHERE id = 'a'", "asiento_mayorizado"},
  };
  correr_pasos(pasos);
  EXPECT_EQ(filas(db, lineas), "a1|USD|2024-06-30\na2|USD|2024-06-30\nn1|NULL|2024-05-03");
}

// Each line carries its entry's origin alike: written with the line or filled in, refused when it
// differs, moved with a draft's new origin, frozen once the entry is posted.
TEST_F(Esquema, LineasConElOrigenDeSuAsiento) {
  const std::string lineas = "SELECT id, asiento_origen FROM cuenzo_asiento_lineas ORDER BY id";
  ASSERT_EQ(correr("INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen, moneda) VALUES "
                   "('a', 1, '2024-05-01', 'x', 'borrador', 'cobro', 'CRC')"),
            "");
  const std::vector<Paso> pasos = {
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c, asiento_moneda, asiento_fecha, "
       "asiento_origen) VALUES ('a1', 'a', 0, 'cc-1.1.01', 5, 'CRC', '2024-05-01', 'cobro')", ""},
      // Written with its currency and date but no origin, or with nothing: both filled in.
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, haber_c, asiento_moneda, asiento_fecha) "
       "VALUES ('a2', 'a', 1, 'cc-3.1', 3, 'CRC', '2024-05-01')", ""},
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, haber_c) VALUES ('a3', 'a', 2, 'cc-3.1', 2)",
       ""},
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c, asiento_moneda, asiento_fecha, asiento_origen) "
       "VALUES ('x1', 'a', 'cc-1.1.01', 1, 'CRC', '2024-05-01', 'gasto')", "linea_distinta_del_asiento"},
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c, asiento_origen) "
       "VALUES ('x2', 'a', 'cc-1.1.01', 1, 'manual')", "linea_distinta_del_asiento"},
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c, asiento_moneda, asiento_fecha, asiento_origen) "
       "VALUES ('x3', 'a', 'cc-1.1.01', 1, 'USD', '2024-05-01', 'cobro')", "linea_distinta_del_asiento"},
      {"UPDATE cuenzo_asiento_lineas SET asiento_origen = 'gasto' WHERE id = 'a1'", "linea_distinta_del_asiento"},
      {"UPDATE cuenzo_asiento_lineas SET asiento_origen = NULL WHERE id = 'a1'", "linea_distinta_del_asiento"},
      {"UPDATE cuenzo_asientos SET origen = 'factura' WHERE id = 'a'", ""},
      {"UPDATE cuenzo_asientos SET estado = 'mayorizado' WHERE id = 'a'", ""},
      {"UPDATE cuenzo_asientos SET origen = 'manual' WHERE id = 'a'", "asiento_mayorizado"},
  };
  correr_pasos(pasos);
  EXPECT_EQ(filas(db, lineas), "a1|factura\na2|factura\na3|factura");
}

// And its entry's number and description: written with the line or filled in, refused when they
// differ, moved with a draft's new description, frozen once the entry is posted.
TEST_F(Esquema, LineasConElNumeroYLaDescripcionDeSuAsiento) {
  const std::string lineas = "SELECT id, asiento_numero, asiento_descripcion FROM cuenzo_asiento_lineas ORDER BY id";
  ASSERT_EQ(correr("INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen, moneda) VALUES "
                   "('a', 7, '2024-05-01', 'Venta', 'borrador', 'manual', 'CRC')"),
            "");
  const std::vector<Paso> pasos = {
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c, asiento_moneda, asiento_fecha, "
       "asiento_origen, asiento_numero, asiento_descripcion) "
       "VALUES ('a1', 'a', 0, 'cc-1.1.01', 5, 'CRC', '2024-05-01', 'manual', 7, 'Venta')", ""},
      // Written with the older copies only, or with nothing: filled in.
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, haber_c, asiento_moneda, asiento_fecha, "
       "asiento_origen) VALUES ('a2', 'a', 1, 'cc-3.1', 3, 'CRC', '2024-05-01', 'manual')", ""},
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, haber_c) VALUES ('a3', 'a', 2, 'cc-3.1', 2)",
       ""},
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c, asiento_numero) "
       "VALUES ('x1', 'a', 'cc-1.1.01', 1, 8)", "linea_distinta_del_asiento"},
      {"INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c, asiento_descripcion) "
       "VALUES ('x2', 'a', 'cc-1.1.01', 1, 'venta')", "linea_distinta_del_asiento"},
      {"UPDATE cuenzo_asiento_lineas SET asiento_numero = 8 WHERE id = 'a1'", "linea_distinta_del_asiento"},
      {"UPDATE cuenzo_asiento_lineas SET asiento_descripcion = NULL WHERE id = 'a1'", "linea_distinta_del_asiento"},
      {"UPDATE cuenzo_asientos SET descripcion = 'Venta de mayo' WHERE id = 'a'", ""},
      {"UPDATE cuenzo_asientos SET estado = 'mayorizado' WHERE id = 'a'", ""},
      {"UPDATE cuenzo_asientos SET descripcion = 'Otra' WHERE id = 'a'", "asiento_mayorizado"},
  };
  correr_pasos(pasos);
  EXPECT_EQ(filas(db, lineas), "a1|7|Venta de mayo\na2|7|Venta de mayo\na3|7|Venta de mayo");
}

TEST_F(Esquema, DisparadoresDeDocumentos) {
  ASSERT_EQ(correr("INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c1', 'Ana'), ('c2', 'Luis');"
                   "INSERT INTO cuenzo_documentos (id, tipo, cliente_id, fecha, moneda, estado, total_c) VALUES "
                   "('f', 'factura', 'c1', '2024-05-01', 'CRC', 'borrador', 1000),"
                   "('n', 'nota_credito', 'c1', '2024-05-01', 'CRC', 'borrador', 100),"
                   "('q', 'cotizacion', 'c1', '2024-05-01', 'CRC', 'borrador', 100);"
                   "INSERT INTO cuenzo_documentos (id, tipo, cliente_id, fecha, moneda, estado, total_c, referencia_id) VALUES "
                   "('n2', 'nota_credito', 'c1', '2024-05-01', 'CRC', 'borrador', 100, 'f');"
                   "INSERT INTO cuenzo_documento_lineas (id, documento_id, descripcion, cantidad, precio_c, subtotal_c, "
                   "total_c) VALUES ('fl', 'f', 'x', 1, 1000, 1000, 1000), ('ql', 'q', 'x', 1, 100, 100, 100)"),
            "");
  const std::vector<Paso> pasos = {
      {"UPDATE cuenzo_documentos SET estado = 'emitida', numero = 'FAC-00001' WHERE id = 'f'", ""},
      {"UPDATE cuenzo_documentos SET total_c = 1 WHERE id = 'f'", "documento_emitido"},
      {"UPDATE cuenzo_documentos SET cliente_id = 'c2' WHERE id = 'f'", "documento_emitido"},
      {"UPDATE cuenzo_documentos SET fecha = '2024-05-02' WHERE id = 'f'", "documento_emitido"},
      {"UPDATE cuenzo_documentos SET estado = 'pagada', aplicado_c = 1000, recordatorio = '2024-06-01' WHERE id = 'f'", ""},
      {"UPDATE cuenzo_documento_lineas SET descripcion = 'y' WHERE id = 'fl'", "documento_emitido"},
      {"DELETE FROM cuenzo_documentos WHERE id = 'f'", "documento_emitido"},
      {"UPDATE cuenzo_documentos SET estado = 'emitida' WHERE id = 'n'", ""},
      {"UPDATE cuenzo_documentos SET numero = 'NC-00001' WHERE id = 'n'", "documento_emitido"},
      // An issued credit note keeps the invoice it names, and a note issued without one keeps none.
      {"UPDATE cuenzo_documentos SET referencia_id = 'f' WHERE id = 'n'", "documento_emitido"},
      {"UPDATE cuenzo_documentos SET referencia_id = NULL WHERE id = 'n'", ""},
      {"UPDATE cuenzo_documentos SET referencia_id = NULL WHERE id = 'n2'", ""},
      {"UPDATE cuenzo_documentos SET referencia_id = 'f' WHERE id = 'n2'", ""},
      {"UPDATE cuenzo_documentos SET estado = 'emitida', numero = 'NC-00002' WHERE id = 'n2'", ""},
      {"UPDATE cuenzo_documentos SET referencia_id = NULL WHERE id = 'n2'", "documento_emitido"},
      {"UPDATE cuenzo_documentos SET referencia_id = 'n' WHERE id = 'n2'", "documento_emitido"},
      {"UPDATE cuenzo_documentos SET estado = 'anulada' WHERE id = 'n2'", ""},
      {"UPDATE cuenzo_documentos SET referencia_id = NULL WHERE id = 'n2'", "documento_emitido"},
      {"INSERT INTO cuenzo_documentos (id, tipo, numero, cliente_id, fecha, moneda, estado) VALUES "
       "('f2', 'factura', 'FAC-00001', 'c1', '2024-05-01', 'CRC', 'emitida')",
       "UNIQUE constraint failed: cuenzo_documentos.tipo, cuenzo_documentos.numero"},
      {"UPDATE cuenzo_documentos SET estado = 'facturada' WHERE id = 'q'", ""},
      {"UPDATE cuenzo_documentos SET notas = 'libre' WHERE id = 'q'", ""},
      {"DELETE FROM cuenzo_documento_lineas WHERE id = 'ql'", "documento_emitido"},
      {"DELETE FROM cuenzo_documentos WHERE id = 'q'", "documento_emitido"},
  };
  correr_pasos(pasos);
}

// Every form of REPLACE removes the conflicting row, and that removal fires the DELETE triggers:
// a posted entry, a posted line and an issued invoice are refused with their trigger's code through
// the interface's batch, and nothing of the books changes.
TEST_F(Esquema, ReemplazoNoReescribeLoMayorizadoNiLoEmitido) {
  EXPECT_EQ(escalar(db, "PRAGMA recursive_triggers"), "1");
  ASSERT_EQ(correr("INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen) VALUES "
                   "('a', 1, '2024-05-01', 'x', 'borrador', 'manual'), ('b', 2, '2024-05-01', 'x', 'borrador', 'manual');"
                   "INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c, haber_c) VALUES "
                   "('a1', 'a', 'cc-1.1.01', 500, 0), ('a2', 'a', 'cc-3.1', 0, 500), ('b1', 'b', 'cc-1.1.01', 7, 0);"
                   "UPDATE cuenzo_asientos SET estado = 'mayorizado' WHERE id = 'a';"
                   "INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c1', 'Ana');"
                   "INSERT INTO cuenzo_documentos (id, tipo, cliente_id, fecha, moneda, estado, total_c) VALUES "
                   "('f', 'factura', 'c1', '2024-05-01', 'CRC', 'borrador', 1000),"
                   "('g', 'factura', 'c1', '2024-05-01', 'CRC', 'borrador', 5);"
                   "INSERT INTO cuenzo_documento_lineas (id, documento_id, descripcion, cantidad, precio_c, subtotal_c, "
                   "total_c) VALUES ('fl', 'f', 'x', 1, 1000, 1000, 1000), ('gl', 'g', 'x', 1, 5, 5, 5);"
                   "UPDATE cuenzo_documentos SET estado = 'emitida', numero = 'FAC-00001' WHERE id = 'f';"),
            "");
  const auto libros = [&] {
    return filas(db, "SELECT * FROM cuenzo_asientos ORDER BY id") + "\n" +
           filas(db, "SELECT * FROM cuenzo_asiento_lineas ORDER BY id") + "\n" +
           filas(db, "SELECT * FROM cuenzo_documentos ORDER BY id") + "\n" +
           filas(db, "SELECT * FROM cuenzo_documento_lineas ORDER BY id");
  };
  const std::string antes = libros();
  const std::string entrada = "cuenzo_asientos (id, numero, fecha, descripcion, estado, origen) VALUES ";
  const std::string linea = "cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c) VALUES ";
  const std::string factura = "cuenzo_documentos (id, tipo, numero, cliente_id, fecha, moneda, estado, total_c) VALUES ";
  const std::string linea_doc =
      "cuenzo_documento_lineas (id, documento_id, descripcion, cantidad, precio_c, subtotal_c, total_c) VALUES ";
  struct Caso {
    std::string sql, codigo;
  };
  const std::vector<Caso> casos = {
      // The posted entry, by its id and by its number.
      {"REPLACE INTO " + entrada + "('a', 1, '2024-05-01', 'x', 'borrador', 'manual')", "asiento_mayorizado"},
      {"INSERT OR REPLACE INTO " + entrada + "('z', 1, '2024-05-01', 'x', 'borrador', 'manual')", "asiento_mayorizado"},
      {"UPDATE OR REPLACE cuenzo_asientos SET numero = 1 WHERE id = 'b'", "asiento_mayorizado"},
      {"UPDATE OR REPLACE cuenzo_asientos SET id = 'a' WHERE id = 'b'", "asiento_mayorizado"},
      // A posted line moved into a draft.
      {"REPLACE INTO " + linea + "('a1', 'b', 'cc-1.1.01', 1)", "asiento_mayorizado"},
      {"INSERT OR REPLACE INTO " + linea + "('a2', 'b', 'cc-1.1.01', 1)", "asiento_mayorizado"},
      {"UPDATE OR REPLACE cuenzo_asiento_lineas SET id = 'a1' WHERE id = 'b1'", "asiento_mayorizado"},
      // The issued invoice, by its id and by its number; its line.
      {"REPLACE INTO " + factura + "('f', 'factura', NULL, 'c1', '2024-05-01', 'CRC', 'emitida', 1)", "documento_emitido"},
      {"INSERT OR REPLACE INTO " + factura + "('h', 'factura', 'FAC-00001', 'c1', '2024-05-01', 'CRC', 'borrador', 1)",
       "documento_emitido"},
      {"UPDATE OR REPLACE cuenzo_documentos SET numero = 'FAC-00001' WHERE id = 'g'", "documento_emitido"},
      {"REPLACE INTO " + linea_doc + "('fl', 'g', 'x', 1, 1, 1, 1)", "documento_emitido"},
      {"UPDATE OR REPLACE cuenzo_documento_lineas SET id = 'fl' WHERE id = 'gl'", "documento_emitido"},
  };
  for (const Caso& c : casos) {
    auto r = ejecutar_lote(*base, Json::array({Json::array({c.sql})}));
    ASSERT_FALSE(r.ok()) << c.sql;
    EXPECT_EQ(r.error(), "sentencia 1: " + c.codigo) << c.sql;
    EXPECT_EQ(libros(), antes) << c.sql;
  }

  // Drafts still take a REPLACE, and the settings' upsert still updates in place.
  EXPECT_EQ(correr("REPLACE INTO " + linea + "('b1', 'b', 'cc-1.1.01', 9)"), "");
  EXPECT_EQ(escalar(db, "SELECT debe_c FROM cuenzo_asiento_lineas WHERE id = 'b1'"), "9");
  const std::string ajuste =
      "INSERT INTO cuenzo_ajustes (clave, valor) VALUES (?1, ?2) ON CONFLICT(clave) DO UPDATE SET valor = excluded.valor";
  for (const char* valor : {"\"CRC\"", "\"USD\""}) {
    auto r = ejecutar_lote(*base, Json::array({Json::array({ajuste, Json::array({"moneda", valor})})}));
    ASSERT_TRUE(r.ok()) << r.error();
  }
  EXPECT_EQ(filas(db, "SELECT clave, valor FROM cuenzo_ajustes"), "moneda|\"USD\"");
}

TEST_F(Esquema, LasMigracionesNoSeRepiten) {
  const std::string antes = filas(db, "SELECT * FROM cuenzo_migraciones");
  EXPECT_EQ(aplicar_migraciones(db).error(), "");
  EXPECT_EQ(filas(db, "SELECT * FROM cuenzo_migraciones"), antes);
}

TEST(Migraciones, ListaMalFormada) {
  prueba::CarpetaTemporal c;
  sqlite3* db = prueba::conexion_con_clave(c.ruta / "x.db");
  EXPECT_EQ(aplicar_migraciones(db, {{"inicial", "SELECT 1", "SELECT 1", 2}}).error(),
            "la migración «inicial» no tiene el número que le toca (1)");
  EXPECT_EQ(aplicar_migraciones(db, {{"inicial", "SELECT 1", " \n\t", 1}}).error(), "la migración 1 no tiene ida y vuelta");
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM sqlite_master"), "0") << "nothing touched the database";
  sqlite3_close_v2(db);
}

// Version 4 shipped in two forms, the later one with the index of entries by number: a database of
// either opens at the newest version with the schema of a new one.
TEST(Migraciones, LasDosFormasDeLaVersion4) {
  const auto& todas = migraciones_incorporadas();
  const std::string esquema = "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name";
  prueba::CarpetaTemporal c;
  sqlite3* nueva = prueba::conexion_con_clave(c.ruta / "nueva.db");
  ASSERT_EQ(ejecutar_script(nueva, "PRAGMA foreign_keys = ON").error(), "");
  ASSERT_EQ(aplicar_migraciones(nueva).error(), "");
  for (const bool primera : {true, false}) {
    SCOPED_TRACE(primera ? "primera forma" : "forma posterior");
    const auto ruta = c.ruta / (primera ? "primera.db" : "posterior.db");
    sqlite3* vieja = prueba::conexion_con_clave(ruta);
    ASSERT_EQ(ejecutar_script(vieja, "PRAGMA foreign_keys = ON").error(), "");
    ASSERT_EQ(aplicar_migraciones(vieja, {todas.begin(), todas.begin() + 4}).error(), "");
    // The first form of migration 4 made everything the later one makes but this index.
    if (primera) {
      ASSERT_EQ(ejecutar_script(vieja, "DROP INDEX cuenzo_asientos_id_numero").error(), "");
    }
    ASSERT_EQ(aplicar_migraciones(vieja).error(), "");
    EXPECT_EQ(escalar(vieja, "SELECT max(version) FROM cuenzo_migraciones"), prueba::version_actual());
    EXPECT_EQ(filas(vieja, esquema), filas(nueva, esquema));
    sqlite3_close_v2(vieja);
  }
  sqlite3_close_v2(nueva);
}

// A database of schema version 1, 2, 3 or 5 opens at the newest version with its rows (the lines given
// their entry's currency and date), and with the same schema as a new one.
TEST(Migraciones, DeLasVersionesAnteriores) {
  for (std::size_t desde : {1u, 2u, 3u, 5u}) {
    SCOPED_TRACE("desde la versión " + std::to_string(desde));
    prueba::CarpetaTemporal c;
    sqlite3* vieja = prueba::conexion_con_clave(c.ruta / "vieja.db");
    ASSERT_EQ(ejecutar_script(vieja, "PRAGMA foreign_keys = ON").error(), "");
    const auto& todas = migraciones_incorporadas();
    ASSERT_EQ(aplicar_migraciones(vieja, {todas.begin(), todas.begin() + static_cast<std::ptrdiff_t>(desde)}).error(), "");
    ASSERT_EQ(ejecutar_script(vieja, "INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen, moneda) "
                                     "VALUES ('a', 1, '2024-05-01', 'x', 'borrador', 'manual', 'CRC');"
                                     "INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c, haber_c) "
                                     "VALUES ('l1', 'a', 0, 'cc-1.1.01', 5, 0), ('l2', 'a', 1, 'cc-3.1', 0, 5);"
                                     "UPDATE cuenzo_asientos SET estado = 'mayorizado' WHERE id = 'a';").error(),
              "");
    ASSERT_EQ(aplicar_migraciones(vieja).error(), "");
    EXPECT_EQ(filas(vieja, "SELECT version, nombre FROM cuenzo_migraciones ORDER BY version"),
              prueba::migraciones_de_la_version());
    EXPECT_EQ(filas(vieja, "SELECT id, cuenta_id, debe_c, haber_c, asiento_moneda, asiento_fecha "
                           "FROM cuenzo_asiento_lineas ORDER BY id"),
              "l1|cc-1.1.01|5|0|CRC|2024-05-01\nl2|cc-3.1|0|5|CRC|2024-05-01");
    EXPECT_EQ(filas(vieja, "SELECT id, asiento_origen FROM cuenzo_asiento_lineas ORDER BY id"), "l1|manual\nl2|manual");
    // The posted lines stay frozen.
    EXPECT_EQ(ejecutar_script(vieja, "UPDATE cuenzo_asiento_lineas SET detalle = 'x' WHERE id = 'l1'").error(), "asiento_mayorizado");
    sqlite3* nueva = prueba::conexion_con_clave(c.ruta / "nueva.db");
    ASSERT_EQ(ejecutar_script(nueva, "PRAGMA foreign_keys = ON").error(), "");
    ASSERT_EQ(aplicar_migraciones(nueva).error(), "");
    const std::string esquema = "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name";
    EXPECT_EQ(filas(vieja, esquema), filas(nueva, esquema));
    sqlite3_close_v2(nueva);
    sqlite3_close_v2(vieja);
  }
}

// The plans of the reads that must not grow with the history.
TEST(Migraciones, PlanesDeLasLecturas) {
  prueba::CarpetaTemporal c;
  sqlite3* nueva = prueba::conexion_con_clave(c.ruta / "nueva.db");
  ASSERT_EQ(ejecutar_script(nueva, "PRAGMA foreign_keys = ON").error(), "");
  ASSERT_EQ(aplicar_migraciones(nueva).error(), "");
  // The sums of the reports: for each account in id order (no sort for the grouping), the range of
  // its lines of a currency and period in the index by account, which holds all the read uses; the
  // drafts once, from their own index. No line's entry is looked up.
  const std::string borradores =
      "l.asiento_id NOT IN (SELECT id FROM cuenzo_asientos INDEXED BY cuenzo_asientos_borradores "
      "WHERE estado = 'borrador' AND id IS NOT NULL)";
  const std::string sumas = filas(nueva, "EXPLAIN QUERY PLAN SELECT c.id, sum(l.debe_c), sum(l.haber_c) "
      "FROM cuenzo_cuentas_contables c INDEXED BY sqlite_autoindex_cuenzo_cuentas_contables_1 "
      "CROSS JOIN cuenzo_asiento_lineas l INDEXED BY cuenzo_asiento_lineas_cuenta ON l.cuenta_id = c.id "
      "AND l.asiento_moneda = 'CRC' AND l.asiento_fecha >= '' AND l.asiento_fecha <= '2026-12-31' WHERE " +
      borradores + " GROUP BY c.id");
  EXPECT_NE(sumas.find("SEARCH l USING COVERING INDEX cuenzo_asiento_lineas_cuenta (cuenta_id=? AND asiento_moneda=? "
                       "AND asiento_fecha>? AND asiento_fecha<?)"),
            std::string::npos) << sumas;
  EXPECT_NE(sumas.find("USING COVERING INDEX cuenzo_asientos_borradores"), std::string::npos) << sumas;
  EXPECT_EQ(sumas.find("TEMP B-TREE"), std::string::npos) << sumas;
  EXPECT_EQ(sumas.find("SEARCH cuenzo_asientos USING INDEX sqlite_autoindex"), std::string::npos) << sumas;
  // An account's general ledger: its lines of the currency in the ledger's order (date, entry number,
  // order) with each entry's number and description, from the index alone and with no sort; no entry is
  // read but the drafts.
  const std::string mayor = filas(nueva, "EXPLAIN QUERY PLAN SELECT l.asiento_fecha, l.asiento_numero, l.orden, "
      "l.asiento_descripcion, l.debe_c, l.haber_c FROM cuenzo_asiento_lineas l INDEXED BY cuenzo_asiento_lineas_cuenta "
      "WHERE l.cuenta_id = 'cc-1.1.02' AND l.asiento_moneda = 'CRC' "
      "AND (l.asiento_fecha, l.asiento_numero, l.orden) > ('2026-01-01', 4, 1) "
      "AND " + borradores + " ORDER BY l.asiento_fecha, l.asiento_numero, l.orden LIMIT 100");
  EXPECT_NE(mayor.find("SEARCH l USING COVERING INDEX cuenzo_asiento_lineas_cuenta (cuenta_id=? AND asiento_moneda=? "
                       "AND (asiento_fecha,asiento_numero,orden)>(?,?,?))"),
            std::string::npos) << mayor;
  EXPECT_EQ(mayor.find("TEMP B-TREE"), std::string::npos) << mayor;
  EXPECT_EQ(mayor.find("SEARCH cuenzo_asientos USING INDEX sqlite_autoindex"), std::string::npos) << mayor;
  // The statement matching: each branch looks up by account or currency and amount.
  const std::vector<std::pair<std::string, std::string>> busquedas = {
      {"SELECT m.id FROM cuenzo_movimientos m WHERE m.cuenta_banco_id = 'b' AND m.fecha >= '2026-01-01' "
       "AND m.fecha <= '2026-03-01' AND m.conciliado = 0 AND m.anulado IS NULL AND m.tipo = 'egreso' AND m.monto_c = 5",
       "SEARCH m USING INDEX cuenzo_movimientos_abiertos (cuenta_banco_id=? AND tipo=? AND monto_c=? AND fecha>? AND fecha<?)"},
      {"SELECT d.id FROM cuenzo_documentos d WHERE d.tipo = 'factura' AND d.estado = 'emitida' AND d.moneda = 'CRC' "
       "AND d.total_c - d.aplicado_c = 5",
       "SEARCH d USING INDEX cuenzo_documentos_por_cobrar (moneda=? AND <expr>=?)"},
      {"SELECT g.id FROM cuenzo_gastos g WHERE g.estado = 'pendiente' AND g.moneda = 'CRC' AND g.total_c - g.pagado_c = 5",
       "SEARCH g USING INDEX cuenzo_gastos_por_pagar (moneda=? AND <expr>=?)"},
      // The unusual-expense alert: a category's recent expenses from the index alone.
      {"SELECT (SELECT sum(o.total_c) FROM cuenzo_gastos o WHERE o.categoria_id = 'x' AND o.moneda = 'CRC' "
       "AND o.rowid <> 1 AND o.estado <> 'anulado' AND o.fecha >= '2026-01-01')",
       "SEARCH o USING COVERING INDEX cuenzo_gastos_categoria (categoria_id=? AND moneda=? AND fecha>?)"},
      // Named, as the program names it: the account's lines by state would also fit two columns.
      {"SELECT 1 FROM cuenzo_lineas_banco l INDEXED BY cuenzo_lineas_banco_movimiento "
       "WHERE l.cuenta_banco_id = 'b' AND l.movimiento_id = 'm' "
       "AND l.estado = 'conciliada'",
       "SEARCH l USING INDEX cuenzo_lineas_banco_movimiento (movimiento_id=? AND estado=?)"},
  };
  for (const auto& [sql, esperado] : busquedas) {
    const std::string plan_busqueda = filas(nueva, "EXPLAIN QUERY PLAN " + sql);
    EXPECT_NE(plan_busqueda.find(esperado), std::string::npos) << sql << "\n" << plan_busqueda;
  }
  sqlite3_close_v2(nueva);
}

// A migration that fails halfway leaves none of its tables or rows, and no migration row.
TEST(Migraciones, FalloAMitadNoDejaNada) {
  prueba::CarpetaTemporal c;
  sqlite3* db = prueba::conexion_con_clave(c.ruta / "x.db");
  ASSERT_EQ(ejecutar_script(db, "PRAGMA foreign_keys = ON; CREATE TABLE cuenzo_clientes (x)").error(), "");
  EXPECT_EQ(aplicar_migraciones(db).error(), "la migración 1 (inicial) falló: table cuenzo_clientes already exists");
  EXPECT_EQ(filas(db, "SELECT name FROM sqlite_master ORDER BY name"), "cuenzo_clientes\ncuenzo_migraciones");
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM cuenzo_migraciones"), "0");
  sqlite3_close_v2(db);

  // A newer schema is refused and left untouched.
  sqlite3* otra = prueba::conexion_con_clave(c.ruta / "y.db");
  ASSERT_EQ(aplicar_migraciones(otra).error(), "");
  ASSERT_EQ(ejecutar_script(otra, "INSERT INTO cuenzo_migraciones (version, nombre) VALUES (99, 'futura')").error(), "");
  EXPECT_EQ(aplicar_migraciones(otra).error(), "la base es de una versión más nueva de Ardel Cuenzo (esquema 99); esta app conoce hasta el " +
                                           std::to_string(version_conocida()));
  sqlite3_close_v2(otra);
}

}  // namespace
}  // namespace cuenzo
