// What the tax computations count, each in the period it happened: an issued invoice, credit note or
// expense counts on its own date, and its void counts again, with the opposite sign, in the month the
// void counts in (mes_de_anulacion.ts: the month of the void's entry, or the document's own when an
// earlier release dated the void before it). A period once passed never changes from a later void. The
// amounts are the document's own: converted at the document's date, a document and its void net to
// exactly 0 in colones. A document voided in the month of its own date counts in neither row.
//
// The computations read these rows summed in the store, per month, kind, sign and currency: colones
// need no conversion, so their rows add up whole; rows of another currency are converted each by itself
// (each rounded on its own), so they are grouped also by their date and their amounts, and a group is
// `filas` equal rows, converted once and counted `filas` times: the same figure, to the cent, as row by
// row, without each row carried to the page.

import { leer_filas } from "../ledger/datos";
import { sql_anulacion_en_otro_mes, sql_dia_que_cuenta_la_anulacion } from "./mes_de_anulacion";

// Each row counted by the tax computations (the reads below) is an act (signo 1) or its void (signo −1),
// with `fecha`, the act's own date (the date its amounts are converted at), and `cuenta_el`, the date
// the row counts on (the act's date, or that of its void's entry); a document's `gravadas_c` and
// `exentas_c` are the subtotals (after each line's discount) of its lines with a rate above 0 and at 0 %.
const CAMPOS_DOCUMENTO =
  "d.id AS id, d.tipo AS tipo, d.fecha AS fecha, d.moneda AS moneda, d.subtotal_c AS subtotal_c, d.impuesto_c AS impuesto_c, " +
  "(SELECT coalesce(sum(CASE WHEN l.tasa > 0 THEN l.subtotal_c ELSE 0 END), 0) FROM cuenzo_documento_lineas l " +
  "WHERE l.documento_id = d.id) AS gravadas_c, " +
  "(SELECT coalesce(sum(CASE WHEN l.tasa > 0 THEN 0 ELSE l.subtotal_c END), 0) FROM cuenzo_documento_lineas l " +
  "WHERE l.documento_id = d.id) AS exentas_c";

// A voided document whose void has no entry, or whose void counts in its own month, counts in neither row.
const VOID_EN_OTRO_MES = sql_anulacion_en_otro_mes("a.fecha", "d.fecha");

/** The two kinds of rows of the invoices and credit notes dated from `desde` to `hasta` (the acts, from
 * the index of the documents the tax computations count, which holds what they take of each) and of
 * the voids dated in them. */
function ramas_documentos(desde: string, hasta: string): [string, string] {
  return [
    `SELECT ${CAMPOS_DOCUMENTO}, d.fecha AS cuenta_el, 1 AS signo FROM cuenzo_documentos d INDEXED BY cuenzo_documentos_fiscales ` +
      "LEFT JOIN cuenzo_asientos a ON a.id = d.asiento_anulacion_id " +
      `WHERE d.tipo IN ('factura', 'nota_credito') AND d.fecha >= ${desde} AND d.fecha <= ${hasta} ` +
      `AND (d.estado IN ('emitida', 'pagada') OR (d.estado = 'anulada' AND ${VOID_EN_OTRO_MES}))`,
    `SELECT ${CAMPOS_DOCUMENTO}, ${sql_dia_que_cuenta_la_anulacion("a.fecha", "d.fecha")} AS cuenta_el, -1 AS signo FROM cuenzo_asientos a ` +
      "JOIN cuenzo_documentos d ON d.id = a.origen_id AND d.asiento_anulacion_id = a.id " +
      `WHERE a.origen IN ('factura_anulada', 'nota_credito_anulada') AND a.fecha >= ${desde} AND a.fecha <= ${hasta} ` +
      `AND d.tipo IN ('factura', 'nota_credito') AND d.estado = 'anulada' AND ${VOID_EN_OTRO_MES}`,
  ];
}

/**
 * The rows of the invoices and credit notes dated from `desde` to `hasta` and of the voids dated in
 * them; the bounds are SQL expressions (placeholders for a read, literal days for the books audit).
 */
export function sql_documentos_fiscales(desde: string, hasta: string): string {
  return ramas_documentos(desde, hasta).join(" UNION ALL ");
}

/** Rows of a kind, sign and currency that count in one month, added up: in colones every such row; in
 * another currency, the equal rows of one date (each amount is then `filas` times the row's). */
interface SumaHechos {
  /** YYYY-MM of the date the rows count on. */
  mes: string;
  /** 1 for acts, −1 for their voids. */
  signo: 1 | -1;
  moneda: string;
  /** The date the amounts are converted at: the rows' own date (in colones, the latest of the group's,
   * which no conversion uses). */
  fecha: string;
  filas: number;
  subtotal_c: number;
  impuesto_c: number;
  [columna: string]: unknown;
}

export interface SumaDocumentos extends SumaHechos {
  tipo: "factura" | "nota_credito";
  gravadas_c: number;
  exentas_c: number;
}

export interface SumaGastos extends SumaHechos {
  iva_acreditable: number;
}

/** The grouped read of the rows of each of `ramas`: `claves` are grouped in every currency, `montos` are
 * summed, and outside colones also grouped by, with the date. Each kind of rows is grouped by itself,
 * its colones apart from its other currencies, each over its own plain columns (the engine then sorts
 * short keys, rather than every row by a key with a condition on each column); the groups are then put
 * in one order. */
function sql_sumas(ramas: readonly string[], claves: readonly string[], montos: readonly string[]): string {
  const columnas =
    `SELECT substr(cuenta_el, 1, 7) AS mes, ${claves.join(", ")}, moneda, max(fecha) AS fecha, count(*) AS filas, ` +
    montos.map((m) => `sum(${m}) AS ${m}`).join(", ");
  const grupo = ["substr(cuenta_el, 1, 7)", ...claves].join(", ");
  const grupos = ramas.flatMap((filas) => [
    `${columnas} FROM (${filas}) WHERE moneda = 'CRC' GROUP BY ${grupo}`,
    `${columnas} FROM (${filas}) WHERE moneda <> 'CRC' GROUP BY ${grupo}, moneda, fecha, ${montos.join(", ")}`,
  ]);
  return (
    `SELECT * FROM (${grupos.join(" UNION ALL ")}) ` +
    `ORDER BY mes, CASE WHEN moneda = 'CRC' THEN NULL ELSE fecha END, ${claves.join(", ")}, moneda`
  );
}

/** The invoices and credit notes of the days from `desde` to `hasta`, and the voids dated in them, summed. */
export function documentos_fiscales(desde: string, hasta: string): Promise<SumaDocumentos[]> {
  return leer_filas<SumaDocumentos>(
    sql_sumas(ramas_documentos("?1", "?2"), ["tipo", "signo"], ["subtotal_c", "impuesto_c", "gravadas_c", "exentas_c"]),
    [desde, hasta],
  );
}

const CAMPOS_GASTO =
  "g.id AS id, g.fecha AS fecha, g.moneda AS moneda, g.subtotal_c AS subtotal_c, g.impuesto_c AS impuesto_c, " +
  "g.iva_acreditable AS iva_acreditable";
const GASTO_VOID_EN_OTRO_MES = sql_anulacion_en_otro_mes("a.fecha", "g.fecha");

/** Which expenses a computation reads: those whose IVA gives credit, or the deductible ones. */
export type GastosQueCuentan = "acreditables" | "deducibles";

/** The two kinds of rows of the expenses that `cuales` names dated from `desde` to `hasta` (those whose
 * IVA gives credit from their own index, which holds what the IVA takes of each) and of the voids dated
 * in them (bounds as SQL). */
function ramas_gastos(desde: string, hasta: string, cuales: GastosQueCuentan): [string, string] {
  const condicion = cuales === "acreditables" ? "g.iva_acreditable = 1" : "g.deducible = 1";
  const indice = cuales === "acreditables" ? " INDEXED BY cuenzo_gastos_acreditables" : "";
  return [
    `SELECT ${CAMPOS_GASTO}, g.fecha AS cuenta_el, 1 AS signo FROM cuenzo_gastos g${indice} ` +
      "LEFT JOIN cuenzo_asientos a ON a.id = g.asiento_anulacion_id " +
      `WHERE ${condicion} AND g.fecha >= ${desde} AND g.fecha <= ${hasta} ` +
      `AND (g.estado <> 'anulado' OR ${GASTO_VOID_EN_OTRO_MES})`,
    `SELECT ${CAMPOS_GASTO}, ${sql_dia_que_cuenta_la_anulacion("a.fecha", "g.fecha")} AS cuenta_el, -1 AS signo FROM cuenzo_asientos a ` +
      "JOIN cuenzo_gastos g ON g.id = a.origen_id AND g.asiento_anulacion_id = a.id " +
      `WHERE a.origen = 'gasto_anulado' AND a.fecha >= ${desde} AND a.fecha <= ${hasta} AND ${condicion} ` +
      `AND g.estado = 'anulado' AND ${GASTO_VOID_EN_OTRO_MES}`,
  ];
}

/** The rows of the expenses that `cuales` names dated from `desde` to `hasta` and of the voids dated in them (bounds as SQL). */
export function sql_gastos_fiscales(desde: string, hasta: string, cuales: GastosQueCuentan): string {
  return ramas_gastos(desde, hasta, cuales).join(" UNION ALL ");
}

/** The expenses of the days from `desde` to `hasta` that `cuales` names, paid or not, and the voids
 * dated in them, summed. */
export function gastos_fiscales(desde: string, hasta: string, cuales: GastosQueCuentan): Promise<SumaGastos[]> {
  return leer_filas<SumaGastos>(
    sql_sumas(ramas_gastos("?1", "?2", cuales), ["signo", "iva_acreditable"], ["subtotal_c", "impuesto_c"]),
    [desde, hasta],
  );
}
