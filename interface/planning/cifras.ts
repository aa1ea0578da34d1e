// The overview's computations, all reads: the five stages of the books, the four key figures of the
// main currency, the first steps and the six-month chart of income and expenses. The income and expenses
// come from one grouped read of the months' account sums; the open amounts from one read of sub-selects.

import { leer_saldos_cuentas, type FuenteSaldos } from "../accounts/saldos_cuentas";
import { hoy, inicio_mes, mes_anterior } from "../ledger/fechas";
import { leer_fila, leer_filas } from "../ledger/datos";
import { iva_del_mes } from "../reports/iva";
import type { CalculoIva } from "./iva_compartido";
import type { Ajustes } from "../shell/ajustes";
import { sql_factura_en_pie, sql_saldo_factura } from "../sales/saldo_factura";
import { sql_gasto_pendiente, sql_saldo_gasto } from "../expenses/saldo_gasto";
import { sql_saldo_natural } from "../ledger/saldo_natural";
import { LINEA_MAYORIZADA, LINEAS_POR_CUENTA, sql_asiento_mayorizado } from "../ledger/lineas_mayorizadas";

export const ETAPAS_HILO = ["cxc", "cxp", "conciliacion", "estados", "obligaciones"] as const;
export type Etapa = (typeof ETAPAS_HILO)[number];
export type EstadoEtapa = "en_marcha" | "pendiente" | "sin_respuesta";
export type AvanceHilo = Record<Etapa, EstadoEtapa>;

/** Where each stage's button leads (section and tab). */
export const DESTINO_ETAPAS: Record<Etapa, { seccion: string; vista: string | null }> = {
  cxc: { seccion: "ventasYCobros", vista: "facturas" },
  cxp: { seccion: "gastosYPagos", vista: "gastos" },
  conciliacion: { seccion: "bancos", vista: "conciliacion" },
  estados: { seccion: "reportes", vista: null },
  obligaciones: { seccion: "impuestos", vista: null },
};

export interface CifrasPanorama {
  moneda: string;
  porCobrar_c: number;
  vencido_c: number;
  porPagar_c: number;
  enCuentas_c: number;
  ingresosMes_c: number;
  gastosMes_c: number;
}

export const PASOS = ["perfil", "cuenta", "cliente", "factura", "gasto", "ia"] as const;
export type Paso = (typeof PASOS)[number];
export type PrimerosPasos = Record<Paso, boolean>;

/** A read of whether something exists: true when its one row's n is above 0 (no row counts 0). Each
 * asks EXISTS, which stops at the first row, rather than counting rows of a table that grows with the
 * books. */
async function hay(sql: string, params: (string | number)[] = []): Promise<boolean> {
  const f = await leer_fila<{ n: number | null }>(sql, params);
  return (f?.n ?? 0) > 0;
}

/** The five stage tests, run together; one that fails marks only its own stage `sin_respuesta`. */
export async function avance_hilo(ajustes: Ajustes, hoy_: string = hoy(), iva_de: CalculoIva = iva_del_mes): Promise<AvanceHilo> {
  const pruebas: Record<Etapa, () => Promise<boolean>> = {
    // Receivables are in use while an invoice stands in the books, issued or paid; a voided one is not
    // one. (The first step "factura" asks otherwise: whether one was ever issued, a voided one too.)
    cxc: () =>
      hay("SELECT EXISTS (SELECT 1 FROM cuenzo_documentos WHERE tipo = 'factura' AND estado IN ('emitida', 'pagada')) AS n"),
    cxp: () => hay("SELECT EXISTS (SELECT 1 FROM cuenzo_gastos) OR EXISTS (SELECT 1 FROM cuenzo_proveedores) AS n"),
    // Each account's statement lines by state, from their index: a seek per account, not a walk of every line.
    conciliacion: () =>
      hay(
        "SELECT EXISTS (SELECT 1 FROM cuenzo_cuentas_banco b CROSS JOIN cuenzo_lineas_banco l INDEXED BY cuenzo_lineas_banco_cuenta " +
          "ON l.cuenta_banco_id = b.id AND l.estado = 'conciliada') AS n",
      ),
    estados: () => hay(`SELECT EXISTS (SELECT 1 FROM cuenzo_asientos WHERE ${sql_asiento_mayorizado()}) AS n`),
    obligaciones: async () => {
      const iva = await iva_de(mes_anterior(hoy_), ajustes);
      return iva.documentos > 0 && iva.faltan.length === 0;
    },
  };
  const resultados = await Promise.allSettled(ETAPAS_HILO.map((e) => pruebas[e]()));
  const avance = {} as AvanceHilo;
  ETAPAS_HILO.forEach((e, i) => {
    const r = resultados[i]!;
    avance[e] = r.status === "rejected" ? "sin_respuesta" : r.value ? "en_marcha" : "pendiente";
  });
  return avance;
}

// Income (credit minus debit on income accounts) and expenses (debit minus credit on expense
// accounts) per month: the income and expense accounts' lines of the currency from a date on, summed per
// account and month from the index of lines by account, currency and date, then per month by the rule of
// each account's type. One read serves the six-month chart and this month's figures.
const SQL_INGRESOS_GASTOS_POR_MES =
  `SELECT s.mes, coalesce(sum(CASE WHEN s.tipo = 'ingreso' THEN ${sql_saldo_natural("s")} END), 0) AS ingresos_c, ` +
  `coalesce(sum(CASE WHEN s.tipo = 'gasto' THEN ${sql_saldo_natural("s")} END), 0) AS gastos_c ` +
  "FROM (SELECT c.tipo, substr(l.asiento_fecha, 1, 7) AS mes, sum(l.debe_c) AS debe_c, sum(l.haber_c) AS haber_c " +
  `FROM cuenzo_cuentas_contables c CROSS JOIN ${LINEAS_POR_CUENTA} ` +
  "ON l.cuenta_id = c.id AND l.asiento_moneda = ? AND l.asiento_fecha >= ? " +
  `WHERE c.tipo IN ('ingreso', 'gasto') AND ${LINEA_MAYORIZADA} GROUP BY c.id, 2) s GROUP BY s.mes`;

/** Income and expenses of one month. */
export interface ResultadoMes {
  ingresos_c: number;
  gastos_c: number;
}

/** Income and expenses posted in the currency in each month (YYYY-MM) from that of `desde` (its first
 * day) on, with no upper bound: months without entries are absent. */
export async function ingresos_y_gastos_por_mes(moneda: string, desde: string): Promise<Map<string, ResultadoMes>> {
  const filas = await leer_filas<{ mes: string; ingresos_c: number; gastos_c: number }>(SQL_INGRESOS_GASTOS_POR_MES, [moneda, inicio_mes(desde)]);
  return new Map(filas.map((f) => [f.mes, { ingresos_c: f.ingresos_c, gastos_c: f.gastos_c }]));
}

/** Gives the months' income and expenses to the overview's computations. */
export type FuenteMeses = () => Promise<Map<string, ResultadoMes>>;

/** A source that reads the months from the first of the six-month chart on once, on the first ask: this
 * month's figures and the chart share one read. */
export function meses_compartidos(moneda: string, hoy_: string = hoy()): FuenteMeses {
  let lectura: Promise<Map<string, ResultadoMes>> | null = null;
  return () => (lectura ??= ingresos_y_gastos_por_mes(moneda, seis_meses(hoy_)[0]!));
}

/** The four key figures of a currency as of `hoy_`; the funds in the accounts from `saldos` (the overview
 * passes the source it shares with its alerts and forecast), this month's result from `meses` (the
 * overview passes the source it shares with its chart; it must read from this month on). */
export async function cifras_panorama(
  moneda: string,
  hoy_: string = hoy(),
  saldos: FuenteSaldos = () => leer_saldos_cuentas(hoy_),
  meses: FuenteMeses = () => ingresos_y_gastos_por_mes(moneda, hoy_),
): Promise<CifrasPanorama> {
  const abiertos = await leer_fila<{ porCobrar_c: number; vencido_c: number; porPagar_c: number }>(
    `SELECT coalesce((SELECT sum(${sql_saldo_factura()}) FROM cuenzo_documentos ` +
      `WHERE ${sql_factura_en_pie()} AND moneda = ?), 0) AS porCobrar_c, ` +
      `coalesce((SELECT sum(${sql_saldo_factura()}) FROM cuenzo_documentos ` +
      `WHERE ${sql_factura_en_pie()} AND moneda = ? AND vence IS NOT NULL AND vence < ?), 0) AS vencido_c, ` +
      `coalesce((SELECT sum(${sql_saldo_gasto()}) FROM cuenzo_gastos WHERE ${sql_gasto_pendiente()} AND moneda = ?), 0) AS porPagar_c`,
    [moneda, moneda, hoy_, moneda],
  );
  // This month's, with no upper bound: entries dated later in the month or after it count too.
  const mes: ResultadoMes = { ingresos_c: 0, gastos_c: 0 };
  for (const [m, r] of await meses()) {
    if (m < hoy_.slice(0, 7)) continue;
    mes.ingresos_c += r.ingresos_c;
    mes.gastos_c += r.gastos_c;
  }
  // Cash, bank, savings and other accounts of the currency, active or not, at any date; cards are debts.
  const enCuentas_c = (await saldos()).en_cuentas(moneda);
  return {
    moneda,
    porCobrar_c: abiertos?.porCobrar_c ?? 0,
    vencido_c: abiertos?.vencido_c ?? 0,
    porPagar_c: abiertos?.porPagar_c ?? 0,
    enCuentas_c,
    ingresosMes_c: mes.ingresos_c,
    gastosMes_c: mes.gastos_c,
  };
}

/** The six first steps, from one read of six tests of whether something exists (each stops at its
 * first row, whatever the size of the books). */
export async function primeros_pasos_hechos(): Promise<PrimerosPasos> {
  const f = await leer_fila<Record<Paso, number>>(
    "SELECT EXISTS (SELECT 1 FROM cuenzo_ajustes WHERE clave = 'perfil' AND valor <> 'null') AS perfil, " +
      "EXISTS (SELECT 1 FROM cuenzo_cuentas_banco) AS cuenta, " +
      "EXISTS (SELECT 1 FROM cuenzo_clientes) AS cliente, " +
      // The step is done once an invoice has been issued, whatever became of it since (voided ones
      // count): a step taken stays taken. The receivables stage asks whether one stands.
      "EXISTS (SELECT 1 FROM cuenzo_documentos WHERE tipo = 'factura' AND estado <> 'borrador') AS factura, " +
      "(EXISTS (SELECT 1 FROM cuenzo_gastos) OR EXISTS (SELECT 1 FROM cuenzo_movimientos WHERE origen = 'manual')) AS gasto, " +
      "EXISTS (SELECT 1 FROM cuenzo_ajustes WHERE clave = 'ia' AND valor <> 'null') AS ia",
  );
  const pasos = {} as PrimerosPasos;
  for (const p of PASOS) pasos[p] = (f?.[p] ?? 0) > 0;
  return pasos;
}

export interface MesGrafico {
  /** YYYY-MM */
  mes: string;
  ingresos_c: number;
  gastos_c: number;
}

/** The first day of each of the six months ending with today's, oldest first. */
export function seis_meses(hoy_: string): string[] {
  const meses = [inicio_mes(hoy_)];
  while (meses.length < 6) meses.unshift(mes_anterior(meses[0]!));
  return meses;
}

/** Income and expenses of each of the six months ending with today's, oldest first; a month without
 * entries counts 0 and 0. The months from `meses` (the overview passes the source it shares with its key
 * figures; it must read from the first of the six on). */
export async function grafico_seis_meses(
  moneda: string,
  hoy_: string = hoy(),
  meses: FuenteMeses = () => ingresos_y_gastos_por_mes(moneda, seis_meses(hoy_)[0]!),
): Promise<MesGrafico[]> {
  const leidos = await meses();
  return seis_meses(hoy_).map((inicio) => {
    const mes = inicio.slice(0, 7);
    const r = leidos.get(mes);
    return { mes, ingresos_c: r?.ingresos_c ?? 0, gastos_c: r?.gastos_c ?? 0 };
  });
}
