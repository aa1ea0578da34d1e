// For tests in Node: bank accounts and movements made through the bank's own operations, so the books
// the overview, the forecast, the budgets and the alerts read are the books the program keeps. Only
// tests import this file.
import { crear_cuenta_banco, leer_cuentas_banco, registrar_movimiento, type TipoCuentaBanco } from "../accounts";
import { sumar_dias } from "../ledger/fechas";

export const HOY = "2026-06-30";

/** A bank account (no opening balance unless given); gives its id. */
export function cuenta(
  nombre: string,
  opciones: { tipo?: TipoCuentaBanco; moneda?: string; saldo_inicial_c?: number; minimo_c?: number | null } = {},
): Promise<string> {
  return crear_cuenta_banco({
    nombre,
    tipo: opciones.tipo ?? "banco",
    moneda: opciones.moneda ?? "CRC",
    saldo_inicial_c: opciones.saldo_inicial_c ?? 0,
    fecha_inicial: sumar_dias(HOY, -200),
    alerta_minimo_c: opciones.minimo_c ?? null,
  });
}

/** A manual income (amount above 0) or expense (below 0) on the account, `dias` days before HOY. */
export function movimiento(cuenta_banco_id: string, dias: number, neto_c: number, categoria_id?: string): Promise<string> {
  return registrar_movimiento({
    cuenta_banco_id,
    tipo: neto_c > 0 ? "ingreso" : "egreso",
    monto_c: Math.abs(neto_c),
    fecha: sumar_dias(HOY, -dias),
    categoria_id: categoria_id ?? (neto_c > 0 ? "cat-otros-ingresos" : "cat-otros-gastos"),
    descripcion: "Movimiento de prueba",
  });
}

export async function cuenta_contable_de(cuenta_banco_id: string): Promise<string> {
  const c = (await leer_cuentas_banco(true)).find((x) => x.id === cuenta_banco_id);
  return c!.cuenta_contable_id;
}
