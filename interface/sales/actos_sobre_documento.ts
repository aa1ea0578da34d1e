// What acted on an invoice or a credit note, by date: the day its void may not come before. An invoice
// is acted on by its receipts and credit applications (standing or voided since, and then by their
// voids too) and by the credit notes that name it (and their voids); a credit note by its applications.
// A void reads the latest of these days before it builds (`exigir_orden`) and carries a guard that fails
// its batch with `fecha_anterior` when one came later meanwhile (`guarda_orden`).

/** The latest day of the acts on the invoice `?1` (null when none), as `fecha`. */
export const SQL_ULTIMO_ACTO_FACTURA =
  "SELECT max(f) AS fecha FROM (" +
  "SELECT ap.fecha AS f FROM cuenzo_aplicaciones ap WHERE ap.documento_id = ?1 UNION ALL " +
  "SELECT r.fecha FROM cuenzo_aplicaciones ap JOIN cuenzo_cobros c ON c.id = ap.origen_id " +
  "JOIN cuenzo_asientos r ON r.id = c.asiento_anulacion_id WHERE ap.documento_id = ?1 AND ap.origen = 'cobro' UNION ALL " +
  "SELECT r.fecha FROM cuenzo_aplicaciones ap JOIN cuenzo_documentos n ON n.id = ap.origen_id " +
  "JOIN cuenzo_asientos r ON r.id = n.asiento_anulacion_id WHERE ap.documento_id = ?1 AND ap.origen = 'nota_credito' UNION ALL " +
  "SELECT n.fecha FROM cuenzo_documentos n WHERE n.referencia_id = ?1 AND n.tipo = 'nota_credito' AND n.estado <> 'borrador' UNION ALL " +
  "SELECT r.fecha FROM cuenzo_documentos n JOIN cuenzo_asientos r ON r.id = n.asiento_anulacion_id " +
  "WHERE n.referencia_id = ?1 AND n.tipo = 'nota_credito')";

/** The latest day of the applications of the credit note `?1` (null when none), as `fecha`. */
export const SQL_ULTIMO_ACTO_NOTA =
  "SELECT max(ap.fecha) AS fecha FROM cuenzo_aplicaciones ap WHERE ap.origen = 'nota_credito' AND ap.origen_id = ?1";
