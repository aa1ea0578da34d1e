// Dates: the text YYYY-MM-DD of a day in the computer's local time zone, compared and sorted as text.
// All arithmetic works on local calendar days at midnight and answers through `texto_fecha`, so a
// daylight-saving change never shifts a date.

const DIA_MS = 86_400_000;

function dos(n: number): string {
  return String(n).padStart(2, "0");
}

function parte(texto: string | undefined): number {
  if (texto === undefined || texto.trim() === "") return 1;
  const n = Number(texto);
  return Number.isFinite(n) && n !== 0 ? Math.trunc(n) : 1;
}

/** The local day of a date text at midnight. A missing, zero or unreadable month or day counts as 1; an
 * out-of-range day or month rolls over as a calendar does (2026-02-30 is 2 March 2026). */
export function fecha_local(texto: string): Date {
  const [anio, mes, dia] = texto.split("-");
  const d = new Date(2000, 0, 1, 0, 0, 0, 0);
  // setFullYear keeps years 0 to 99 as they are (the constructor would map them to 19xx).
  d.setFullYear(Number(anio), parte(mes) - 1, parte(dia));
  d.setHours(0, 0, 0, 0);
  return d;
}

/** A local calendar day as YYYY-MM-DD. */
export function texto_fecha(d: Date): string {
  return `${String(d.getFullYear()).padStart(4, "0")}-${dos(d.getMonth() + 1)}-${dos(d.getDate())}`;
}

/** Today's date in local time. */
export function hoy(): string {
  return texto_fecha(new Date());
}

function mover(texto: string, cambio: (d: Date) => void): string {
  const d = fecha_local(texto);
  cambio(d);
  return texto_fecha(d);
}

/** The day `dias` days later (earlier when negative). */
export function sumar_dias(texto: string, dias: number): string {
  return mover(texto, (d) => d.setDate(d.getDate() + dias));
}

/** Whole days from `a` to `b`, positive when `b` is later (a 23- or 25-hour day still counts as one). */
export function dias_entre(a: string, b: string): number {
  const dias = Math.round((fecha_local(b).getTime() - fecha_local(a).getTime()) / DIA_MS);
  return dias === 0 ? 0 : dias;
}

/** The first seven characters followed by "-01". */
export function inicio_mes(texto: string): string {
  return `${texto.slice(0, 7)}-01`;
}

/** The last day of the date's month. */
export function fin_mes(texto: string): string {
  return mover(texto, (d) => d.setFullYear(d.getFullYear(), d.getMonth() + 1, 0));
}

/** The first day of the previous month. */
export function mes_anterior(texto: string): string {
  return mover(texto, (d) => d.setFullYear(d.getFullYear(), d.getMonth() - 1, 1));
}

/** The first day of the next month. */
export function mes_siguiente(texto: string): string {
  return mover(texto, (d) => d.setFullYear(d.getFullYear(), d.getMonth() + 1, 1));
}

/** The date itself, or the following Monday when it falls on a Saturday or a Sunday (no holidays). */
export function dia_habil(texto: string): string {
  const d = fecha_local(texto);
  const dia = d.getDay();
  if (dia === 6) d.setDate(d.getDate() + 2);
  else if (dia === 0) d.setDate(d.getDate() + 1);
  return texto_fecha(d);
}

const formatos_fecha = new Map<string, Intl.DateTimeFormat>();

function formato_de(locale: string): Intl.DateTimeFormat {
  let f = formatos_fecha.get(locale);
  if (!f) {
    f = new Intl.DateTimeFormat(locale, { day: "2-digit", month: "short", year: "numeric" });
    formatos_fecha.set(locale, f);
  }
  return f;
}

/** A date (or the first ten characters of a time stamp) in the locale's order with a two-digit day, the
 * short month name and the full year; a text that is not a date is shown as it is. */
export function formato_fecha(texto: string | null | undefined, locale = "es-CR"): string {
  if (!texto) return "";
  const diez = texto.slice(0, 10);
  const d = fecha_local(diez);
  if (Number.isNaN(d.getTime())) return diez;
  try {
    return formato_de(locale).format(d);
  } catch {
    return diez;
  }
}
