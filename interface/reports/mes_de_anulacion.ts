// Which month a void counts in: the one rule that every report counting a document and its void (the
// monthly IVA, the income tax, the profitability) and the books audit's checks of them share.
//
// A document (an invoice, a credit note, an expense) counts on its own date and its void counts, with
// the opposite sign, on the date of the void's entry: a month once passed never changes from a later
// void. A void the program refuses today, dated before its document (books written by an earlier release
// hold such voids), counts on the document's own date instead, so the two net to 0 in the document's
// month, as a void of the same month does; the void's entry keeps its date (posted entries never change).

/**
 * The day a void counts on, as SQL: the later of the void entry's date and the document's date. Both
 * arguments are SQL expressions of days written YYYY-MM-DD (a column, a parameter).
 */
export function sql_dia_que_cuenta_la_anulacion(fecha_anulacion: string, fecha_documento: string): string {
  return `max(${fecha_anulacion}, ${fecha_documento})`;
}

/**
 * Whether a void counts in another month than its document, as SQL: only then do the document and its
 * void each count in a month of its own; otherwise they net to 0 in the document's month, and a
 * report counts neither.
 */
export function sql_anulacion_en_otro_mes(fecha_anulacion: string, fecha_documento: string): string {
  return `substr(${sql_dia_que_cuenta_la_anulacion(fecha_anulacion, fecha_documento)}, 1, 7) <> substr(${fecha_documento}, 1, 7)`;
}
