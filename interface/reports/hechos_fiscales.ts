// What the tax computations count, each in the period it happened: an issued invoice, credit note or
// expense counts on its own date, and its void counts again, with the opposite sign, on the date of the
// void's entry. A period once passed never changes from a later void. The amounts are the document's
// own: converted at the document's date, a document and its void net to exactly 0 in colones. A
// document voided in the month of its own date counts in neither row.

import { leer_filas } from "../ledger/datos";

/** A row counted by the tax computations: an act (signo 1) or its void (signo −1). */
interface Hecho {
  id: string;
  /** The act's own date: the date its amounts are converted at. */
  fecha: string;
  /** The date the row counts on: the act's date, or that of its void's entry. */
  cuenta_el: string;
  signo: 1 | -1;
  moneda: string;
  subtotal_c: number;
  impuesto_c: number;
  [columna: string]: unknown;
}

/** An invoice or credit note, or its void, counted in the month of `cuenta_el`. */
export interface HechoDocumento extends Hecho {
  tipo: "factura" | "nota_credito";
  /** The subtotals (after each line's discount) of the lines with a rate above 0, and of those at 0 %. */
  gravadas_c: number;
  exentas_c: number;
}

/** An expense, or its void, counted in the month of `cuenta_el`. */
export interface HechoGasto extends Hecho {
  iva_acreditable: number;
}

const CAMPOS_DOCUMENTO =
  "d.id AS id, d.tipo AS tipo, d.fecha AS fecha, d.moneda AS moneda, d.subtotal_c AS subtotal_c, d.impuesto_c AS impuesto_c, " +
  "(SELECT coalesce(sum(CASE WHEN l.tasa > 0 THEN l.subtotal_c ELSE 0 END), 0) FROM cuenzo_documento_lineas l " +
  "WHERE l.documento_id = d.id) AS gravadas_c, " +
  "(SELECT coalesce(sum(CASE WHEN l.tasa > 0 THEN 0 ELSE l.subtotal_c END), 0) FROM cuenzo_documento_lineas l " +
  "WHERE l.documento_id = d.id) AS exentas_c";

// A voided document whose void has no entry, or whose void falls in its own month, counts in neither row.
const VOID_EN_OTRO_MES = "substr(a.fecha, 1, 7) <> substr(d.fecha, 1, 7)";

/**
 * The rows of the invoices and credit notes dated from `desde` to `hasta` and of the voids dated in
 * them; the bounds are SQL expressions (placeholders for a read, literal days for the books audit).
 */
export function sql_documentos_fiscales(desde: string, hasta: string): string {
  return (
    `SELECT ${CAMPOS_DOCUMENTO}, d.fecha AS cuenta_el, 1 AS signo FROM cuenzo_documentos d ` +
    "LEFT JOIN cuenzo_asientos a ON a.id = d.asiento_anulacion_id " +
    `WHERE d.tipo IN ('factura', 'nota_credito') AND d.fecha >= ${desde} AND d.fecha <= ${hasta} ` +
    `AND (d.estado IN ('emitida', 'pagada') OR (d.estado = 'anulada' AND ${VOID_EN_OTRO_MES})) ` +
    "UNION ALL " +
    `SELECT ${CAMPOS_DOCUMENTO}, a.fecha AS cuenta_el, -1 AS signo FROM cuenzo_asientos a ` +
    "JOIN cuenzo_documentos d ON d.id = a.origen_id AND d.asiento_anulacion_id = a.id " +
    `WHERE a.origen IN ('factura_anulada', 'nota_credito_anulada') AND a.fecha >= ${desde} AND a.fecha <= ${hasta} ` +
    `AND d.tipo IN ('factura', 'nota_credito') AND d.estado = 'anulada' AND ${VOID_EN_OTRO_MES}`
  );
}

const ORDEN = " ORDER BY cuenta_el, fecha, id, signo DESC";

/** The invoices and credit notes of the days from `desde` to `hasta`, and the voids dated in them. */
export function documentos_fiscales(desde: string, hasta: string): Promise<HechoDocumento[]> {
  return leer_filas<HechoDocumento>(sql_documentos_fiscales("?", "?") + ORDEN, [desde, hasta, desde, hasta]);
}

const CAMPOS_GASTO =
  "g.id AS id, g.fecha AS fecha, g.moneda AS moneda, g.subtotal_c AS subtotal_c, g.impuesto_c AS impuesto_c, " +
  "g.iva_acreditable AS iva_acreditable";
const GASTO_VOID_EN_OTRO_MES = "substr(a.fecha, 1, 7) <> substr(g.fecha, 1, 7)";

/** Which expenses a computation reads: those whose IVA gives credit, or the deductible ones. */
export type GastosQueCuentan = "acreditables" | "deducibles";

/** The rows of the expenses that `cuales` names dated from `desde` to `hasta` and of the voids dated in them (bounds as SQL). */
export function sql_gastos_fiscales(desde: string, hasta: string, cuales: GastosQueCuentan): string {
  const condicion = cuales === "acreditables" ? "g.iva_acreditable = 1" : "g.deducible = 1";
  return (
    `SELECT ${CAMPOS_GASTO}, g.fecha AS cuenta_el, 1 AS signo FROM cuenzo_gastos g ` +
    "LEFT JOIN cuenzo_asientos a ON a.id = g.asiento_anulacion_id " +
    `WHERE ${condicion} AND g.fecha >= ${desde} AND g.fecha <= ${hasta} ` +
    `AND (g.estado <> 'anulado' OR ${GASTO_VOID_EN_OTRO_MES}) ` +
    "UNION ALL " +
    `SELECT ${CAMPOS_GASTO}, a.fecha AS cuenta_el, -1 AS signo FROM cuenzo_asientos a ` +
    "JOIN cuenzo_gastos g ON g.id = a.origen_id AND g.asiento_anulacion_id = a.id " +
    `WHERE a.origen = 'gasto_anulado' AND a.fecha >= ${desde} AND a.fecha <= ${hasta} AND ${condicion} ` +
    `AND g.estado = 'anulado' AND ${GASTO_VOID_EN_OTRO_MES}`
  );
}

/** The expenses of the days from `desde` to `hasta` that `cuales` names, paid or not, and the voids dated in them. */
export function gastos_fiscales(desde: string, hasta: string, cuales: GastosQueCuentan): Promise<HechoGasto[]> {
  return leer_filas<HechoGasto>(sql_gastos_fiscales("?", "?", cuales) + ORDEN, [desde, hasta, desde, hasta]);
}
