// The reconciliation actions on a statement line. Each is one batch that moves the line and its
// movement together, and each batch begins or ends with a guard that fails it whole (`dato_cambiado`)
// when the state it was built on no longer holds: a second click or a stale list writes nothing,
// neither a second pairing nor a second movement, receipt or payment. A pairing also refuses a movement
// that is not the line's own: another account, direction or amount (`conciliacion_distinta`).

import { armar_movimiento } from "../accounts/movimientos";
import { pago_desde_conciliacion } from "../expenses";
import { armar_cobro } from "../sales/cobros";
import { GUARDA_SIN_CAMBIOS } from "../ledger/asientos";
import { escribir_lote, type SentenciaIn } from "../ledger/datos";
import { nuevo_id } from "../ledger/ids";
import type { LineaBanco } from "./lineas_banco";

/**
 * Pairs a pending line with a movement of its account that stands unreconciled, and marks the movement
 * reconciled (nothing sent). The first guard fails the batch with `conciliacion_distinta` when the
 * movement is of another account, the other direction or another amount than the line; the guard after
 * the pairing fails it with `dato_cambiado` when the line is no longer pending or the movement is no
 * longer free, so the movement is marked only together with its line. The movement may be one that the
 * same batch inserts before these statements.
 */
export function armar_conciliacion(linea_id: string, movimiento_id: string): SentenciaIn[] {
  return [
    {
      sql:
        "SELECT 'conciliacion_distinta' FROM cuenzo_lineas_banco l JOIN cuenzo_movimientos m ON m.id = ? " +
        "WHERE l.id = ? AND (m.cuenta_banco_id <> l.cuenta_banco_id OR m.monto_c <> abs(l.monto_c) " +
        "OR m.tipo <> (CASE WHEN l.monto_c > 0 THEN 'ingreso' ELSE 'egreso' END))",
      params: [movimiento_id, linea_id],
    },
    {
      sql:
        "UPDATE cuenzo_lineas_banco SET estado = 'conciliada', movimiento_id = ? WHERE id = ? AND estado = 'pendiente' " +
        "AND EXISTS (SELECT 1 FROM cuenzo_movimientos m WHERE m.id = ? AND m.conciliado = 0 AND m.anulado IS NULL " +
        "AND m.cuenta_banco_id = cuenzo_lineas_banco.cuenta_banco_id)",
      params: [movimiento_id, linea_id, movimiento_id],
    },
    GUARDA_SIN_CAMBIOS,
    {
      sql:
        "UPDATE cuenzo_movimientos SET conciliado = 1 WHERE id = ? AND EXISTS (SELECT 1 FROM cuenzo_lineas_banco " +
        "WHERE id = ? AND estado = 'conciliada' AND movimiento_id = ?)",
      params: [movimiento_id, linea_id, movimiento_id],
    },
  ];
}

/** Pairs a pending line with an existing movement. */
export async function conciliar(linea_id: string, movimiento_id: string): Promise<void> {
  await escribir_lote(armar_conciliacion(linea_id, movimiento_id));
}

type LineaParaAccion = Pick<LineaBanco, "id" | "cuenta_banco_id" | "fecha" | "monto_c" | "descripcion" | "referencia">;

/** Creates the missing manual movement from the line (income for a positive amount, else expense) under
 * the category, and pairs the line with it, in one batch. The errors of `armar_movimiento`
 * (`categoria_requerida`, `cuenta_requerida`) come before anything is written. */
export async function conciliar_con_categoria(linea: LineaParaAccion, categoria_id: string): Promise<void> {
  const movimiento_id = nuevo_id();
  const movimiento = await armar_movimiento(
    {
      cuenta_banco_id: linea.cuenta_banco_id,
      tipo: linea.monto_c > 0 ? "ingreso" : "egreso",
      monto_c: Math.abs(linea.monto_c),
      fecha: linea.fecha,
      categoria_id,
      descripcion: linea.descripcion,
      referencia: linea.referencia,
    },
    movimiento_id,
  );
  await escribir_lote([...movimiento, ...armar_conciliacion(linea.id, movimiento_id)]);
}

/** The kinds of document a line can be turned into: an issued invoice or a pending expense. */
export type ClaseDocumento = "factura" | "gasto";

/**
 * Turns a line into the receipt of an invoice (method "Transferencia", confirmed) or the payment of an
 * expense (method "Conciliación bancaria"), and pairs the line with the new movement: the receipt or
 * payment, its entry, its movement and the pairing are written together or not at all. The reference
 * passed on is the line's, or its description when it has none. The builders' errors
 * (`factura_no_cobrable`, `gasto_no_pagable`, `monto_mayor_que_saldo`, `cuenta_requerida`,
 * `moneda_distinta`) come before anything is written.
 */
export async function conciliar_con_documento(linea: LineaParaAccion, clase: ClaseDocumento, documento_id: string): Promise<void> {
  const movimiento_id = nuevo_id();
  const referencia = linea.referencia?.trim() ? linea.referencia : linea.descripcion;
  const datos = { fecha: linea.fecha, monto_c: Math.abs(linea.monto_c), cuenta_banco_id: linea.cuenta_banco_id, referencia };
  const documento =
    clase === "factura"
      ? (await armar_cobro({ ...datos, documento_id, metodo: "Transferencia", confirmado: true }, movimiento_id)).sentencias
      : await pago_desde_conciliacion(documento_id, datos, movimiento_id);
  await escribir_lote([...documento, ...armar_conciliacion(linea.id, movimiento_id)]);
}

/** Sets a pending line aside; a line that is no longer pending fails with `dato_cambiado`. */
export async function ignorar_linea(linea_id: string): Promise<void> {
  await escribir_lote([
    { sql: "UPDATE cuenzo_lineas_banco SET estado = 'ignorada' WHERE id = ? AND estado = 'pendiente'", params: [linea_id] },
    GUARDA_SIN_CAMBIOS,
  ]);
}

/**
 * Returns a reconciled or ignored line to pending and its movement to unreconciled, in one batch. What a
 * pairing created (a receipt, payment or movement) stays, now unreconciled. A line already pending
 * fails with `dato_cambiado`.
 */
export async function deshacer_conciliacion(linea_id: string): Promise<void> {
  await escribir_lote([
    {
      sql:
        "UPDATE cuenzo_movimientos SET conciliado = 0 WHERE id = (SELECT movimiento_id FROM cuenzo_lineas_banco " +
        "WHERE id = ? AND estado = 'conciliada')",
      params: [linea_id],
    },
    {
      sql: "UPDATE cuenzo_lineas_banco SET estado = 'pendiente', movimiento_id = NULL WHERE id = ? AND estado <> 'pendiente'",
      params: [linea_id],
    },
    GUARDA_SIN_CAMBIOS,
  ]);
}
