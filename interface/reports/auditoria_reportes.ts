// The checks of the books that concern the tax figures, run by `auditar_libros` beside those of the
// other sections: the monthly IVA, read from the documents and expenses (and their voids, each in the
// month it counts in), must equal what the ledger's IVA accounts carry from the entries of those same
// documents and expenses, month by month and currency by currency, a void's entry taken in the month its
// void counts in (mes_de_anulacion.ts: a void an earlier release dated before its document counts in the
// document's month); and a credit note never takes back more than the invoice it names or was applied to.
// Like every check of the audit, these spell out the rules they test on their own (see comprobacion.ts),
// but for which month a void counts in, a definition of the reports the audit shares.

import type { Comprobacion } from "../ledger/comprobacion";
import { NOTA_EN_PIE } from "../sales/tope_nota_credito";
import { sql_documentos_fiscales, sql_gastos_fiscales } from "./hechos_fiscales";
import { sql_dia_que_cuenta_la_anulacion } from "./mes_de_anulacion";

const SIEMPRE = ["'0000-01-01'", "'9999-12-31'"] as const;

/**
 * The months (per currency) where the report's figure, from rows of `informe` (`moneda`, `cuenta_el`,
 * `monto_c`), differs from the net of the posted lines of the account with the role from entries of the
 * origins, on the given side; the void entry of a row of `tabla` is taken on the day its void counts on.
 * Compared in each document's own currency, so no rate enters.
 */
function informe_contra_libro(
  informe: string,
  rol: string,
  origenes: string,
  lado: "debe" | "haber",
  tabla: "cuenzo_documentos" | "cuenzo_gastos",
): string {
  const neto = lado === "debe" ? "l.debe_c - l.haber_c" : "l.haber_c - l.debe_c";
  const dia = `coalesce(${sql_dia_que_cuenta_la_anulacion("a.fecha", "d.fecha")}, a.fecha)`;
  const libro =
    `SELECT a.moneda, substr(${dia}, 1, 7) AS mes, sum(${neto}) AS monto_c FROM cuenzo_asientos a ` +
    "JOIN cuenzo_asiento_lineas l ON l.asiento_id = a.id JOIN cuenzo_cuentas_contables c ON c.id = l.cuenta_id " +
    `LEFT JOIN ${tabla} d ON a.revierte_id IS NOT NULL AND d.id = a.origen_id AND d.asiento_anulacion_id = a.id ` +
    `WHERE c.rol = '${rol}' AND a.estado IN ('mayorizado', 'revertido') AND a.origen IN ${origenes} GROUP BY 1, 2`;
  const hechos = `SELECT moneda, substr(cuenta_el, 1, 7) AS mes, sum(monto_c) AS monto_c FROM (${informe}) GROUP BY 1, 2`;
  return (
    "SELECT k.moneda, k.mes, coalesce(i.monto_c, 0) AS informe_c, coalesce(b.monto_c, 0) AS libro_c " +
    `FROM (SELECT moneda, mes FROM (${hechos}) UNION SELECT moneda, mes FROM (${libro})) k ` +
    `LEFT JOIN (${hechos}) i ON i.moneda = k.moneda AND i.mes = k.mes ` +
    `LEFT JOIN (${libro}) b ON b.moneda = k.moneda AND b.mes = k.mes ` +
    "WHERE coalesce(i.monto_c, 0) <> coalesce(b.monto_c, 0)"
  );
}

// The IVA report's débito less its credit notes' tax, and its crédito, each row with its sign.
const DEBITO_MENOS_NOTAS =
  "SELECT moneda, cuenta_el, signo * CASE WHEN tipo = 'factura' THEN impuesto_c ELSE -impuesto_c END AS monto_c " +
  `FROM (${sql_documentos_fiscales(...SIEMPRE)})`;
const CREDITO =
  `SELECT moneda, cuenta_el, signo * impuesto_c AS monto_c FROM (${sql_gastos_fiscales(...SIEMPRE, "acreditables")})`;

/**
 * Each standing credit note with each invoice it takes from: the one it names and the one its issue
 * applied part of it to (the application that shares its entry), so a note re-pointed by a direct write
 * still counts against the invoice it was issued on.
 */
const NOTAS_POR_FACTURA =
  `SELECT n.id AS nota_id, n.referencia_id AS factura_id, n.total_c, n.impuesto_c FROM cuenzo_documentos n WHERE ${NOTA_EN_PIE} ` +
  "AND n.referencia_id IS NOT NULL UNION SELECT n.id, ap.documento_id, n.total_c, n.impuesto_c FROM cuenzo_documentos n " +
  "JOIN cuenzo_aplicaciones ap ON ap.origen = 'nota_credito' AND ap.origen_id = n.id AND ap.asiento_id = n.asiento_id " +
  `WHERE ${NOTA_EN_PIE}`;

/**
 * Per voided document (invoice, credit note, expense): the document, the day its void counts on, and
 * the date of each act on the document that the void must not come before: the receipts and credit
 * applications of an invoice and their voids, the credit notes that name it and their voids; a credit
 * note's applications; an expense's payments and their voids.
 */
const ACTOS_ANTES_DE_LA_ANULACION = (() => {
  const dia = (documento: string) => sql_dia_que_cuenta_la_anulacion("v.fecha", `${documento}.fecha`);
  const anulada = (documento: string, tabla: string) =>
    `FROM ${tabla} ${documento} JOIN cuenzo_asientos v ON v.id = ${documento}.asiento_anulacion_id ` +
    `AND ${documento}.estado = '${tabla === "cuenzo_gastos" ? "anulado" : "anulada"}'`;
  const factura = `SELECT d.tipo, d.numero, ${dia("d")} AS dia, x.fecha AS acto ${anulada("d", "cuenzo_documentos")} JOIN (`;
  return [
    `${factura}SELECT ap.documento_id AS id, ap.fecha FROM cuenzo_aplicaciones ap UNION ALL ` +
      "SELECT ap.documento_id, r.fecha FROM cuenzo_aplicaciones ap JOIN cuenzo_cobros c ON ap.origen = 'cobro' AND c.id = ap.origen_id " +
      "JOIN cuenzo_asientos r ON r.id = c.asiento_anulacion_id UNION ALL " +
      "SELECT ap.documento_id, r.fecha FROM cuenzo_aplicaciones ap JOIN cuenzo_documentos n ON ap.origen = 'nota_credito' " +
      "AND n.id = ap.origen_id JOIN cuenzo_asientos r ON r.id = n.asiento_anulacion_id UNION ALL " +
      "SELECT n.referencia_id, n.fecha FROM cuenzo_documentos n WHERE n.tipo = 'nota_credito' AND n.estado <> 'borrador' UNION ALL " +
      "SELECT n.referencia_id, r.fecha FROM cuenzo_documentos n JOIN cuenzo_asientos r ON r.id = n.asiento_anulacion_id " +
      "WHERE n.tipo = 'nota_credito') x ON x.id = d.id WHERE d.tipo = 'factura'",
    `SELECT d.tipo, d.numero, ${dia("d")}, ap.fecha ${anulada("d", "cuenzo_documentos")} ` +
      "JOIN cuenzo_aplicaciones ap ON ap.origen = 'nota_credito' AND ap.origen_id = d.id WHERE d.tipo = 'nota_credito'",
    `SELECT 'gasto', g.descripcion, ${dia("g")}, p.fecha ${anulada("g", "cuenzo_gastos")} JOIN cuenzo_pagos p ON p.gasto_id = g.id`,
    `SELECT 'gasto', g.descripcion, ${dia("g")}, r.fecha ${anulada("g", "cuenzo_gastos")} JOIN cuenzo_pagos p ON p.gasto_id = g.id ` +
      "JOIN cuenzo_asientos r ON r.id = p.asiento_anulacion_id",
  ].join(" UNION ALL ");
})();

export const COMPROBACIONES_REPORTES: readonly Comprobacion[] = [
  {
    regla:
      "a void of an invoice, credit note or expense counts on or after every receipt, payment, credit application and " +
      "credit note that acted on it, and their voids (a void an earlier release dated before its document counts on the " +
      "document's date, as the tax reports count it)",
    sql: `SELECT tipo, numero, dia, acto FROM (${ACTOS_ANTES_DE_LA_ANULACION}) WHERE dia < acto`,
  },
  {
    regla:
      "each month's IVA débito less its credit notes' tax equals the net credit of the IVA débito account " +
      "from the entries of invoices, credit notes and their voids (a void an earlier release dated before its document " +
      "counts in the document's month)",
    sql: informe_contra_libro(
      DEBITO_MENOS_NOTAS,
      "iva_debito",
      "('factura', 'nota_credito', 'factura_anulada', 'nota_credito_anulada')",
      "haber",
      "cuenzo_documentos",
    ),
  },
  {
    regla:
      "each month's IVA crédito equals the net debit of the IVA crédito account from the entries of expenses and their voids " +
      "(a void an earlier release dated before its expense counts in the expense's month)",
    sql: informe_contra_libro(CREDITO, "iva_credito", "('gasto', 'gasto_anulado')", "debe", "cuenzo_gastos"),
  },
  {
    regla:
      "the standing credit notes take back at most the total and the tax of each invoice they name or were applied to at " +
      "issue, and a note's issue applies only to the invoice it names",
    sql:
      "SELECT f.numero, sum(x.total_c) AS notas_c, f.total_c, sum(x.impuesto_c) AS impuesto_notas_c, f.impuesto_c " +
      `FROM (${NOTAS_POR_FACTURA}) x JOIN cuenzo_documentos f ON f.id = x.factura_id ` +
      "GROUP BY f.id HAVING sum(x.total_c) > f.total_c OR sum(x.impuesto_c) > f.impuesto_c " +
      "UNION ALL SELECT n.numero, NULL, NULL, NULL, NULL FROM cuenzo_documentos n JOIN cuenzo_aplicaciones ap " +
      "ON ap.origen = 'nota_credito' AND ap.origen_id = n.id AND ap.asiento_id = n.asiento_id " +
      `WHERE ${NOTA_EN_PIE} AND ap.documento_id IS NOT n.referencia_id`,
  },
];
