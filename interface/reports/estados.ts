// The financial statements, computed on request from the posted ledger and never stored. Each is one or
// a few grouped reads: the database adds the lines, the page only sorts them into statements. "Posted"
// means an entry in `mayorizado` or `revertido`: a reversed entry stays in the books and its mirror
// entry cancels it, so both count. Every statement is for one currency and never converts.

import { LISTA_SUBTIPOS_CAJA } from "../accounts/subtipos_caja";
import { leer_filas } from "../ledger/datos";
import { LINEA_MAYORIZADA, LINEAS_DE_BORRADORES, LINEAS_POR_CUENTA } from "../ledger/lineas_mayorizadas";
import type { CuentaContable, TipoCuenta } from "../ledger/plan_cuentas";
import { saldo_natural } from "../ledger/saldo_natural";
import { sql_anulacion_en_otro_mes } from "./mes_de_anulacion";

/** An account's own columns with the sums of its lines. */
export type SaldoCuenta = Pick<CuentaContable, "id" | "codigo" | "nombre" | "tipo" | "subtipo" | "padre_id"> & {
  debe_c: number;
  haber_c: number;
  [columna: string]: unknown;
};

export interface FilaReporte {
  codigo: string;
  nombre: string;
  monto_c: number;
}

export interface EstadoResultados {
  ingresos: FilaReporte[];
  gastos: FilaReporte[];
  totalIngresos_c: number;
  totalGastos_c: number;
  resultado_c: number;
}

export interface BalanceGeneral {
  activos: FilaReporte[];
  pasivos: FilaReporte[];
  patrimonio: FilaReporte[];
  totalActivos_c: number;
  totalPasivos_c: number;
  totalPatrimonio_c: number;
  resultadoAcumulado_c: number;
  diferencia_c: number;
}

export interface FilaComprobacion {
  codigo: string;
  nombre: string;
  debe_c: number;
  haber_c: number;
  saldo_c: number;
}

export interface BalanceComprobacion {
  filas: FilaComprobacion[];
  debe_c: number;
  haber_c: number;
  cuadra: boolean;
}

export interface GrupoFlujo {
  origen: string;
  entradas_c: number;
  salidas_c: number;
  [columna: string]: unknown;
}

export interface FlujoEfectivo {
  apertura_c: number;
  entradas_c: number;
  salidas_c: number;
  /** The net of transfers into the cash accounts (nonzero only to or from a card): its own row. */
  traslados_c: number;
  cierre_c: number;
  porOrigen: GrupoFlujo[];
}

export type AgruparRentabilidad = "cliente" | "proyecto";

export interface FilaRentabilidad {
  clave: string | null;
  moneda: string;
  ingresos_c: number;
  gastos_c: number;
  nombre: string | null;
  resultado_c: number;
}

/** Entry origins whose cash lines are opening balances, not movements of the period. */
const ORIGENES_APERTURA = "('apertura', 'saldo_inicial', 'saldo_inicial_reversa')";

// The read of `saldos_por_cuenta` (parameters: currency, from, to), also the base of other grouped reads.
// One plan for every period: for each account (in id order, so the grouping needs no sort), the range of
// its lines of the currency and period in the index by account, currency and date, which holds the
// amounts: no table row is read and no line's entry is looked up or tested. The drafts' lines of the same
// range (a handful, from their own index) are then taken off each account's sums, and an account left
// with no posted line is dropped. It costs what the accounts and the lines of the period are, not what
// the whole history is, and each line is read once.
const RANGO_DE_LINEAS = "l.asiento_moneda = ?1 AND l.asiento_fecha >= ?2 AND l.asiento_fecha <= ?3";
export const SQL_SALDOS =
  "SELECT t.id, t.codigo, t.nombre, t.tipo, t.subtipo, t.padre_id, " +
  "t.debe_c - coalesce(d.debe_c, 0) AS debe_c, t.haber_c - coalesce(d.haber_c, 0) AS haber_c FROM (" +
  "SELECT c.id, c.codigo, c.nombre, c.tipo, c.subtipo, c.padre_id, count(*) AS n, sum(l.debe_c) AS debe_c, sum(l.haber_c) AS haber_c " +
  `FROM cuenzo_cuentas_contables c INDEXED BY sqlite_autoindex_cuenzo_cuentas_contables_1 CROSS JOIN ${LINEAS_POR_CUENTA} ` +
  `ON l.cuenta_id = c.id AND ${RANGO_DE_LINEAS} GROUP BY c.id) t ` +
  "LEFT JOIN (SELECT l.cuenta_id, count(*) AS n, sum(l.debe_c) AS debe_c, sum(l.haber_c) AS haber_c " +
  `FROM ${LINEAS_DE_BORRADORES} AND ${RANGO_DE_LINEAS} GROUP BY l.cuenta_id) d ON d.cuenta_id = t.id ` +
  "WHERE t.n > coalesce(d.n, 0) ORDER BY t.codigo";

/**
 * The debit and credit sums of every account with posted lines of the currency from `desde` (the whole
 * history when null) to `hasta`, both inclusive, in code order. No roll-up: a parent lists only the lines
 * posted on it directly.
 */
export function saldos_por_cuenta(moneda: string, desde: string | null, hasta: string): Promise<SaldoCuenta[]> {
  // Every date text is at or after the empty text, so no lower bound is the same as "".
  return leer_filas<SaldoCuenta>(SQL_SALDOS, [moneda, desde ?? "", hasta]);
}

function lineas_de(saldos: readonly SaldoCuenta[], tipo: TipoCuenta): FilaReporte[] {
  const filas: FilaReporte[] = [];
  for (const s of saldos) {
    if (s.tipo !== tipo) continue;
    const monto_c = saldo_natural(s);
    if (monto_c !== 0) filas.push({ codigo: s.codigo, nombre: s.nombre, monto_c });
  }
  return filas;
}

function total(filas: readonly FilaReporte[]): number {
  return filas.reduce((t, f) => t + f.monto_c, 0);
}

/** Incomes and expenses of the period with their natural balances (zero ones dropped) and the result. */
export async function estado_resultados(moneda: string, desde: string, hasta: string): Promise<EstadoResultados> {
  const saldos = await saldos_por_cuenta(moneda, desde, hasta);
  const ingresos = lineas_de(saldos, "ingreso");
  const gastos = lineas_de(saldos, "gasto");
  const totalIngresos_c = total(ingresos);
  const totalGastos_c = total(gastos);
  return { ingresos, gastos, totalIngresos_c, totalGastos_c, resultado_c: totalIngresos_c - totalGastos_c };
}

/**
 * Assets, liabilities and equity over the whole posted history up to the cut-off date. The books have
 * no closing entry, so the accumulated result (incomes minus expenses) is its own figure, and the books
 * balance when `diferencia_c` is 0.
 */
export async function balance_general(moneda: string, hasta: string): Promise<BalanceGeneral> {
  const saldos = await saldos_por_cuenta(moneda, null, hasta);
  const activos = lineas_de(saldos, "activo");
  const pasivos = lineas_de(saldos, "pasivo");
  const patrimonio = lineas_de(saldos, "patrimonio");
  let resultadoAcumulado_c = 0;
  for (const s of saldos) {
    if (s.tipo === "ingreso") resultadoAcumulado_c += saldo_natural(s);
    else if (s.tipo === "gasto") resultadoAcumulado_c -= saldo_natural(s);
  }
  const totalActivos_c = total(activos);
  const totalPasivos_c = total(pasivos);
  const totalPatrimonio_c = total(patrimonio);
  return {
    activos,
    pasivos,
    patrimonio,
    totalActivos_c,
    totalPasivos_c,
    totalPatrimonio_c,
    resultadoAcumulado_c,
    diferencia_c: totalActivos_c - (totalPasivos_c + totalPatrimonio_c + resultadoAcumulado_c),
  };
}

/** Every account with posted lines in the period, none dropped, with debit − credit whatever its type. */
export async function balance_comprobacion(moneda: string, desde: string, hasta: string): Promise<BalanceComprobacion> {
  const saldos = await saldos_por_cuenta(moneda, desde, hasta);
  let debe_c = 0;
  let haber_c = 0;
  const filas = saldos.map((s) => {
    debe_c += s.debe_c;
    haber_c += s.haber_c;
    return { codigo: s.codigo, nombre: s.nombre, debe_c: s.debe_c, haber_c: s.haber_c, saldo_c: s.debe_c - s.haber_c };
  });
  return { filas, debe_c, haber_c, cuadra: debe_c === haber_c };
}

// Lines on cash accounts of posted entries of the currency: the cash accounts first (a handful), then the
// range of their lines by currency and date in the index by account, which also holds each line's entry
// origin: no entry is read for a line.
const CUENTAS_CAJA = `FROM cuenzo_cuentas_contables c CROSS JOIN ${LINEAS_POR_CUENTA} ON l.cuenta_id = c.id AND l.asiento_moneda = ? `;
const EN_CAJA = `c.subtipo IN ${LISTA_SUBTIPOS_CAJA}`;
/** The lines `l` on cash accounts of posted entries of a currency in a period, each with its entry's
 * origin `l.asiento_origen` (parameters: currency, from, to); a caller adds its own conditions with AND. */
export const LINEAS_CAJA =
  `${CUENTAS_CAJA}AND l.asiento_fecha >= ? AND l.asiento_fecha <= ? WHERE ${EN_CAJA} AND ${LINEA_MAYORIZADA} `;

// Before the period, every posted line (the opening balances in it are among the period's lines).
// Parameters: currency, from.
const SQL_ANTES_DEL_PERIODO =
  "SELECT coalesce(sum(l.debe_c - l.haber_c), 0) AS monto_c " +
  `${CUENTAS_CAJA}AND l.asiento_fecha < ? WHERE ${EN_CAJA} AND ${LINEA_MAYORIZADA}`;

// The period's cash lines in one pass, grouped by their entry's stored origin (and, for a void's or a
// reversal's lines, by their entry), so no computed key and no look-up is made for each line; each group
// is then named by what it is: opening balances, transfers (their net alone is a row), or the rest by
// origin. A void or a reversal counts in the group of the entry it reverses (its own origin when that
// entry is not found), so a voided receipt shows as inflow and outflow of "cobro": only the groups of
// such entries look their entry up. The underscore of the pattern is the engine's any-one-character: it
// matches every void origin ("factura_anulada", "cobro_anulado"...). Parameters: currency, from, to.
export const SQL_FLUJO_POR_ORIGEN =
  `SELECT CASE WHEN g.origen IN ${ORIGENES_APERTURA} THEN 'apertura' ` +
  "WHEN g.origen = 'traslado' THEN 'traslado' ELSE 'flujo' END AS clase, " +
  "CASE WHEN g.revierte IS NULL THEN g.origen " +
  "ELSE coalesce((SELECT r.origen FROM cuenzo_asientos a JOIN cuenzo_asientos r ON r.id = a.revierte_id " +
  "WHERE a.id = g.revierte), g.origen) END AS origen, " +
  "sum(g.entradas_c) AS entradas_c, sum(g.salidas_c) AS salidas_c, sum(g.neto_c) AS neto_c FROM (" +
  "SELECT l.asiento_origen AS origen, " +
  "CASE WHEN l.asiento_origen LIKE '%_anulad%' OR l.asiento_origen = 'reversa' THEN l.asiento_id END AS revierte, " +
  "coalesce(sum(CASE WHEN l.debe_c > 0 THEN l.debe_c END), 0) AS entradas_c, " +
  "coalesce(sum(CASE WHEN l.haber_c > 0 THEN l.haber_c END), 0) AS salidas_c, " +
  "coalesce(sum(l.debe_c - l.haber_c), 0) AS neto_c " +
  LINEAS_CAJA +
  "GROUP BY 1, 2) g " +
  "GROUP BY 1, 2 ORDER BY 1, 2";

/**
 * Money in and out of the cash accounts in the period. Opening balances dated inside the period count as
 * opening balance; transfers are not a group: their net (nonzero only to or from a card) is a row of its
 * own, so opening + in − out + transfers gives the closing balance.
 */
export async function flujo_efectivo(moneda: string, desde: string, hasta: string): Promise<FlujoEfectivo> {
  const [antes, grupos] = await Promise.all([
    leer_filas<{ monto_c: number }>(SQL_ANTES_DEL_PERIODO, [moneda, desde]),
    leer_filas<GrupoFlujo & { clase: "apertura" | "traslado" | "flujo"; neto_c: number }>(SQL_FLUJO_POR_ORIGEN, [moneda, desde, hasta]),
  ]);
  const neto_de = (clase: string) => grupos.filter((g) => g.clase === clase).reduce((n, g) => n + g.neto_c, 0);
  const apertura_c = (antes[0]?.monto_c ?? 0) + neto_de("apertura");
  const neto_traslados = neto_de("traslado");
  const porOrigen = grupos.filter((g) => g.clase === "flujo");
  let entradas_c = 0;
  let salidas_c = 0;
  for (const g of porOrigen) {
    entradas_c += g.entradas_c;
    salidas_c += g.salidas_c;
  }
  return {
    apertura_c,
    entradas_c,
    salidas_c,
    traslados_c: neto_traslados,
    cierre_c: apertura_c + entradas_c - salidas_c + neto_traslados,
    porOrigen: porOrigen.map((g) => ({ origen: g.origen, entradas_c: g.entradas_c, salidas_c: g.salidas_c })),
  };
}

// Profitability counts each invoice, credit note and expense on its own date and its void, with the
// opposite sign, on the day the void counts (mes_de_anulacion.ts); a void that counts in its document's
// own month nets to 0 there, so neither counts. The acts come from a range by date of the documents' and
// the expenses' indexes, which hold every column read here (no row is read for an act that was not
// voided); only a voided act looks its void's entry up. The voids come from the entries by origin, each
// with its document. The groups are then named from their own rows: one look-up per group, not a read
// of every customer or project.
const DOCUMENTO_ANULADO_EN_OTRO_MES =
  `(SELECT ${sql_anulacion_en_otro_mes("a.fecha", "d.fecha")} FROM cuenzo_asientos a WHERE a.id = d.asiento_anulacion_id)`;
const GASTO_ANULADO_EN_OTRO_MES =
  `(SELECT ${sql_anulacion_en_otro_mes("a.fecha", "g.fecha")} FROM cuenzo_asientos a WHERE a.id = g.asiento_anulacion_id)`;

// Two fixed texts, one per key column: the grouping never goes into the SQL. UNION ALL, so two equal
// invoices are two invoices. Parameters: from, to.
function sql_rentabilidad(columna: "cliente_id" | "proyecto_id", nombres: string): string {
  const ingreso = "CASE d.tipo WHEN 'factura' THEN d.subtotal_c ELSE -d.subtotal_c END";
  const filas = [
    `SELECT d.${columna} AS clave, d.moneda AS moneda, ${ingreso} AS ingreso, 0 AS gasto ` +
      "FROM cuenzo_documentos d INDEXED BY cuenzo_documentos_fiscales " +
      "WHERE d.tipo IN ('factura', 'nota_credito') AND d.fecha >= ?1 AND d.fecha <= ?2 " +
      `AND (d.estado IN ('emitida', 'pagada') OR (d.estado = 'anulada' AND ${DOCUMENTO_ANULADO_EN_OTRO_MES}))`,
    `SELECT d.${columna}, d.moneda, -(${ingreso}), 0 FROM cuenzo_asientos a ` +
      "JOIN cuenzo_documentos d ON d.id = a.origen_id AND d.asiento_anulacion_id = a.id " +
      "WHERE a.origen IN ('factura_anulada', 'nota_credito_anulada') AND a.fecha >= ?1 AND a.fecha <= ?2 " +
      `AND d.tipo IN ('factura', 'nota_credito') AND d.estado = 'anulada' AND ${sql_anulacion_en_otro_mes("a.fecha", "d.fecha")}`,
    `SELECT g.${columna}, g.moneda, 0, g.subtotal_c FROM cuenzo_gastos g INDEXED BY cuenzo_gastos_fecha ` +
      `WHERE g.fecha >= ?1 AND g.fecha <= ?2 AND (g.estado <> 'anulado' OR ${GASTO_ANULADO_EN_OTRO_MES})`,
    `SELECT g.${columna}, g.moneda, 0, -g.subtotal_c FROM cuenzo_asientos a ` +
      "JOIN cuenzo_gastos g ON g.id = a.origen_id AND g.asiento_anulacion_id = a.id " +
      "WHERE a.origen = 'gasto_anulado' AND a.fecha >= ?1 AND a.fecha <= ?2 " +
      `AND g.estado = 'anulado' AND ${sql_anulacion_en_otro_mes("a.fecha", "g.fecha")}`,
  ];
  return (
    "SELECT s.clave, s.moneda, s.ingresos_c, s.gastos_c, n.nombre FROM (" +
    `SELECT clave, moneda, sum(ingreso) AS ingresos_c, sum(gasto) AS gastos_c FROM (${filas.join(" UNION ALL ")}) ` +
    `GROUP BY clave, moneda) s LEFT JOIN ${nombres} n ON n.id = s.clave ORDER BY s.moneda, s.ingresos_c DESC`
  );
}
export const SQL_RENTABILIDAD = {
  cliente: sql_rentabilidad("cliente_id", "cuenzo_clientes"),
  proyecto: sql_rentabilidad("proyecto_id", "cuenzo_proyectos"),
};

/** Subtotals (after line discounts, before IVA) invoiced to and spent on each client or project, per
 * currency, each act in the month it happened and its void in the month the void counts in; what is
 * assigned to none is the row whose `clave` is null. */
export async function calcular_rentabilidad(
  agrupar: AgruparRentabilidad,
  desde: string,
  hasta: string,
): Promise<FilaRentabilidad[]> {
  const cual = agrupar === "proyecto" ? "proyecto" : "cliente";
  const filas = await leer_filas<{ clave: string | null; moneda: string; ingresos_c: number; gastos_c: number; nombre: string | null }>(
    SQL_RENTABILIDAD[cual],
    [desde, hasta],
  );
  return filas.map((f) => ({
    clave: f.clave,
    moneda: f.moneda,
    ingresos_c: f.ingresos_c,
    gastos_c: f.gastos_c,
    nombre: f.clave === null ? null : (f.nombre ?? null),
    resultado_c: f.ingresos_c - f.gastos_c,
  }));
}

// A skip over the index of entries led by currency: each step seeks the first currency above the one
// before, so the read costs a few page reads per currency, however many entries each has.
export const SQL_MONEDAS =
  "WITH RECURSIVE m(moneda) AS (" +
  "SELECT (SELECT min(moneda) FROM cuenzo_asientos INDEXED BY cuenzo_asientos_moneda_fecha WHERE moneda IS NOT NULL) " +
  "UNION ALL SELECT (SELECT min(a.moneda) FROM cuenzo_asientos a INDEXED BY cuenzo_asientos_moneda_fecha " +
  "WHERE a.moneda > m.moneda) FROM m WHERE m.moneda IS NOT NULL) " +
  "SELECT moneda FROM m WHERE moneda IS NOT NULL";

/** The currencies that have entries in any state, drafts included, in text order. */
export async function monedas_con_asientos(): Promise<string[]> {
  const filas = await leer_filas<{ moneda: string }>(SQL_MONEDAS);
  return filas.map((f) => f.moneda);
}
