// The currencies the books keep. A writer that sets a currency from its input checks it here, as it checks
// a date; acts on a stored row (voids, receipts, payments, reversals) take the row's currency instead,
// whatever the settings' list holds now.
import { leer_ajustes } from "../shell/ajustes";
import { ErrorContable } from "./errores";
import { es_codigo_moneda } from "./valores";

export { codigo_moneda_de, es_codigo_moneda } from "./valores";

/**
 * The currency itself when it has that shape and is in the settings' list; else `moneda_invalida`. An
 * edit passes the currency its record is stored with as `guardada`: a record kept in a currency since
 * taken out of the settings can still be saved in it (new records take only the settings' currencies).
 */
export async function moneda_requerida(valor: unknown, guardada?: string | null): Promise<string> {
  if (!es_codigo_moneda(valor)) throw new ErrorContable("moneda_invalida");
  if (valor === guardada) return valor;
  const { monedas } = await leer_ajustes();
  if (!monedas.includes(valor)) throw new ErrorContable("moneda_invalida");
  return valor;
}

/** An optional currency (a customer's): null when absent or blank, else as `moneda_requerida`. */
export async function moneda_opcional(valor: unknown, guardada?: string | null): Promise<string | null> {
  if (valor === null || valor === undefined || valor === "") return null;
  return moneda_requerida(valor, guardada);
}
