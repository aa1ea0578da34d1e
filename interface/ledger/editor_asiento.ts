// The rules of the manual entry editor, apart from its drawing: how its rows read, what the foot shows
// and which buttons are enabled.

import type { LineaAsiento } from "./asientos";
import { a_centavos, es_fecha } from "./valores";

export interface RenglonEditor {
  /** A key for drawing, stable while the row lives. */
  clave: number;
  cuenta_id: string;
  detalle: string;
  debe: string;
  haber: string;
}

export interface ResumenEditor {
  debe_c: number;
  haber_c: number;
  diferencia_c: number;
  /** The rows with an account and a non-zero amount, as the lines to save. */
  lineas: LineaAsiento[];
  puede_borrador: boolean;
  puede_mayorizar: boolean;
  /** The warning that debit and credit must be equal. */
  no_cuadra: boolean;
  /** Some cell holds a text that does not read as an amount: nothing can be saved until it is mended. */
  ilegible: boolean;
}

/** A cell's cents: empty counts as 0; a text that does not read as an amount of `moneda` is null. */
export function monto_celda(texto: string, moneda?: string): number | null {
  return texto.trim() === "" ? 0 : a_centavos(texto, moneda);
}

export function resumir_editor(renglones: readonly RenglonEditor[], fecha: string, moneda?: string): ResumenEditor {
  let debe_c = 0;
  let haber_c = 0;
  let ilegible = false;
  const lineas: LineaAsiento[] = [];
  for (const r of renglones) {
    const leido_debe = monto_celda(r.debe, moneda);
    const leido_haber = monto_celda(r.haber, moneda);
    if (leido_debe === null || leido_haber === null) ilegible = true;
    const debe = leido_debe ?? 0;
    const haber = leido_haber ?? 0;
    debe_c += debe;
    haber_c += haber;
    if (r.cuenta_id !== "" && (debe !== 0 || haber !== 0)) {
      lineas.push({ cuenta_id: r.cuenta_id, debe_c: debe, haber_c: haber, detalle: r.detalle === "" ? null : r.detalle });
    }
  }
  const con_fecha = es_fecha(fecha);
  const cuadra = debe_c === haber_c && debe_c > 0 && lineas.length >= 2;
  return {
    debe_c,
    haber_c,
    diferencia_c: debe_c - haber_c,
    lineas,
    puede_borrador: con_fecha && !ilegible && lineas.length >= 1,
    puede_mayorizar: con_fecha && !ilegible && cuadra,
    no_cuadra: lineas.length >= 2 && !cuadra,
    ilegible,
  };
}

/** Typing in one side of a row empties its other side. */
export function escribir_lado(r: RenglonEditor, lado: "debe" | "haber", texto: string): RenglonEditor {
  return lado === "debe" ? { ...r, debe: texto, haber: texto === "" ? r.haber : "" } : { ...r, haber: texto, debe: texto === "" ? r.debe : "" };
}
