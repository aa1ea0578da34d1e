// The words a statement file uses for what its cells mean beside the figures: the direction of a type
// cell, the words of a type column, the words that begin a totals or balance row, a card's payment
// lines, and the currency a cell or a column name names. Pure functions.

import { normalizar_texto, palabras_normalizadas } from "./huellas";

export type Sentido = "salida" | "entrada";

/** The first word of a type cell, normalised, says where the money went; a word on neither list is
 * not guessed. In a card's file a payment is money in; in a bank's, a "pago" is money out. */
const TIPOS_SALIDA: ReadonlySet<string> = new Set(["d", "db", "dr", "debito", "debit", "cargo", "retiro", "withdrawal", "pago", "salida", "egreso", "sale"]);
const TIPOS_ENTRADA: ReadonlySet<string> = new Set(["c", "cr", "credito", "credit", "abono", "deposito", "dep", "deposit", "devolucion", "reembolso", "refund",
  "entrada", "ingreso", "payment", "return"]);
const SIGNOS: ReadonlyMap<string, Sentido> = new Map([["+", "entrada"], ["-", "salida"], ["\u2212", "salida"]]);

/** "salida" or "entrada" by the cell's sign ("+", "-") or first word, "vacio" when it holds neither,
 * null when the word is on neither list. In a card's file (`tarjeta`) a "pago" is a payment to the
 * card: money in. */
export function sentido_del_tipo(celda: string, tarjeta = false): Sentido | "vacio" | null {
  const signo = SIGNOS.get(celda.trim());
  if (signo) return signo;
  const palabra = palabras_normalizadas(celda)[0];
  if (palabra === undefined) return "vacio";
  if (tarjeta && palabra === "pago") return "entrada";
  if (TIPOS_SALIDA.has(palabra)) return "salida";
  if (TIPOS_ENTRADA.has(palabra)) return "entrada";
  return null;
}

/** The whole cells a type column holds, normalised: a column all of whose cells are one of these, or a
 * sign, is the type column whatever its title. */
const CELDAS_DE_TIPO: ReadonlySet<string> = new Set(["d", "c", "db", "cr", "dr", "debito", "credito", "debit", "credit", "cargo", "abono", "sale",
  "payment", "return"]);

/** Whether a non-empty cell is only a direction word or sign. */
export function es_celda_de_tipo(celda: string): boolean {
  return SIGNOS.has(celda.trim()) || CELDAS_DE_TIPO.has(normalizar_texto(celda));
}

/** The words that open a row of totals or balances, in Spanish and English. */
const INICIOS_DE_RESUMEN: readonly (readonly string[])[] = [
  ["total"], ["totales"], ["totals"], ["subtotal"], ["subtotales"],
  ["saldo", "anterior"], ["saldo", "inicial"], ["saldo", "final"], ["saldo", "al"], ["saldo", "actual"],
  ["opening", "balance"], ["closing", "balance"], ["previous", "balance"], ["beginning", "balance"], ["ending", "balance"],
  ["starting", "balance"], ["balance", "forward"], ["balance", "brought", "forward"], ["balance", "as", "of"], ["balance", "at"],
];

/** Whether a cell begins with a totals or balance word ("TOTALES DEL PERIODO", "Saldo anterior"). */
export function abre_resumen(celda: string): boolean {
  const palabras = palabras_normalizadas(celda);
  return INICIOS_DE_RESUMEN.some((inicio) => inicio.every((p, i) => palabras[i] === p));
}

const INICIOS_DE_PAGO: readonly (readonly string[])[] = [["pago"], ["su", "pago"], ["payment"], ["abono"]];

/** Whether a card line's description says it is a payment to the card ("PAGO RECIBIDO", "SU PAGO"). */
export function es_pago_de_tarjeta(descripcion: string): boolean {
  const palabras = palabras_normalizadas(descripcion);
  return INICIOS_DE_PAGO.some((inicio) => inicio.every((p, i) => palabras[i] === p));
}

/** The words that name a currency, normalised ("local" is the colón of a Costa Rican card export). */
export const PALABRAS_MONEDA: ReadonlyArray<readonly [string, readonly string[]]> = [
  ["CRC", ["local", "colones", "colon", "crc"]],
  ["USD", ["dolares", "dollars", "dolar", "dollar", "usd"]],
  ["EUR", ["euros", "euro", "eur"]],
];
const SIGNOS_MONEDA: ReadonlyMap<string, string> = new Map([["₡", "CRC"], ["¢", "CRC"], ["$", "USD"], ["US$", "USD"], ["U$", "USD"], ["€", "EUR"], ["£", "GBP"]]);
const CODIGO = /^[A-Z]{3}$/u;

/** The currency a column's name names by one of its words, or undefined. */
export function moneda_de_nombre(nombre: string): string | undefined {
  const palabras = palabras_normalizadas(nombre);
  return PALABRAS_MONEDA.find(([, nombres]) => palabras.some((p) => nombres.includes(p)))?.[0];
}

/** The currency a currency column's cell names ("USD", "US$", "Dólares", "₡", "CRC", "COL"), or null
 * when it names none the program can tell: an empty cell, an unknown word. */
export function moneda_de_celda(celda: string): string | null {
  const limpio = celda.trim();
  if (limpio === "") return null;
  const por_nombre = moneda_de_nombre(limpio) ?? (normalizar_texto(limpio) === "col" ? "CRC" : undefined);
  if (por_nombre) return por_nombre;
  const signo = SIGNOS_MONEDA.get(limpio.toUpperCase());
  if (signo) return signo;
  return CODIGO.test(limpio.toUpperCase()) && /^[A-Za-z]{3}$/u.test(limpio) ? limpio.toUpperCase() : null;
}
