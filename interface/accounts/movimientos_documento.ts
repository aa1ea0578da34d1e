// The movement rows of receipts and payments, for the operations of sales, expenses and reconciliation
// to put into their own batches. A receipt's or payment's movement posts no entry of its own (the
// receipt's or payment's entry moves the funds) and is voided together with it.

import { GUARDA_SIN_CAMBIOS } from "../ledger/asientos";
import { leer_fila, type SentenciaIn } from "../ledger/datos";
import { ErrorBanco } from "../ledger/errores";
import { fecha_requerida, texto_o_nulo } from "../ledger/valores";

/** The origins whose movements are written and voided by their own document. */
export type OrigenDocumento = "cobro" | "pago";

/**
 * The income movement of a receipt, as the last statement of the receipt's batch. `id` is the
 * caller's: reconciliation passes its own to mark that movement reconciled in the same batch.
 */
export function armar_movimiento_cobro(d: {
  id: string;
  cuenta_banco_id: string;
  fecha: string;
  monto_c: number;
  descripcion: string;
  referencia: string | null;
  cobro_id: string;
  asiento_id: string;
}): SentenciaIn {
  return {
    sql:
      "INSERT INTO cuenzo_movimientos (id, cuenta_banco_id, fecha, tipo, monto_c, descripcion, referencia, " +
      "categoria_id, origen, origen_id, asiento_id) VALUES (?, ?, ?, 'ingreso', ?, ?, ?, 'cat-ventas', 'cobro', ?, ?)",
    params: [d.id, d.cuenta_banco_id, fecha_requerida(d.fecha), d.monto_c, d.descripcion, texto_o_nulo(d.referencia), d.cobro_id, d.asiento_id],
  };
}

/**
 * The expense movement of a payment, as the last statement of the payment's batch: it takes the
 * expense's description and category from the expense row. `id` is the caller's, as for receipts.
 */
export function armar_movimiento_pago(d: {
  id: string;
  cuenta_banco_id: string;
  fecha: string;
  monto_c: number;
  referencia: string | null;
  pago_id: string;
  gasto_id: string;
  asiento_id: string;
}): SentenciaIn {
  return {
    sql:
      "INSERT INTO cuenzo_movimientos (id, cuenta_banco_id, fecha, tipo, monto_c, descripcion, referencia, " +
      "categoria_id, origen, origen_id, asiento_id) " +
      "SELECT ?, ?, ?, 'egreso', ?, descripcion, ?, categoria_id, 'pago', ?, ? FROM cuenzo_gastos WHERE id = ?",
    params: [d.id, d.cuenta_banco_id, fecha_requerida(d.fecha), d.monto_c, texto_o_nulo(d.referencia), d.pago_id, d.asiento_id, d.gasto_id],
  };
}

/**
 * The read before voiding a receipt or payment: stops with `movimiento_conciliado` while its standing
 * movement is reconciled with a statement line.
 */
export async function comprobar_movimiento_libre(origen: OrigenDocumento, origen_id: string): Promise<void> {
  const m = await leer_fila<{ conciliado: number }>(
    "SELECT conciliado FROM cuenzo_movimientos WHERE origen = ? AND origen_id = ? AND anulado IS NULL",
    [origen, origen_id],
  );
  if (m && m.conciliado !== 0) throw new ErrorBanco("movimiento_conciliado");
}

/**
 * The statements that void the movement of a receipt or payment, stamped with the mirror entry of the
 * void. The stamp names the state the void was built on (standing, not reconciled) and the guard after
 * it fails the whole batch with `dato_cambiado` when that state no longer holds.
 */
export function armar_anulacion_movimiento(
  origen: OrigenDocumento,
  origen_id: string,
  asiento_anulacion_id: string,
): SentenciaIn[] {
  return [
    {
      sql:
        "UPDATE cuenzo_movimientos SET anulado = strftime('%Y-%m-%dT%H:%M:%fZ','now'), asiento_anulacion_id = ? " +
        "WHERE origen = ? AND origen_id = ? AND anulado IS NULL AND conciliado = 0",
      params: [asiento_anulacion_id, origen, origen_id],
    },
    GUARDA_SIN_CAMBIOS,
  ];
}
