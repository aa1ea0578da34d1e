// How much a credit note may still take back from the invoice it names: the invoice's total and tax
// less those of the standing (issued, not voided) notes that already name it. A note never credits more
// than its invoice, whether the invoice is still open or already paid.
import { leer_fila, type SentenciaIn } from "../ledger/datos";
import type { FilaDocumento } from "./documento_fila";

export interface TopeNota {
  /** What is left to credit of the invoice's total, and of its tax. */
  total_c: number;
  impuesto_c: number;
  /** What the standing notes already credit: the guard of an issue holds these. */
  acreditado_total_c: number;
  acreditado_impuesto_c: number;
}

/** A standing credit note (issued, not voided), for a document row aliased `n`. */
export const NOTA_EN_PIE = "n.tipo = 'nota_credito' AND n.estado IN ('emitida', 'pagada')";

const SQL_ACREDITADO =
  "SELECT coalesce(sum(n.total_c), 0) AS total_c, coalesce(sum(n.impuesto_c), 0) AS impuesto_c FROM cuenzo_documentos n " +
  `WHERE n.referencia_id = ? AND ${NOTA_EN_PIE}`;

/** The ceiling of a new note on `factura`. */
export async function tope_nota_credito(factura: Pick<FilaDocumento, "id" | "total_c" | "impuesto_c">): Promise<TopeNota> {
  const a = (await leer_fila<{ total_c: number; impuesto_c: number }>(SQL_ACREDITADO, [factura.id]))!;
  return {
    total_c: Math.max(factura.total_c - a.total_c, 0),
    impuesto_c: Math.max(factura.impuesto_c - a.impuesto_c, 0),
    acreditado_total_c: a.total_c,
    acreditado_impuesto_c: a.impuesto_c,
  };
}

/** The guard that no note on the invoice was issued or voided since its ceiling was read. */
export function guarda_tope(factura_id: string, tope: TopeNota): SentenciaIn {
  return {
    sql: `SELECT 'dato_cambiado' FROM (${SQL_ACREDITADO}) WHERE total_c <> ? OR impuesto_c <> ?`,
    params: [factura_id, tope.acreditado_total_c, tope.acreditado_impuesto_c],
  };
}
