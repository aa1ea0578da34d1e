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

/** The characters Windows-1252 gives the bytes 0x80 to 0x9F (blank for the five it leaves undefined). */
const WINDOWS_1252_ALTOS = "€\u0000‚ƒ„…†‡ˆ‰Š‹Œ\u0000Ž\u0000\u0000‘’“”•–—˜™š›œ\u0000žŸ";
const DE_WINDOWS_A_C1 = new Map<string, string>(
  [...WINDOWS_1252_ALTOS].flatMap((c, i) => (c === "\u0000" ? [] : [[c, String.fromCharCode(0x80 + i)] as [string, string]])),
);

const FUERA_DE_ASCII = /[^\u0000-\u007f]/gu;
const CON_FUERA_DE_ASCII = /[^\u0000-\u007f]/u;

/** A text's UTF-8 bytes read as Windows-1252, as a file that mixed UTF-8 lines with Windows-1252 ones
 * was read whole (the five bytes that code page leaves undefined dropped). */
function como_windows_1252(texto: string): string {
  let r = "";
  for (const b of new TextEncoder().encode(texto)) {
    if (b < 0x80 || b > 0x9f) r += String.fromCharCode(b);
    else if (WINDOWS_1252_ALTOS[b - 0x80] !== "\u0000") r += WINDOWS_1252_ALTOS[b - 0x80];
  }
  return r;
}

/**
 * The fingerprints a line had under the earlier readings of the program, so a line stored then is
 * still found as a duplicate of the same bank line: files read with every byte above 0x7F as Latin-1
 * and control characters kept (the cells as read, each Windows-1252 character as the control of its
 * byte); and files mixing UTF-8 and Windows-1252 lines read whole in one of them (a Windows-1252 line's
 * letters above 0x7F each a replacement character; a UTF-8 line as Windows-1252). `descripcion` and
 * `referencia` are the cells as read, `largos` their cuts.
 */
export function huellas_de_antes(fecha: string, monto_c: number, descripcion: string, referencia: string, largos: readonly [number, number],
  limpiar: (t: string) => string): string[] {
  const como_latin1 = (t: string): string => [...t].map((c) => DE_WINDOWS_A_C1.get(c) ?? c).join("");
  const huellas = [huella_linea(fecha, monto_c, cortar(como_latin1(descripcion), largos[0]), cortar(como_latin1(referencia), largos[1]))];
  const [d, r] = [limpiar(descripcion), limpiar(referencia)];
  if (CON_FUERA_DE_ASCII.test(d + r)) {
    const sin = (t: string, n: number) => cortar(t, n).replace(FUERA_DE_ASCII, "\ufffd");
    huellas.push(huella_linea(fecha, monto_c, sin(d, largos[0]), sin(r, largos[1])));
    huellas.push(huella_linea(fecha, monto_c, cortar(como_windows_1252(d), largos[0]), cortar(como_windows_1252(r), largos[1])));
  }
  return huellas;
}
