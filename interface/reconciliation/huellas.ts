// The text normalisation shared by header recognition and fingerprints, and the fingerprint of a
// statement line: what makes the same bank line read from two overlapping files recognisable.

const MARCAS_COMBINANTES = /[\u0300-\u036f]/g;
const FUERA_DE_ALFABETO = /[^a-z0-9]/g;

/** The text decomposed (NFD), without combining marks, in lower case, keeping only a-z and 0-9:
 * "Depósito Nº 45" gives "depositon45", "ÑANDÚ" gives "nandu". */
export function normalizar_texto(texto: string): string {
  return texto.normalize("NFD").replace(MARCAS_COMBINANTES, "").toLowerCase().replace(FUERA_DE_ALFABETO, "");
}

const SEPARA_PALABRAS = /[^\p{L}\p{M}\p{N}]+/u;

/** The words of a text, split at every character that is neither a letter, a mark nor a digit, each
 * then normalised; empty words are dropped: "Fecha de la transacción" gives fecha, de, la, transaccion,
 * "Dep." gives dep. */
export function palabras_normalizadas(texto: string): string[] {
  return texto.split(SEPARA_PALABRAS).map(normalizar_texto).filter((p) => p !== "");
}

/** Date, amount in cents as a plain integer, normalised description and normalised reference joined by
 * "|": 2026-03-14, -1250000, "Pago alquiler, marzo", "" give "2026-03-14|-1250000|pagoalquilermarzo|". */
export function huella_linea(fecha: string, monto_c: number, descripcion: string, referencia: string): string {
  return [fecha, String(Math.trunc(monto_c)), normalizar_texto(descripcion), normalizar_texto(referencia)].join("|");
}

/** The first `n` characters counted as code points, so a character outside the basic plane is never split. */
export function cortar(texto: string, n: number): string {
  if (texto.length <= n) return texto;
  let i = 0;
  for (let k = 0; k < n && i < texto.length; k++) i += texto.codePointAt(i)! > 0xffff ? 2 : 1;
  return texto.slice(0, i);
}
