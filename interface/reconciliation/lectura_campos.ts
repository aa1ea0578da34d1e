// The readers of one statement file's pieces: the separator, the fields of a line, a date and an amount
// in the forms banks write them. Pure functions: nothing is read or written.

import { a_centavos, es_fecha } from "../ledger/valores";

const SEPARADORES = [",", ";", "\t", "|"] as const;

/** Splits one line into trimmed fields. A double quote opens a quoted part anywhere in a field; inside
 * it a doubled quote is one quote and the separator is text; text around the quoted part stays in the
 * field. An empty line gives one empty field. */
export function partir_linea_csv(linea: string, separador: string): string[] {
  // Runs of ordinary characters are copied as slices, so a long line costs one pass.
  const campos: string[] = [];
  let campo = "";
  let entre_comillas = false;
  let desde = 0;
  for (let i = 0; i < linea.length; i++) {
    const c = linea[i];
    if (c !== '"' && (entre_comillas || c !== separador)) continue;
    campo += linea.slice(desde, i);
    desde = i + 1;
    if (c === separador) {
      campos.push(campo.trim());
      campo = "";
    } else if (!entre_comillas) {
      entre_comillas = true;
    } else if (linea[i + 1] === '"') {
      campo += '"';
      i++;
      desde = i + 1;
    } else {
      entre_comillas = false;
    }
  }
  campos.push((campo + linea.slice(desde)).trim());
  return campos;
}

/** Of ",", ";", tab and "|", the one that splits the line into the most fields; a tie keeps the earlier
 * one, so a line none of them splits gives ",". */
export function elegir_separador(linea: string): string {
  let elegido: string = SEPARADORES[0];
  let mas = partir_linea_csv(linea, elegido).length;
  for (const s of SEPARADORES.slice(1)) {
    const n = partir_linea_csv(linea, s).length;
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

const ADORNOS_MONTO = /[A-Za-z₡$€£\s]/gu;
const ENTRE_PARENTESIS = /^\((.*)\)$/s;

/** A statement amount in integer cents, or null. Letters, currency signs and blanks are dropped; a text
 * wholly in parentheses is negative; then both 1.234,56 and 1,234.56 read. "(1.234,56)" gives -123456,
 * "₡ 1 234,56" 123456, "USD 50.00" 5000, "CR" null. */
export function leer_monto_extracto(texto: string): number | null {
  let limpio = texto.replace(ADORNOS_MONTO, "");
  const p = ENTRE_PARENTESIS.exec(limpio);
  if (p) limpio = `-${p[1]!}`;
  if (limpio === "" || limpio === "-") return null;
  return a_centavos(limpio);
}
