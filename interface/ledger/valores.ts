// Amounts: every amount that the books keep or pass around is a signed integer number of cents of its
// currency. Fractions of a cent live only inside a computation and leave it through `redondear`.
// Every function here returns a safe integer (never -0, never a number that JSON would write with an
// exponent, which the host would bind as REAL). Dates: every date a writer keeps passes `es_fecha`.

import { ErrorContable, ErrorFecha } from "./errores";
import { fecha_local, texto_fecha } from "./fechas";

import { idiomas, locales_idioma } from "../shell/idioma";

/** Digits and marks only; what the decimal part is comes after. */
const FORMA_CIFRAS = /^[0-9.,]*$/;
/** The first group of a grouped figure: one to three digits, not beginning with 0. */
const PRIMER_GRUPO = /^[1-9][0-9]{0,2}$/;
const GRUPO = /^[0-9]{3}$/;
const DECIMALES = /^[0-9]{1,2}$/;
/**
 * An amount with its blanks removed, as typed or as `formato_dinero` writes it in any language: the
 * minus, a currency sign or code before the figures (the minus may also follow it: "₡-12500,00"), the
 * figures, a currency sign or code after them ("12.500,00€").
 */
const FORMA_MONTO = /^(-?)([^0-9.,-]*)(-?)([0-9.,]*)([^0-9.,-]*)$/u;
/** Some currency's sign or code: "CRC", "₡", "US$", "$US", "€". */
const MARCA_MONEDA = /^(?:[A-Z]{3}|[A-Z]{0,3}\p{Sc}[A-Z]{0,3})$/u;

function sin_cero_negativo(n: number): number {
  return n === 0 ? 0 : n;
}

function entero_seguro(n: number): number | null {
  return Number.isSafeInteger(n) ? sin_cero_negativo(n) : null;
}

const marcas_por_moneda = new Map<string, Set<string>>();

/** The signs and codes the program writes for a currency in its languages, in capitals. */
function marcas_de(moneda: string): Set<string> {
  const codigo = moneda.toUpperCase();
  let marcas = marcas_por_moneda.get(codigo);
  if (!marcas) {
    marcas = new Set([codigo]);
    for (const idioma of idiomas) {
      const formato = formato_de(codigo, locales_idioma(idioma));
      for (const parte of formato?.formatToParts(1) ?? []) {
        if (parte.type === "currency") marcas.add(parte.value.toUpperCase());
      }
    }
    marcas_por_moneda.set(codigo, marcas);
  }
  return marcas;
}

/** Digits split at a grouping mark read as one integer when they group: a first group of one to three
 * digits (not beginning with 0), then groups of exactly three. */
function agrupadas(grupos: readonly string[]): string | null {
  if (!PRIMER_GRUPO.test(grupos[0]!)) return null;
  return grupos.slice(1).every((g) => GRUPO.test(g)) ? grupos.join("") : null;
}

/** The integer part and the decimals of figures (digits, points and commas, no sign), or null when
 * their marks do not read. Both marks: the last one is the decimal mark before one or two digits and
 * the other groups. One mark more than once: it groups. One mark once: the decimal mark before one or
 * two digits (or none: "5." is 5), else a grouping mark, which reads only where it groups: one to three
 * digits before it, not beginning with 0, and exactly three after ("12.500" reads; "1,2345",
 * "150000.000", "226,00000" and "0,001" do not). */
function partes_de_cifras(cuerpo: string): { enteros: string; decimales: string } | null {
  const puntos = cuerpo.split(".").length - 1;
  const comas = cuerpo.split(",").length - 1;
  if (puntos === 0 && comas === 0) return { enteros: cuerpo, decimales: "" };
  if (puntos > 0 && comas > 0) {
    const ultima = Math.max(cuerpo.lastIndexOf("."), cuerpo.lastIndexOf(","));
    const decimal = cuerpo[ultima]!;
    if ((decimal === "." ? puntos : comas) !== 1) return null;
    const decimales = cuerpo.slice(ultima + 1);
    if (!DECIMALES.test(decimales)) return null;
    const enteros = agrupadas(cuerpo.slice(0, ultima).split(decimal === "." ? "," : "."));
    return enteros === null ? null : { enteros, decimales };
  }
  const marca = puntos > 0 ? "." : ",";
  const partes = cuerpo.split(marca);
  if (partes.length > 2) {
    const enteros = agrupadas(partes);
    return enteros === null ? null : { enteros, decimales: "" };
  }
  const [antes, despues] = partes as [string, string];
  if (despues.length <= 2) return { enteros: antes, decimales: despues };
  const enteros = agrupadas(partes);
  return enteros === null ? null : { enteros, decimales: "" };
}

/** The figures of an amount (digits, points and commas, no sign) as integer cents, or null. */
function centavos_de_cifras(cuerpo: string): number | null {
  if (!FORMA_CIFRAS.test(cuerpo)) return null;
  const partes = partes_de_cifras(cuerpo);
  if (partes === null) return null;
  const { enteros, decimales } = partes;
  if (enteros === "" && decimales === "") return null;
  const centavos = (enteros === "" ? 0 : Number(enteros)) * 100 + Number(decimales.padEnd(2, "0"));
  return Number.isSafeInteger(centavos) ? centavos : null;
}

/**
 * What the user typed or pasted (or a number of currency units) as integer cents, or null when it cannot
 * be read. It reads every amount the program shows: "₡12 500,00", "USD 12 500,00", "CRC 12,500.00",
 * "12 500,00 CRC", "-₡12 500,00", with the minus "-" or "−" (U+2212), and plain figures. Both 1.234,56 and
 * 1,234.56 read as 123456, 1.234 and 1,234 as 123400; grouping marks read only where they group
 * (`partes_de_cifras`): "1.5.5", "12,34,56", "1,2.3", "1.234,567", "1,2345" and "0,001" do not read. Blanks
 * anywhere are ignored.
 * A currency sign or code must be one the program writes for `moneda` when that is given (so "USD 5"
 * does not pass for colones), else any currency's. Signs are the caller's business: a negative amount
 * reads as negative.
 */
export function a_centavos(valor: string | number | null | undefined, moneda?: string): number | null {
  if (typeof valor === "number") {
    if (!Number.isFinite(valor)) return null;
    return entero_seguro(Math.round(valor * 100));
  }
  if (typeof valor !== "string") return null;
  const texto = valor.replace(/\s+/gu, "").replace(/\u2212/gu, "-");
  const partes = FORMA_MONTO.exec(texto);
  if (!partes) return null;
  const [, menos_antes, marca_antes, menos_despues, cifras, marca_despues] = partes as unknown as string[];
  if (menos_antes && menos_despues) return null;
  if (menos_despues && !marca_antes) return null;
  if (marca_antes && marca_despues) return null;
  const marca = (marca_antes || marca_despues)!.toUpperCase();
  if (marca !== "") {
    if (moneda !== undefined ? !marcas_de(moneda).has(marca) : !MARCA_MONEDA.test(marca)) return null;
  }
  const centavos = centavos_de_cifras(cifras!);
  if (centavos === null) return null;
  return sin_cero_negativo(menos_antes || menos_despues ? -centavos : centavos);
}

const FORMA_MONEDA = /^[A-Z]{3}$/;

/** Three capital letters A–Z: the shape of every stored currency (the audit checks it). */
export function es_codigo_moneda(valor: unknown): valor is string {
  return typeof valor === "string" && FORMA_MONEDA.test(valor);
}

/**
 * A currency code written where the settings' list does not apply (the settings themselves, an exchange
 * rate, a fiscal record): upper-cased, it must be three letters A–Z; else `moneda_invalida`. Gives the
 * upper-cased code.
 */
export function codigo_moneda_de(valor: unknown): string {
  const codigo = typeof valor === "string" ? valor.trim().toUpperCase() : null;
  if (!es_codigo_moneda(codigo)) throw new ErrorContable("moneda_invalida");
  return codigo;
}

/** Rounds half away from zero: 2.5 gives 3, -2.5 gives -3, 0.49 gives 0 (never -0). */
export function redondear(x: number): number {
  return sin_cero_negativo(Math.sign(x) * Math.round(Math.abs(x)));
}

/**
 * The exact value of a number as the shortest decimal text that reads back as it (what `String` writes:
 * 530.05 is "530.05", not the binary fraction below it): its digits as an integer and the power of ten
 * they are divided by. A rate typed as 530.05 is thus taken as 53005 / 100, exactly.
 */
export function decimal_exacto(x: number): { cifras: bigint; escala: bigint } {
  if (!Number.isFinite(x)) throw new RangeError(`decimal_exacto: ${x}`);
  const partes = /^(-?)([0-9]+)(?:\.([0-9]+))?(?:e([+-][0-9]+))?$/.exec(String(x));
  if (!partes) throw new RangeError(`decimal_exacto: ${x}`);
  const [, menos, enteros, decimales = "", exponente = "0"] = partes as unknown as [string, string, string, string?, string?];
  const potencia = Number(exponente) - decimales.length;
  const digitos = BigInt(menos + enteros + decimales);
  return potencia >= 0
    ? { cifras: digitos * 10n ** BigInt(potencia), escala: 1n }
    : { cifras: digitos, escala: 10n ** BigInt(-potencia) };
}

/**
 * n ÷ d rounded once, half away from zero, on the exact fraction (d ≠ 0). Safe integers are divided as
 * numbers (their remainder is exact), anything larger as big integers: the same rule, exact either way.
 */
export function cociente_redondeado(n: number | bigint, d: number | bigint): number {
  if (typeof n === "number" && typeof d === "number" && Number.isSafeInteger(n) && Number.isSafeInteger(d)) {
    if (d === 0) throw new RangeError("cociente_redondeado: ÷ 0");
    const signo = Math.sign(n) * Math.sign(d);
    const absoluto = Math.abs(n);
    const divisor = Math.abs(d);
    const resto = absoluto % divisor;
    const q = (absoluto - resto) / divisor + (2 * resto >= divisor ? 1 : 0);
    return sin_cero_negativo(signo * q);
  }
  let a = BigInt(n);
  let b = BigInt(d);
  if (b === 0n) throw new RangeError("cociente_redondeado: ÷ 0");
  if (b < 0n) {
    a = -a;
    b = -b;
  }
  const absoluto = a < 0n ? -a : a;
  let q = absoluto / b;
  if (2n * (absoluto % b) >= b) q += 1n;
  return sin_cero_negativo(Number(a < 0n ? -q : q));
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

/**
 * The figures of `formato_dinero` without the currency's sign or code ("₡12 500,00" gives "12 500,00"):
 * an amount field's text, which `a_centavos` reads back whatever currency the field is later given.
 */
export function cifras_dinero(centavos: number, moneda: string, locale = "es-CR"): string {
  const c = sin_cero_negativo(centavos);
  const formato = formato_de(moneda, locale);
  if (!formato) return centavos_a_texto(c);
  return formato
    .formatToParts(c / 100)
    .filter((p) => p.type !== "currency" && !(p.type === "literal" && p.value.trim() === ""))
    .map((p) => p.value)
    .join("")
    .trim();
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

/** An exchange rate as stored: 1 when absent or null; a given one that is not a number above 0 is refused
 * with `tipo_cambio_invalido` of the caller's error kind. */
export function tipo_cambio_de(valor: unknown, Falla: new (codigo: string) => Error): number {
  if (valor === null || valor === undefined) return 1;
  if (typeof valor !== "number" || !Number.isFinite(valor) || valor <= 0) throw new Falla("tipo_cambio_invalido");
  return valor;
}

/** A text as stored: trimmed, or null when blank. */
export function texto_o_nulo(valor: string | null | undefined): string | null {
  const limpio = (valor ?? "").trim();
  return limpio === "" ? null : limpio;
}

// The number of a decimal text typed by the user (a quantity, a percentage, a tax rate, days, a year's
// children, a counter): digits with an optional decimal part, the first comma read as a decimal point.
// Anything else is not a number, so "13abc", "1e3", "0x10", "Infinity" and "1.234,5" never pass for one.
// Every field that reads a number reads it here; each decides what an unreadable text stands for.
const FORMA_DECIMAL = /^-?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)$/;

/** The number of the text, or null when it is not a plain decimal number. */
export function numero_de_texto(texto: string): number | null {
  const limpio = texto.trim().replace(",", ".");
  if (!FORMA_DECIMAL.test(limpio)) return null;
  const n = Number(limpio);
  return Number.isFinite(n) ? n : null;
}
