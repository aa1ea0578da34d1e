// Receivables: the open invoices with their days overdue and ageing bucket, the reminder date, and the
// reminder's mail link. The ageing rule itself is atraso.ts, shared with payables.
import { escribir_lote } from "../ledger/datos";
import { hoy as hoy_local } from "../ledger/fechas";
import { filas_todas, type ConsultaLista } from "../shell/kit";
import { con_atrasos, type FilaVencida } from "./atraso";
import { sql_factura_abierta, sql_saldo_factura } from "./saldo_factura";

/** An open invoice; `nombre` is the client's name. */
export interface FilaPorCobrar extends FilaVencida {
  /** The local date of the last reminder, or null. */
  recordatorio: string | null;
  /** The client's e-mail, or null. */
  correo: string | null;
}

/** The open invoices by due date (the invoice's date when none), as the list reads them a page at a
 * time from the index of open invoices in that order; its sums are one grouped read by currency and due
 * date, whose ageing `totales_vencidas` reckons. */
export const CONSULTA_POR_COBRAR: ConsultaLista = {
  // The store's planner, without statistics, would rather search the open invoices by state and sort them.
  desde: "cuenzo_documentos d INDEXED BY cuenzo_documentos_abiertas_lista JOIN cuenzo_clientes c ON c.id = d.cliente_id",
  // Every invoice names its customer (a key the store enforces).
  desde_filas: "cuenzo_documentos d INDEXED BY cuenzo_documentos_abiertas_lista",
  donde: sql_factura_abierta("d"),
  columnas:
    `d.id, d.numero, c.nombre, coalesce(d.vence, d.fecha) AS vence, d.fecha, ${sql_saldo_factura("d")} AS saldo_c, ` +
    "d.moneda, d.recordatorio, c.correo",
  orden: [
    { expr: "coalesce(d.vence, d.fecha)", campo: "vence" },
    { expr: "d.fecha", campo: "fecha" },
    { expr: "d.id", campo: "id" },
  ],
  fila: { expr: "d.id", campo: "id" },
  suma: {
    columnas: `d.moneda AS moneda, coalesce(d.vence, d.fecha) AS vence, sum(${sql_saldo_factura("d")}) AS saldo_c`,
    agrupar: "d.moneda, coalesce(d.vence, d.fecha)",
  },
};

/** The open invoices by due date, each with its days overdue on `hoy` and its bucket. */
export async function cuentas_por_cobrar(hoy: string = hoy_local()): Promise<FilaPorCobrar[]> {
  const filas = (await filas_todas(CONSULTA_POR_COBRAR)) as Omit<FilaPorCobrar, "dias" | "tramo">[];
  return con_atrasos(hoy)(filas);
}

/** Stamps today's local date as the invoice's last reminder. */
export async function marcar_recordatorio(documento_id: string): Promise<void> {
  await escribir_lote([{ sql: "UPDATE cuenzo_documentos SET recordatorio = ? WHERE id = ?", params: [hoy_local(), documento_id] }]);
}

/**
 * The "mailto:" link of a reminder. Each part is percent-encoded as a URI component, so no character of
 * an address, subject or body (an "&", a "?", a line break) can add a header or end a part.
 */
export function enlace_correo(para: string | null | undefined, asunto: string, cuerpo: string): string {
  return `mailto:${encodeURIComponent(para ?? "")}?subject=${encodeURIComponent(asunto)}&body=${encodeURIComponent(cuerpo)}`;
}
