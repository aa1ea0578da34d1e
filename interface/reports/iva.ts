// The monthly IVA in colones: the tax of the month's invoices, less that of its credit notes, less the
// creditable tax of its expenses, less the balance in favour carried from the month before. The figures
// come from the documents and expenses themselves (not the ledger), each in the month it happened, and
// its void in the month the void counts in (mes_de_anulacion.ts); nothing is stored.

import { leer_filas } from "../ledger/datos";
import { dia_habil, fin_mes, inicio_mes, mes_anterior, mes_siguiente } from "../ledger/fechas";
import type { Ajustes } from "../shell/ajustes";
import { documentos_fiscales, gastos_fiscales, type SumaDocumentos, type SumaGastos } from "./hechos_fiscales";
import { a_colones, leer_tipos_cambio, type TipoCambio } from "./tipos_cambio";

/** An amount that no rate converts: its currency and date. */
export interface Faltante {
  moneda: string;
  fecha: string;
}

export interface CifrasIva {
  mes: string;
  debito_c: number;
  notas_c: number;
  credito_c: number;
  ventasGravadas_c: number;
  ventasExentas_c: number;
  faltan: Faltante[];
  documentos: number;
}

export interface IvaMes extends CifrasIva {
  saldoAnterior_c: number;
  neto_c: number;
  aPagar_c: number;
  aFavor_c: number;
  vence: string;
}

/**
 * A converter that notes each amount no rate converts (and counts it as 0). `filas` equal rows of the
 * same amount each (`monto_c` is their sum) are converted as that many rows: one amount converted and
 * rounded by itself, times `filas`, and noted `filas` times when no rate converts it.
 */
export function convertidor(tasas: readonly TipoCambio[], faltan: Faltante[]) {
  return (monto_c: number, moneda: string, fecha: string, filas = 1): number => {
    if (moneda === "CRC") return monto_c;
    const c = a_colones(monto_c / filas, moneda, fecha, tasas);
    if (c === null) {
      for (let i = 0; i < filas; i++) faltan.push({ moneda, fecha });
      return 0;
    }
    return c * filas;
  };
}

/**
 * The figures of one month from its documents, creditable expenses and the voids dated in it (as summed
 * by the store), each converted by itself at its document's date: a void counts with the opposite sign.
 * The sales figures come from the document's lines (taxed above 0 %, exempt at 0 %); a credit note
 * changes neither.
 */
export function sumar_iva(mes: string, documentos: readonly SumaDocumentos[], gastos: readonly SumaGastos[], tasas: readonly TipoCambio[]): CifrasIva {
  const faltan: Faltante[] = [];
  const colones = convertidor(tasas, faltan);
  const c: CifrasIva = { mes, debito_c: 0, notas_c: 0, credito_c: 0, ventasGravadas_c: 0, ventasExentas_c: 0, faltan, documentos: 0 };
  for (const d of documentos) {
    const impuesto = d.signo * colones(d.impuesto_c, d.moneda, d.fecha, d.filas);
    if (d.tipo === "factura") {
      c.debito_c += impuesto;
      if (d.gravadas_c !== 0) c.ventasGravadas_c += d.signo * colones(d.gravadas_c, d.moneda, d.fecha, d.filas);
      if (d.exentas_c !== 0) c.ventasExentas_c += d.signo * colones(d.exentas_c, d.moneda, d.fecha, d.filas);
    } else {
      c.notas_c += impuesto;
    }
    c.documentos += d.filas;
  }
  for (const g of gastos) {
    c.credito_c += g.signo * colones(g.impuesto_c, g.moneda, g.fecha, g.filas);
    c.documentos += g.filas;
  }
  // A void's −0 is shown as 0.
  for (const k of ["debito_c", "notas_c", "credito_c", "ventasGravadas_c", "ventasExentas_c"] as const) c[k] = c[k] || 0;
  return c;
}

/**
 * The IVA figures of each month from that of `desde` to that of `hasta`, oldest first, from one grouped
 * read of the documents and one of the expenses of the whole span, summed per month in the store. A row
 * belongs to the month of the date it counts on, exactly as a read of that month alone takes it.
 */
export async function cifras_iva_meses(desde: string, hasta: string, tasas: readonly TipoCambio[]): Promise<CifrasIva[]> {
  const inicio = inicio_mes(desde);
  const final = fin_mes(hasta);
  const [documentos, gastos] = await Promise.all([documentos_fiscales(inicio, final), gastos_fiscales(inicio, final, "acreditables")]);
  const meses: CifrasIva[] = [];
  for (let m = inicio; m <= final; m = mes_siguiente(m)) {
    const mes = m.slice(0, 7);
    const del_mes = <T extends { mes: string }>(grupos: readonly T[]) => grupos.filter((g) => g.mes === mes);
    meses.push(sumar_iva(mes, del_mes(documentos), del_mes(gastos), tasas));
  }
  return meses;
}

/** The IVA's due day: the setting, 15 when missing or 0, kept within 1 … 28. */
export function dia_vence_iva(valor: unknown): number {
  const n = typeof valor === "number" && Number.isFinite(valor) ? Math.trunc(valor) : 0;
  return n === 0 ? 15 : Math.min(28, Math.max(1, n));
}

/** The due date of a month's IVA: that day of the next month, moved off a weekend. */
export function vence_iva(fecha: string, dia: number): string {
  return dia_habil(`${mes_siguiente(fecha).slice(0, 8)}${String(dia).padStart(2, "0")}`);
}

/**
 * The IVA of the month of `fecha` with the carry of the twelve months before it: each month's balance
 * in favour goes into the next, a payable month resets it to 0, and a recorded balance in favour for a
 * month replaces what that month computes.
 */
export async function iva_del_mes(fecha: string, ajustes: Pick<Ajustes, "diaVenceIva">): Promise<IvaMes> {
  let primero = inicio_mes(fecha);
  for (let i = 0; i < 12; i++) primero = mes_anterior(primero);
  // The rates first (the months' figures convert with them), the records meanwhile; then the twelve
  // months before and the month itself, from one read of each kind sent together.
  const [registros, meses] = await Promise.all([
    leer_filas<{ hasta: string; monto_c: number }>(
      "SELECT hasta, monto_c FROM cuenzo_registros_fiscales " +
        "WHERE impuesto = 'iva' AND tipo = 'saldo_favor' AND moneda = 'CRC' ORDER BY rowid",
    ),
    leer_tipos_cambio().then((tasas) => cifras_iva_meses(primero, fecha, tasas)),
  ]);
  let saldo = 0;
  let m = primero;
  for (let i = 0; i < 12; i++) {
    const registro = registros.find((r) => r.hasta.slice(0, 7) === m.slice(0, 7));
    if (registro) {
      saldo = registro.monto_c;
    } else {
      const c = meses[i]!;
      saldo = Math.max(-(c.debito_c - c.notas_c - c.credito_c - saldo), 0);
    }
    m = mes_siguiente(m);
  }
  const c = meses[12]!;
  const neto_c = c.debito_c - c.notas_c - c.credito_c - saldo;
  return {
    ...c,
    saldoAnterior_c: saldo,
    neto_c,
    aPagar_c: Math.max(neto_c, 0),
    aFavor_c: Math.max(-neto_c, 0) || 0,
    vence: vence_iva(fecha, dia_vence_iva(ajustes.diaVenceIva)),
  };
}
