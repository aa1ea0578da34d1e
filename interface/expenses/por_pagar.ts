// Payables: the pending expenses with their due dates and ageing, for the payables view and the
// assistant's summary. The ageing rule is the one receivables use.
import { hoy as hoy_local } from "../ledger/fechas";
import { con_atrasos, type FilaVencida } from "../sales/atraso";
import { filas_todas, type ConsultaLista } from "../shell/kit";
import { sql_gasto_pendiente, sql_saldo_gasto } from "./saldo_gasto";

/** A pending expense; `nombre` is the supplier's name, or the expense's description when it has none. */
export type FilaPorPagar = FilaVencida;

/** The pending expenses by due date (the expense's date when none), as the list reads them a page at a
 * time from the index of pending expenses in that order; its sums are one grouped read by currency and
 * due date. */
export const CONSULTA_POR_PAGAR: ConsultaLista = {
  // The store's planner, without statistics, would rather search the pending expenses by state and sort them.
  desde: "cuenzo_gastos g INDEXED BY cuenzo_gastos_pendientes_lista LEFT JOIN cuenzo_proveedores p ON p.id = g.proveedor_id",
  // The supplier is joined for its name alone (an expense has at most one).
  desde_filas: "cuenzo_gastos g INDEXED BY cuenzo_gastos_pendientes_lista",
  donde: sql_gasto_pendiente("g"),
  columnas:
    "g.id, g.numero, coalesce(p.nombre, g.descripcion) AS nombre, coalesce(g.vence, g.fecha) AS vence, g.creado, " +
    `${sql_saldo_gasto("g")} AS saldo_c, g.moneda`,
  orden: [
    { expr: "coalesce(g.vence, g.fecha)", campo: "vence" },
    { expr: "g.creado", campo: "creado" },
    { expr: "g.id", campo: "id" },
  ],
  fila: { expr: "g.id", campo: "id" },
  suma: {
    columnas: `g.moneda AS moneda, coalesce(g.vence, g.fecha) AS vence, sum(${sql_saldo_gasto("g")}) AS saldo_c`,
    agrupar: "g.moneda, coalesce(g.vence, g.fecha)",
  },
};

/** The pending expenses, ordered by due date (the expense's date when none), in one indexed read. */
export async function cuentas_por_pagar(hoy: string = hoy_local()): Promise<FilaPorPagar[]> {
  const filas = (await filas_todas(CONSULTA_POR_PAGAR)) as Omit<FilaPorPagar, "dias" | "tramo">[];
  return con_atrasos(hoy)(filas);
}
