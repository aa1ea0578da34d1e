// The readers of one statement file's pieces: its records, the separator, the fields of a record, a
// date and an amount in the forms banks write them. Pure functions: nothing is read or written.

import { a_centavos, es_fecha } from "../ledger/valores";

const SEPARADORES = [",", ";", "\t", "|"] as const;

/** A blank before a field's text: a space, or a tab when the tab does not separate. */
function es_blanco(c: string, separadores: string): boolean {
  return c === " " || (c === "\t" && !separadores.includes("\t"));
}

/** Reads one record field by field. A double quote opens a quoted part only at the start of a field
 * (after blanks); anywhere else it is a character. Inside a quoted part a doubled quote is one quote
 * and the separator and line breaks are text; the text after the closing quote stays in the field.
 * Gives the number of fields, and adds each trimmed field to `campos` when given. */
function recorrer_linea(linea: string, separador: string, campos: string[] | null): number {
  // Runs of ordinary characters are copied as slices, so a long line costs one pass.
  let n = 0;
  let campo = "";
  let desde = 0;
  let estado: "inicio" | "texto" | "comillas" = "inicio";
  for (let i = 0; i < linea.length; i++) {
    const c = linea[i]!;
    if (estado === "comillas") {
      if (c !== '"') continue;
      if (campos) campo += linea.slice(desde, i);
      if (linea[i + 1] === '"') {
        if (campos) campo += '"';
        i++;
      } else {
        estado = "texto";
      }
      desde = i + 1;
    } else if (c === separador) {
      n++;
      if (campos) campos.push((campo + linea.slice(desde, i)).trim());
      campo = "";
      desde = i + 1;
      estado = "inicio";
    } else if (estado === "inicio") {
      if (c === '"') {
        if (campos) campo += linea.slice(desde, i);
        desde = i + 1;
        estado = "comillas";
      } else if (!es_blanco(c, separador)) {
        estado = "texto";
      }
    }
  }
  if (campos) campos.push((campo + linea.slice(desde)).trim());
  return n + 1;
}

/** One CSV record of a file: the line of the file where it starts (the first is 1), where its text
 * starts in the file's text, and its text without the line break that ends it. */
export interface Registro {
  linea: number;
  desde: number;
  texto: string;
}

/** The separators a record may use before the file's separator is known. */
export const TODOS_LOS_SEPARADORES = ",;\t|";

/**
 * The text's CSV records, one at a time: a line feed (with a carriage return before it) ends a record
 * unless it is inside a quoted part, which opens at the start of a field (after any of `separadores` or
 * the record's start, and blanks). A quoted part that never closes does not swallow the rest of the
 * file: its record is its own line, and from there on every line is a record (a quote that ran to the
 * end once closes nothing later, so a quote left open on every line costs one pass, not one per line).
 * `linea` and `desde` give the line and offset of the text's start in the file.
 */
export function* recorrer_registros(texto: string, separadores: string, linea = 1, desde = 0): Generator<Registro> {
  let i = 0;
  let sin_cierre = false;
  for (;;) {
    let al_inicio_de_campo = true;
    let entre_comillas = false;
    let saltos = 0;
    let j = i;
    if (sin_cierre) {
      const fin = texto.indexOf("\n", i);
      j = fin < 0 ? texto.length : fin;
    } else {
      for (; j < texto.length; j++) {
        const c = texto[j]!;
        if (entre_comillas) {
          if (c === '"') {
            if (texto[j + 1] === '"') j++;
            else entre_comillas = false;
          } else if (c === "\n") {
            saltos++;
          }
        } else if (c === "\n") {
          break;
        } else if (separadores.includes(c)) {
          al_inicio_de_campo = true;
        } else if (c === '"' && al_inicio_de_campo) {
          entre_comillas = true;
          al_inicio_de_campo = false;
        } else if (!es_blanco(c, separadores)) {
          al_inicio_de_campo = false;
        }
      }
      if (entre_comillas) {
        sin_cierre = true;
        const fin = texto.indexOf("\n", i);
        j = fin < 0 ? texto.length : fin;
        saltos = 0;
      }
    }
    const cuerpo = texto.slice(i, j);
    yield { linea, desde: desde + i, texto: cuerpo.endsWith("\r") ? cuerpo.slice(0, -1) : cuerpo };
    linea += saltos + 1;
    if (j >= texto.length) return;
    i = j + 1;
  }
}

/** Every record of the text (`recorrer_registros`), blank ones included. */
export function leer_registros(texto: string, separadores: string, linea = 1, desde = 0): Registro[] {
  return Array.from(recorrer_registros(texto, separadores, linea, desde));
}

/** The text's records that are not blank, at most `maximo` of them: the reading stops there. */
export function registros_con_texto(texto: string, separadores: string, maximo: number, linea = 1, desde = 0): Registro[] {
  const registros: Registro[] = [];
  if (maximo <= 0) return registros;
  for (const r of recorrer_registros(texto, separadores, linea, desde)) {
    if (!CON_TEXTO.test(r.texto)) continue;
    registros.push(r);
    if (registros.length >= maximo) break;
  }
  return registros;
}

/** A text holding something but white space. */
const CON_TEXTO = /\S/u;

/** Splits one record into trimmed fields (quotes as `recorrer_linea` reads them). An empty record gives
 * one empty field. */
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

/** Which comes first in a date written with the year last: the day ("día/mes") or the month. */
export type OrdenFechas = "dia" | "mes";

/** A statement date as YYYY-MM-DD, or null. The trimmed text's first ten characters must be the whole
 * date: year-month-day (separators "-" or "/") or, with the year last, day and month in `orden`
 * (separators "/", "." or "-"), and a day the books can keep (`es_fecha`). A time after a full-width
 * date, past a blank or a "T", is ignored ("2026-03-05 10:22"); after a short one it is not ("5/3/2026
 * 10:22" is null), and neither is anything else: "09/03/20226" is no 9 March 2022. */
export function leer_fecha_extracto(texto: string, orden: OrdenFechas = "dia"): string | null {
  const limpio = texto.trim();
  if (limpio.length > 10 && !DESPUES_DE_FECHA.test(limpio[10]!)) return null;
  const diez = limpio.slice(0, 10);
  const a = ANIO_PRIMERO.exec(diez);
  if (a) return fecha_existente(a[1]!, a[2]!, a[3]!);
  const d = DIA_PRIMERO.exec(diez);
  if (d) return orden === "dia" ? fecha_existente(d[3]!, d[2]!, d[1]!) : fecha_existente(d[3]!, d[1]!, d[2]!);
  return null;
}

/** What may follow a date of ten characters: a blank or the "T" before a time. */
const DESPUES_DE_FECHA = /^[\sT]$/u;

/** What a date cell with the year last proves about the file's order: "dia" or "mes" when only that
 * order reads it as a day, "ninguno" when it is in that form and proves neither (both or none read),
 * null when it is not in that form. */
export function orden_que_prueba(texto: string): OrdenFechas | "ninguno" | null {
  if (!DIA_PRIMERO.test(texto.trim().slice(0, 10))) return null;
  const dia = leer_fecha_extracto(texto, "dia") !== null;
  const mes = leer_fecha_extracto(texto, "mes") !== null;
  return dia === mes ? "ninguno" : dia ? "dia" : "mes";
}

/** A line break with the blanks around it. */
const SALTOS_DE_LINEA = /[ \t]*(?:\r\n|[\r\n])[ \t\r\n]*/g;
/** C0 controls but the tab (line breaks are handled before), DEL and the C1 controls. */
const CONTROLES = /[\u0000-\u0008\u000b-\u001f\u007f-\u009f]/g;

/** A description or reference cell as stored: line breaks (inside a quoted field) become one blank,
 * other control characters but the tab are removed, the ends trimmed. */
export function sin_controles(texto: string): string {
  return texto.replace(SALTOS_DE_LINEA, " ").replace(CONTROLES, "").trim();
}

/** What may stand beside the digits of an amount and is dropped: the currency codes and signs banks write
 * ("US$" is the dollar sign as local banks print it) and the grouping blanks (space, no-break space,
 * narrow no-break space). Any other letter or character is left in and makes the text unreadable. */
const MONEDA_AL_INICIO = /^([(\-\u2212]*)\s*(?:CRC|USD|EUR|GBP|US\$|[₡$€£])/iu;
const MONEDA_AL_FINAL = /(?:CRC|USD|EUR|GBP|US\$|[₡$€£])\s*(\)?)$/iu;
const BLANCOS_MONTO = /[\u0020\u00a0\u202f]/gu;
/** A run of grouping blanks between two digits, marked so the groups can be told apart. */
const BLANCOS_ENTRE_CIFRAS = /(\d)[\u0020\u00a0\u202f]+(?=\d)/gu;
const MARCA_DE_GRUPO = "\u0001";
const PRIMER_GRUPO_CON_BLANCO = /(?:^|\D)[1-9]\d{0,2}$/u;
const GRUPO_CON_BLANCO = /^\d{3}$/u;
const ULTIMO_GRUPO_CON_BLANCO = /^\d{3}(?!\d)/u;
const SIGNO_MENOS = /\u2212/gu;
const ENTRE_PARENTESIS = /^\((.*)\)$/su;
/** After the above, only digits, the marks and the minus sign may remain. */
const FUERA_DE_MONTO = /[^0-9.,-]/u;

/** Whether the blanks between digits group them as a grouping mark does: one to three digits before the
 * first, exactly three between two, three after the last ("1 234 567,89" groups; "12500 00" does not). */
function blancos_agrupan(texto: string): boolean {
  const grupos = texto.replace(BLANCOS_ENTRE_CIFRAS, `$1${MARCA_DE_GRUPO}`).split(MARCA_DE_GRUPO);
  if (grupos.length === 1) return true;
  return (
    PRIMER_GRUPO_CON_BLANCO.test(grupos[0]!) &&
    grupos.slice(1, -1).every((g) => GRUPO_CON_BLANCO.test(g)) &&
    ULTIMO_GRUPO_CON_BLANCO.test(grupos.at(-1)!)
  );
}

/** The text without the currency codes and signs before and after its figures (one inside them stays,
 * and makes it unreadable). */
function sin_monedas(texto: string): string {
  let t = texto.trim();
  for (let antes = ""; antes !== t; ) {
    antes = t;
    t = t.replace(MONEDA_AL_INICIO, "$1").replace(MONEDA_AL_FINAL, "$1").trim();
  }
  return t;
}

/** A statement amount in integer cents, or null. Currency codes and signs before or after the figures
 * and grouping blanks are dropped, the minus sign U+2212 reads as "-", a text wholly in parentheses is
 * negative; then both 1.234,56 and 1,234.56 read, and marks and blanks only where they group.
 * "(1.234,56)" gives -123456, "₡ 1 234,56" 123456, "USD 50.00" 5000; "CR", "1e5", "0x10", "15£.000,00"
 * and "12500 00" are null: a letter that is not a currency code, or a sign among the figures, is never
 * dropped. */
export function leer_monto_extracto(texto: string): number | null {
  const figuras = sin_monedas(texto);
  if (!blancos_agrupan(figuras)) return null;
  let limpio = figuras.replace(BLANCOS_MONTO, "").replace(SIGNO_MENOS, "-");
  const p = ENTRE_PARENTESIS.exec(limpio);
  if (p) limpio = `-${p[1]!}`;
  if (limpio === "" || limpio === "-" || FUERA_DE_MONTO.test(limpio)) return null;
  return a_centavos(limpio);
}
