// Exchange rates: how many units of `a` one unit of `de` is worth on `fecha`. The tax computations add
// documents and expenses of any currency in colones with these rates, never with the rate a document
// carries; the reports never convert.

import { escribir_lote, leer_filas } from "../ledger/datos";
import type { ConsultaLista } from "../shell/kit";
import { nuevo_id } from "../ledger/ids";
import { cociente_redondeado, decimal_exacto, fecha_requerida } from "../ledger/valores";
import { codigo_moneda_de } from "../ledger/monedas";
import { ErrorImpuesto } from "./errores";

export interface TipoCambio {
  de: string;
  a: string;
  tasa: number;
  fecha: string;
  [columna: string]: unknown;
}

export interface TipoCambioGuardado extends TipoCambio {
  id: string;
}

/** Every rate, the newest first: what a computation reads once and passes to each `a_colones`. */
export function leer_tipos_cambio(): Promise<TipoCambio[]> {
  return leer_filas<TipoCambio>("SELECT de, a, tasa, fecha FROM cuenzo_tipos_cambio ORDER BY fecha DESC, de, a");
}

/** A rate's exact decimal value (`decimal_exacto`), as numbers when they are safe integers; kept per rate. */
interface TasaExacta {
  cifras: number | bigint;
  escala: number | bigint;
}
const tasas_exactas = new Map<number, TasaExacta>();

function tasa_exacta(tasa: number): TasaExacta {
  let exacta = tasas_exactas.get(tasa);
  if (!exacta) {
    const { cifras, escala } = decimal_exacto(tasa);
    const corto = (n: bigint) => (n <= BigInt(Number.MAX_SAFE_INTEGER) ? Number(n) : n);
    exacta = { cifras: corto(cifras), escala: corto(escala) };
    tasas_exactas.set(tasa, exacta);
  }
  return exacta;
}

/** The product of two integers, as a number while it is a safe integer, else as a big integer. */
function producto(a: number, b: number | bigint): number | bigint {
  if (typeof b === "number") {
    const p = a * b;
    if (Number.isSafeInteger(p)) return p;
  }
  return BigInt(a) * BigInt(b);
}

/**
 * An amount of cents at a rate, in the rate's other currency: monto × tasa (or monto ÷ tasa for an
 * inverse rate) computed exactly, with the rate taken as its decimal text, and rounded once, half away
 * from zero. 13.10 at 530.05 is 6,943.655, which gives 6,943.66.
 */
export function convertir_a_tasa(monto_c: number, tasa: number, inversa = false): number {
  const { cifras, escala } = tasa_exacta(tasa);
  return inversa ? cociente_redondeado(producto(monto_c, escala), cifras) : cociente_redondeado(producto(monto_c, cifras), escala);
}

/**
 * An amount in colones, or null when no rate applies: the newest direct rate (moneda → CRC) dated on or
 * before the amount's date, else the newest inverse one (CRC → moneda). A direct rate of any age goes
 * before an inverse one; a rate dated after the amount is never used. Each amount is converted exactly
 * and rounded by itself (`convertir_a_tasa`).
 */
export function a_colones(monto_c: number, moneda: string, fecha: string, tasas: readonly TipoCambio[]): number | null {
  if (moneda === "CRC") return monto_c;
  const directa = tasas.find((t) => t.de === moneda && t.a === "CRC" && t.fecha <= fecha);
  if (directa) return convertir_a_tasa(monto_c, directa.tasa);
  const inversa = tasas.find((t) => t.de === "CRC" && t.a === moneda && t.fecha <= fecha);
  if (inversa) return convertir_a_tasa(monto_c, inversa.tasa, true);
  return null;
}

/** The newest 300 rates for the screen's list. */
export function listar_tipos_cambio(): Promise<TipoCambioGuardado[]> {
  return leer_filas<TipoCambioGuardado>(
    "SELECT id, de, a, tasa, fecha FROM cuenzo_tipos_cambio ORDER BY fecha DESC, de LIMIT 300",
  );
}

/** Every rate, newest first by date, then by currency (a pair has one rate a date), as the screen's list
 * reads them a page at a time. */
export function consulta_tipos_cambio(): ConsultaLista {
  return {
    desde: "cuenzo_tipos_cambio",
    columnas: "id, de, a, tasa, fecha",
    orden: [
      { expr: "fecha", campo: "fecha", desc: true },
      { expr: "de", campo: "de" },
      { expr: "a", campo: "a" },
    ],
  };
}

/**
 * Keeps a rate: one per pair and date, so a second save of the same pair and date replaces its rate.
 * A code that upper-cased is not three letters A–Z (null among them) is refused with `moneda_invalida`,
 * a date that is not a day with `fecha_invalida`, a rate that is not a finite number above 0 or a
 * currency to itself with `tasa_invalida`. Nothing is written then.
 */
export async function guardar_tipo_cambio(de: string, a: string, tasa: number, fecha: string): Promise<void> {
  const desde = codigo_moneda_de(de);
  const hacia = codigo_moneda_de(a);
  fecha_requerida(fecha);
  const tasa_buena = typeof tasa === "number" && Number.isFinite(tasa) && tasa > 0;
  if (!tasa_buena || desde === hacia) throw new ErrorImpuesto("tasa_invalida");
  await escribir_lote([
    {
      sql:
        "INSERT INTO cuenzo_tipos_cambio (id, de, a, tasa, fecha) VALUES (?, ?, ?, ?, ?) " +
        "ON CONFLICT (de, a, fecha) DO UPDATE SET tasa = excluded.tasa",
      params: [nuevo_id(), desde, hacia, tasa, fecha],
    },
  ]);
}

export async function borrar_tipo_cambio(id: string): Promise<void> {
  await escribir_lote([{ sql: "DELETE FROM cuenzo_tipos_cambio WHERE id = ?", params: [id] }]);
}
