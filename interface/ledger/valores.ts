// Amounts: every amount that the books keep or pass around is a signed integer number of cents of its
// currency. Fractions of a cent live only inside a computation and leave it through `redondear`.
// Every function here returns a safe integer (never -0, never a number that JSON would write with an
// exponent, which the host would bind as REAL). Dates: every date a writer keeps passes `es_fecha`.

import { ErrorFecha } from "./errores";
import { fecha_local, texto_fecha } from "./fechas";

/** The optional minus, then digits and marks only; what the decimal part is comes after. */
const FORMA_MONTO = /^-?[0-9.,]*$/;
/** A final point or comma followed by one or two digits: the decimal mark and the decimals. */
const DECIMALES_AL_FINAL = /[.,]([0-9]{1,2})$/;

function sin_cero_negativo(n: number): number {
  return n === 0 ? 0 : n;
}

function entero_seguro(n: number): number | null {
  return Number.isSafeInteger(n) ? sin_cero_negativo(n) : null;
}

/**
 * What the user typed (or a number of currency units) as integer cents, or null when it cannot be read.
 * Both 1.234,56 and 1,234.56 read as 123456; a mark followed by exactly one or two digits at the end is
 * the decimal mark, every other point and comma groups digits (1.234 and 1,234 are 123400). Blanks
 * anywhere are ignored. Signs are the caller's business: a negative amount reads as negative.
 */
export function a_centavos(valor: string | number | null | undefined): number | null {
  if (typeof valor === "number") {
    if (!Number.isFinite(valor)) return null;
    return entero_seguro(Math.round(valor * 100));
  }
  if (typeof valor !== "string") return null;
  const texto = valor.replace(/\s+/gu, "");
  if (texto === "" || !FORMA_MONTO.test(texto)) return null;
  const negativo = texto.startsWith("-");
  const cuerpo = negativo ? texto.slice(1) : texto;
  const decimal = DECIMALES_AL_FINAL.exec(cuerpo);
  const decimales = decimal ? decimal[1]! : "";
  const parte_entera = (decimal ? cuerpo.slice(0, decimal.index) : cuerpo).replace(/[.,]/g, "");
  if (parte_entera === "" && decimales === "") return null;
  const enteros = parte_entera === "" ? 0 : Number(parte_entera);
  const centavos = enteros * 100 + Number(decimales.padEnd(2, "0"));
  if (!Number.isSafeInteger(centavos)) return null;
  return sin_cero_negativo(negativo ? -centavos : centavos);
}

/** Rounds half away from zero: 2.5 gives 3, -2.5 gives -3, 0.49 gives 0 (never -0). */
export function redondear(x: number): number {
  return sin_cero_negativo(Math.sign(x) * Math.round(Math.abs(x)));
}

/** `pct` per cent of an amount in cents, rounded half away from zero (the multiplication first). */
export function porcentaje_de(monto_c: number, pct: number): number {
  return redondear((monto_c * pct) / 100);
}

/** Cents as plain text with two decimals and a point, no grouping: 123450 gives "1234.50"; null gives "". */
export function centavos_a_texto(centavos: number | null | undefined): string {
  if (centavos === null || centavos === undefined || !Number.isFinite(centavos)) return "";
  const c = Math.round(centavos);
  const absoluto = Math.abs(c);
  const unidades = Math.floor(absoluto / 100);
  const resto = absoluto % 100;
  return `${c < 0 ? "-" : ""}${unidades}.${String(resto).padStart(2, "0")}`;
}

const formatos_dinero = new Map<string, Intl.NumberFormat | null>();

function formato_de(moneda: string, locale: string): Intl.NumberFormat | null {
  const clave = `${locale}|${moneda}`;
  let formato = formatos_dinero.get(clave);
  if (formato === undefined) {
    try {
      formato = new Intl.NumberFormat(locale, {
        style: "currency",
        currency: moneda,
        minimumFractionDigits: 2,
        maximumFractionDigits: 2,
      });
    } catch {
      formato = null;
    }
    formatos_dinero.set(clave, formato);
  }
  return formato;
}

/**
 * An amount in the locale's currency format with exactly two decimals. A code the formatter refuses gives
 * the plain text of `centavos_a_texto`, a blank and the code.
 */
export function formato_dinero(centavos: number, moneda: string, locale = "es-CR"): string {
  const c = sin_cero_negativo(centavos);
  const formato = formato_de(moneda, locale);
  if (!formato) return `${centavos_a_texto(c)} ${moneda}`;
  return formato.format(c / 100);
}

// The date and identifier functions live beside these; importing them from here works too.
export { fecha_local, formato_fecha, texto_fecha } from "./fechas";
export { nuevo_id } from "./ids";

const FORMA_FECHA = /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/;
const PRIMER_DIA = "1900-01-01";
const ULTIMO_DIA = "2999-12-31";

/** A date the books can keep: YYYY-MM-DD naming a real day (2026-02-30 does not) from 1900 to 2999. */
export function es_fecha(valor: unknown): valor is string {
  return (
    typeof valor === "string" &&
    FORMA_FECHA.test(valor) &&
    valor >= PRIMER_DIA &&
    valor <= ULTIMO_DIA &&
    texto_fecha(fecha_local(valor)) === valor
  );
}

/** The date itself when `es_fecha` holds; else `fecha_invalida`. Every writer of a required date calls it. */
export function fecha_requerida(valor: unknown): string {
  if (!es_fecha(valor)) throw new ErrorFecha("fecha_invalida");
  return valor;
}

/** What a form may send for a date field: a day (`es_fecha`), or for an optional one also a blank. */
export function fecha_aceptable(valor: string | null | undefined, opcional = false): boolean {
  return es_fecha(valor) || (opcional && (valor ?? "").trim() === "");
}

/** An optional date: null when absent or blank, else as `fecha_requerida`. */
export function fecha_opcional(valor: unknown): string | null {
  if (valor === null || valor === undefined || (typeof valor === "string" && valor.trim() === "")) return null;
  return fecha_requerida(valor);
}

/** A text as stored: trimmed, or null when blank. */
export function texto_o_nulo(valor: string | null | undefined): string | null {
  const limpio = (valor ?? "").trim();
  return limpio === "" ? null : limpio;
}
