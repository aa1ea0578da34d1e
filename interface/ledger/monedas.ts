// The currencies the books keep. A writer that sets a currency from its input checks it here, as it checks
// a date; acts on a stored row (voids, receipts, payments, reversals) take the row's currency instead,
// whatever the settings' list holds now.
import { leer_ajustes } from "../shell/ajustes";
import { ErrorContable } from "./errores";

const FORMA_MONEDA = /^[A-Z]{3}$/;

/** Three capital letters A–Z: the shape of every stored currency (the audit checks it). */
export function es_codigo_moneda(valor: unknown): valor is string {
  return typeof valor === "string" && FORMA_MONEDA.test(valor);
}

/** The currency itself when it has that shape and is in the settings' list; else `moneda_invalida`. */
export async function moneda_requerida(valor: unknown): Promise<string> {
  if (!es_codigo_moneda(valor)) throw new ErrorContable("moneda_invalida");
  const { monedas } = await leer_ajustes();
  if (!monedas.includes(valor)) throw new ErrorContable("moneda_invalida");
  return valor;
}

/** An optional currency (a customer's): null when absent or blank, else as `moneda_requerida`. */
export async function moneda_opcional(valor: unknown): Promise<string | null> {
  if (valor === null || valor === undefined || valor === "") return null;
  return moneda_requerida(valor);
}
