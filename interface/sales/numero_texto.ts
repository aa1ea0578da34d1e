// The number of a decimal text typed by the user (a quantity, a percentage, a tax rate): digits with an
// optional decimal part, the first comma read as a decimal point. Anything else is not a number, so
// "13abc", "1e3", "0x10", "Infinity" and "1.234,5" never pass for one.

const FORMA_DECIMAL = /^-?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)$/;

/** The number of the text, or null when it is not a plain decimal number. */
export function numero_de_texto(texto: string): number | null {
  const limpio = texto.trim().replace(",", ".");
  if (!FORMA_DECIMAL.test(limpio)) return null;
  const n = Number(limpio);
  return Number.isFinite(n) ? n : null;
}
