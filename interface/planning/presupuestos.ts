// Budgets: an amount planned for a period in one currency, on every expense or on one expense
// category, against what actually left the user's accounts (manual outflows and payments of expenses,
// not voided) in that period.

import { GUARDA_SIN_CAMBIOS } from "../ledger/asientos";
import { escribir_lote, leer_fila, leer_filas } from "../ledger/datos";
import { fin_mes, hoy, inicio_mes } from "../ledger/fechas";
import { nuevo_id } from "../ledger/ids";
import { moneda_requerida } from "../ledger/monedas";
import { fecha_requerida } from "../ledger/valores";
import { ErrorPlanificacion } from "./errores";
import { porcentaje_usado } from "./redondeo";

export const PERIODOS = ["mensual", "trimestral", "anual", "personalizado"] as const;
export type Periodo = (typeof PERIODOS)[number];

export interface DatosPresupuesto {
  id?: string;
  nombre: string;
  periodo: Periodo;
  desde: string;
  hasta: string;
  monto_c: number;
  moneda: string;
  categoria_id: string | null;
}

export interface Presupuesto extends Required<DatosPresupuesto> {
  creado: string;
  categoria: string | null;
  gastado_c: number;
  [columna: string]: unknown;
}

/** Every budget with its category's name and what was spent, newest start first. */
export function leer_presupuestos(): Promise<Presupuesto[]> {
  return leer_filas<Presupuesto>(
    "SELECT p.id, p.nombre, p.periodo, p.desde, p.hasta, p.monto_c, p.moneda, p.categoria_id, p.creado, " +
      "k.nombre AS categoria, " +
      "coalesce((SELECT sum(m.monto_c) FROM cuenzo_movimientos m " +
      "JOIN cuenzo_cuentas_banco b ON b.id = m.cuenta_banco_id " +
      "WHERE m.tipo = 'egreso' AND m.anulado IS NULL AND m.origen IN ('manual', 'pago') " +
      "AND b.moneda = p.moneda AND m.fecha >= p.desde AND m.fecha <= p.hasta " +
      "AND (p.categoria_id IS NULL OR m.categoria_id = p.categoria_id)), 0) AS gastado_c " +
      "FROM cuenzo_presupuestos p LEFT JOIN cuenzo_categorias k ON k.id = p.categoria_id " +
      "ORDER BY p.desde DESC",
  );
}

/** The share spent, in whole per cent with halves upward. */
export function pct_presupuesto(p: Pick<Presupuesto, "gastado_c" | "monto_c">): number {
  return porcentaje_usado(p.gastado_c, p.monto_c);
}

/** Creates (without `id`) or updates a budget in one batch; gives its id. */
export async function guardar_presupuesto(p: DatosPresupuesto): Promise<string> {
  const nombre = p.nombre.trim();
  if (nombre === "") throw new ErrorPlanificacion("nombre_requerido");
  if (typeof p.monto_c !== "number" || !Number.isSafeInteger(p.monto_c) || p.monto_c <= 0) {
    throw new ErrorPlanificacion("monto_invalido");
  }
  const desde = fecha_requerida(p.desde);
  const hasta = fecha_requerida(p.hasta);
  if (hasta < desde) throw new ErrorPlanificacion("fechas_invalidas");
  // An edit may keep the currency the budget is stored with, even one since taken out of the settings.
  const guardado = p.id ? await leer_fila<{ moneda: string }>("SELECT moneda FROM cuenzo_presupuestos WHERE id = ?", [p.id]) : null;
  const moneda = await moneda_requerida(p.moneda, guardado?.moneda);
  // A budget plans expenses: its category, when it has one, is an expense category that exists.
  if (p.categoria_id !== null && p.categoria_id !== undefined) {
    const categoria = await leer_fila<{ tipo: string }>("SELECT tipo FROM cuenzo_categorias WHERE id = ?", [p.categoria_id]);
    if (categoria?.tipo !== "egreso") throw new ErrorPlanificacion("categoria_requerida");
  }
  const valores = [nombre, p.periodo, desde, hasta, p.monto_c, moneda, p.categoria_id ?? null];
  if (p.id) {
    // A budget deleted meanwhile (or an id that never was one) changes no row: the batch fails.
    await escribir_lote([
      {
        sql:
          "UPDATE cuenzo_presupuestos SET nombre = ?, periodo = ?, desde = ?, hasta = ?, monto_c = ?, moneda = ?, " +
          "categoria_id = ? WHERE id = ?",
        params: [...valores, p.id],
      },
      GUARDA_SIN_CAMBIOS,
    ]);
    return p.id;
  }
  const id = nuevo_id();
  await escribir_lote([
    {
      sql:
        "INSERT INTO cuenzo_presupuestos (id, nombre, periodo, desde, hasta, monto_c, moneda, categoria_id) " +
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      params: [id, ...valores],
    },
  ]);
  return id;
}

export async function borrar_presupuesto(id: string): Promise<void> {
  await escribir_lote([{ sql: "DELETE FROM cuenzo_presupuestos WHERE id = ?", params: [id] }]);
}

/** The end date a period gives from `desde` (the first of this month when empty); `personalizado`
 * keeps `hasta`. */
export function hasta_de_periodo(periodo: Periodo, desde: string, hasta: string, hoy_: string = hoy()): string {
  const base = desde || inicio_mes(hoy_);
  const anio = Number(base.slice(0, 4));
  const mes = Number(base.slice(5, 7));
  if (periodo === "mensual") return fin_mes(base);
  if (periodo === "trimestral") {
    const m = mes + 2;
    const a = anio + Math.floor((m - 1) / 12);
    const mm = ((m - 1) % 12) + 1;
    return fin_mes(`${String(a).padStart(4, "0")}-${String(mm).padStart(2, "0")}-01`);
  }
  if (periodo === "anual") return `${base.slice(0, 4)}-12-31`;
  return hasta;
}

/** A new budget's defaults: this month, the main currency, every expense. */
export function presupuesto_nuevo(moneda: string, hoy_: string = hoy()): DatosPresupuesto {
  return { nombre: "", periodo: "mensual", desde: inicio_mes(hoy_), hasta: fin_mes(hoy_), monto_c: 0, moneda, categoria_id: null };
}
