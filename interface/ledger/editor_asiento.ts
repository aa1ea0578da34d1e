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
}

/** A cell's cents: empty or unreadable counts as 0. */
export function monto_celda(texto: string): number {
  return a_centavos(texto) ?? 0;
}

export function resumir_editor(renglones: readonly RenglonEditor[], fecha: string): ResumenEditor {
  let debe_c = 0;
  let haber_c = 0;
  const lineas: LineaAsiento[] = [];
  for (const r of renglones) {
    const debe = monto_celda(r.debe);
    const haber = monto_celda(r.haber);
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
    puede_borrador: con_fecha && lineas.length >= 1,
    puede_mayorizar: con_fecha && cuadra,
    no_cuadra: lineas.length >= 2 && !cuadra,
  };
}

/** Typing in one side of a row empties its other side. */
export function escribir_lado(r: RenglonEditor, lado: "debe" | "haber", texto: string): RenglonEditor {
  return lado === "debe" ? { ...r, debe: texto, haber: texto === "" ? r.haber : "" } : { ...r, haber: texto, debe: texto === "" ? r.debe : "" };
}
