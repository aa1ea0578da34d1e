// The rules of the new-expense form, apart from its drawing: the defaults of each usage profile, the
// tax shown and sent, the due date a supplier sets, and what a save needs.
import type { Perfil } from "../shell/ajustes";
import { sumar_dias } from "../ledger/fechas";
import { a_centavos, porcentaje_de } from "../ledger/valores";
import { tope_impuesto_gasto } from "./gastos";

/** The rates the form offers, in order; the list is fixed. */
export const TASAS_GASTO = [13, 4, 2, 1, 0] as const;

export interface DefectosPerfil {
  tasa: number;
  /** Whether the two tax boxes (creditable IVA, deductible) are shown; when not, both are sent false. */
  casillas: boolean;
}

/** `personal`: 0 % and no tax boxes; any other profile, none chosen included: 13 % with both ticked. */
export function defectos_perfil(perfil: Perfil | null): DefectosPerfil {
  return perfil === "personal" ? { tasa: 0, casillas: false } : { tasa: 13, casillas: true };
}

export interface CifrasGasto {
  /** The amount read, or null while it does not read. */
  monto_c: number | null;
  /** The tax typed by hand when there is one (null while it does not read), else the computed one. */
  impuesto_c: number | null;
  /** Amount plus tax, a part that does not read counting 0. */
  total_c: number;
  /** The most tax the amount carries at the rate (what a save accepts). */
  tope_c: number;
}

/** The figures of the form: `impuesto_texto` is the tax typed by hand, or null when none is; both
 * read as amounts of `moneda` when it is given (the ceiling is that currency's, colones' when none). */
export function cifras_gasto(monto_texto: string, tasa: number, impuesto_texto: string | null, moneda?: string): CifrasGasto {
  const monto_c = a_centavos(monto_texto, moneda);
  const impuesto_c = impuesto_texto !== null ? a_centavos(impuesto_texto, moneda) : porcentaje_de(monto_c ?? 0, tasa);
  return { monto_c, impuesto_c, total_c: (monto_c ?? 0) + (impuesto_c ?? 0), tope_c: tope_impuesto_gasto(monto_c ?? 0, tasa, moneda ?? "CRC") };
}

/** A supplier with days to pay above 0 sets the due date to the expense's date plus those days. */
export function vence_por_proveedor(fecha: string, dias_credito: number | null | undefined, vence_actual: string): string {
  return dias_credito && dias_credito > 0 ? sumar_dias(fecha, dias_credito) : vence_actual;
}

export interface FaltasGasto {
  descripcion: boolean;
  monto: boolean;
  impuesto: boolean;
  cuenta: boolean;
}

/** What stops a save: blank description, amount not above 0, tax below 0 or above the rate's, no account when paid. */
export function faltas_gasto(d: {
  descripcion: string;
  cifras: CifrasGasto;
  ya_pagado: boolean;
  hay_cuenta: boolean;
}): FaltasGasto {
  return {
    descripcion: d.descripcion.trim() === "",
    monto: d.cifras.monto_c === null || d.cifras.monto_c <= 0,
    impuesto: d.cifras.impuesto_c === null || d.cifras.impuesto_c < 0 || d.cifras.impuesto_c > d.cifras.tope_c,
    cuenta: d.ya_pagado && !d.hay_cuenta,
  };
}

export const puede_guardar_gasto = (f: FaltasGasto) => !f.descripcion && !f.monto && !f.impuesto && !f.cuenta;

/** The pay button is on when the amount reads above 0 and not above the balance, with an account and a reference. */
export function puede_pagar(d: {
  monto_texto: string;
  moneda?: string;
  saldo_c: number;
  hay_cuenta: boolean;
  referencia: string;
}): boolean {
  const monto = a_centavos(d.monto_texto, d.moneda);
  return monto !== null && monto > 0 && monto <= d.saldo_c && d.hay_cuenta && d.referencia.trim() !== "";
}

/** The state shown for an expense: a pending one due before today is overdue (never stored). */
export function estado_visto(g: { estado: string; vence: string | null }, hoy: string): string {
  return g.estado === "pendiente" && g.vence !== null && g.vence < hoy ? "vencido" : g.estado;
}
