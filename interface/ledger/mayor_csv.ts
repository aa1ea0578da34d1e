// The CSV file of an account's general ledger: every row of its history in the currency, as the
// screen shows them, with the running balance. The text follows the reports' CSV rules (plain amounts
// with a point and two decimals, quoting of fields that need it); the host's `cuenzo_exportar` asks
// where to save it. The history is read in pages, never all in one answer.
import { escribir_csv, monto } from "./texto_csv";
import { abrir_mayor, mayor_entero } from "./mayor_paginas";

const ENCABEZADO_MAYOR = ["fecha", "asiento", "descripcion", "debe", "haber", "saldo"];

/** The whole general ledger of the account in the currency as CSV text (the header alone when it has no rows). */
export async function libro_mayor_csv(cuenta_id: string, moneda: string): Promise<string> {
  const mayor = await abrir_mayor(cuenta_id, moneda);
  const filas = mayor ? await mayor_entero(mayor) : [];
  return escribir_csv(
    ENCABEZADO_MAYOR,
    filas.map((f) => [f.fecha, f.numero, f.descripcion, monto(f.debe_c), monto(f.haber_c), monto(f.saldo_c)]),
  );
}

/** The suggested file name: the account's code and the currency. */
export function nombre_csv_mayor(codigo: string, moneda: string): string {
  return `ardel-cuenzo-libro-mayor-${codigo}-${moneda}.csv`;
}
