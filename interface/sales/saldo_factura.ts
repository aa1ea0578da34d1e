// What an invoice still owes: its total less what receipts and credit notes applied to it, while it
// stands issued (a paid or void invoice owes nothing). Receivables, customers' balances, the overview,
// the alerts and the matching of statement lines all count it, so the rule has one home: as SQL over a
// document row (written as the index on `total_c - aplicado_c` expects it) and as a function over a row
// read into the page.

const columna = (alias: string, nombre: string) => (alias === "" ? nombre : `${alias}.${nombre}`);

/** SQL: what the document row `alias` (none: the table's own columns) still owes. */
export function sql_saldo_factura(alias = ""): string {
  return `${columna(alias, "total_c")} - ${columna(alias, "aplicado_c")}`;
}

/** SQL: the document row `alias` is an invoice that stands issued, so what it owes is open. */
export function sql_factura_en_pie(alias = ""): string {
  return `${columna(alias, "tipo")} = 'factura' AND ${columna(alias, "estado")} = 'emitida'`;
}

/** SQL: a standing invoice that still owes something. */
export function sql_factura_abierta(alias = ""): string {
  return `${sql_factura_en_pie(alias)} AND ${columna(alias, "total_c")} > ${columna(alias, "aplicado_c")}`;
}

/** What a document still owes (a credit note: what it still has available), from its total and applied. */
export function saldo_factura(d: { total_c: number; aplicado_c: number }): number {
  return d.total_c - d.aplicado_c;
}

/** What a document still owes (a credit note: still has available) in its state: a void one nothing,
 * any other its total less what was applied (a draft has nothing applied, a paid invoice all of it). */
export function saldo_documento(d: { estado: string; total_c: number; aplicado_c: number }): number {
  return d.estado === "anulada" ? 0 : saldo_factura(d);
}
