// The readers of one statement file's pieces: the separator, the fields of a line, a date and an amount
// in the forms banks write them. Pure functions: nothing is read or written.

import { a_centavos, es_fecha } from "../ledger/valores";

const SEPARADORES = [",", ";", "\t", "|"] as const;

/** Reads one line field by field. A double quote opens a quoted part anywhere in a field; inside it a
 * doubled quote is one quote and the separator is text; text around the quoted part stays in the
 * field. Gives the number of fields, and adds each trimmed field to `campos` when given. */
function recorrer_linea(linea: string, separador: string, campos: string[] | null): number {
  // Runs of ordinary characters are copied as slices, so a long line costs one pass.
  let n = 0;
  let campo = "";
  let entre_comillas = false;
  let desde = 0;
  for (let i = 0; i < linea.length; i++) {
    const c = linea[i];
    if (c !== '"' && (entre_comillas || c !== separador)) continue;
    if (campos && i > desde) campo += linea.slice(desde, i);
    desde = i + 1;
    if (c === separador) {
      n++;
      if (campos) campos.push(campo === "" ? "" : campo.trim());
      campo = "";
    } else if (!entre_comillas) {
      entre_comillas = true;
    } else if (linea[i + 1] === '"') {
      if (campos) campo += '"';
      i++;
      desde = i + 1;
    } else {
      entre_comillas = false;
    }
  }
  if (campos) campos.push((campo + linea.slice(desde)).trim());
  return n + 1;
}

/** Splits one line into trimmed fields (quotes as `recorrer_linea` reads them). An empty line gives one
 * empty field. */
export function partir_linea_csv(linea: string, separador: string): string[] {
  const campos: string[] = [];
  recorrer_linea(linea, separador, campos);
  return campos;
}

/** Of ",", ";", tab and "|", the one that splits the line into the most fields; a tie keeps the earlier
 * one, so a line none of them splits gives ",". Fields are counted, not built. */
export function elegir_separador(linea: string): string {
  let elegido: string = SEPARADORES[0];
  let mas = recorrer_linea(linea, elegido, null);
  for (const s of SEPARADORES.slice(1)) {
    const n = recorrer_linea(linea, s, null);
    if (n > mas) {
      elegido = s;
      mas = n;
    }
  }
  return elegido;
}

const ANIO_PRIMERO = /^(\d{4})[-/](\d{1,2})[-/](\d{1,2})$/;
const DIA_PRIMERO = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/;

function fecha_existente(anio: string, mes: string, dia: string): string | null {
  const texto = `${anio}-${mes.padStart(2, "0")}-${dia.padStart(2, "0")}`;
  return es_fecha(texto) ? texto : null;
}

/** A statement date as YYYY-MM-DD, or null. The trimmed text's first ten characters must be the whole
 * date: year-month-day (separators "-" or "/") or day-month-year (separators "/", "." or "-"), always
 * the day before the month in the second form, and a day the books can keep (`es_fecha`). A time after a full-width
 * date is ignored ("2026-03-05 10:22"); after a short one it is not ("5/3/2026 10:22" is null). */
export function leer_fecha_extracto(texto: string): string | null {
  const diez = texto.trim().slice(0, 10);
  const a = ANIO_PRIMERO.exec(diez);
  if (a) return fecha_existente(a[1]!, a[2]!, a[3]!);
  const d = DIA_PRIMERO.exec(diez);
  if (d) return fecha_existente(d[3]!, d[2]!, d[1]!);
  return null;
}

/** What may stand beside the digits of an amount and is dropped: the currency codes and signs banks write
 * ("US$" is the dollar sign as local banks print it) and the grouping blanks (space, no-break space,
 * narrow no-break space). Any other letter or character is left in and makes the text unreadable. */
const ADORNOS_MONTO = /CRC|USD|EUR|GBP|US\$|[₡$€£\u0020\u00a0\u202f]/giu;
const SIGNO_MENOS = /\u2212/gu;
const ENTRE_PARENTESIS = /^\((.*)\)$/s;
/** After the above, only digits, the marks and the minus sign may remain. */
const FUERA_DE_MONTO = /[^0-9.,-]/u;

/** A statement amount in integer cents, or null. Currency codes and signs and grouping blanks are
 * dropped, the minus sign U+2212 reads as "-", a text wholly in parentheses is negative; then both
 * 1.234,56 and 1,234.56 read. "(1.234,56)" gives -123456, "₡ 1 234,56" 123456, "USD 50.00" 5000;
 * "CR", "1e5" and "0x10" are null: a letter that is not a currency code is never dropped. */
export function leer_monto_extracto(texto: string): number | null {
  let limpio = texto.replace(ADORNOS_MONTO, "").replace(SIGNO_MENOS, "-");
  const p = ENTRE_PARENTESIS.exec(limpio);
  if (p) limpio = `-${p[1]!}`;
  if (limpio === "" || limpio === "-" || FUERA_DE_MONTO.test(limpio)) return null;
  return a_centavos(limpio);
}
