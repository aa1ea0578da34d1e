// Whether a month's IVA is overdue: its due date has passed, there is something to pay, and no fiscal
// record says it was paid. The IVA tab and the overview's obligations stage show the same state.
import type { RegistroFiscal } from "./registros_fiscales";

export type EstadoVencimientoIva = "por_vencer" | "vencido";

export type RegistroDePago = Pick<RegistroFiscal, "impuesto" | "tipo" | "hasta" | "pagado">;

/**
 * Whether the IVA of `mes` ("YYYY-MM") is recorded as paid: an `iva` record of kind `pago`, or an `iva`
 * record of any kind with a payment date, whose period ends in that month.
 */
export function iva_pagado(mes: string, registros: readonly RegistroDePago[]): boolean {
  return registros.some((r) => r.impuesto === "iva" && (r.tipo === "pago" || r.pagado !== null) && r.hasta.slice(0, 7) === mes);
}

/** The state of the IVA of `mes`, due on `vence` (ISO days compare as text), on the day `hoy`. */
export function estado_vencimiento_iva(
  mes: string,
  vence: string,
  hoy: string,
  aPagar_c: number,
  registros: readonly RegistroDePago[],
): EstadoVencimientoIva {
  return vence < hoy && aPagar_c > 0 && !iva_pagado(mes, registros) ? "vencido" : "por_vencer";
}
