// `FilaDocumento`: a sales document as every read hands it on, with its customer's name, and the reads
// that give it. Receivables, receipts and the printed document read through these.
import { leer_fila, leer_filas } from "../ledger/datos";
import { saldo_documento } from "./saldo_factura";

export type TipoDocumento = "factura" | "cotizacion" | "nota_credito";
/** The states a document is stored in (the table's own check lists them). */
export const ESTADOS_GUARDADOS = ["borrador", "emitida", "pagada", "anulada", "enviada", "aceptada", "rechazada", "facturada"] as const;
export type EstadoDocumento = (typeof ESTADOS_GUARDADOS)[number];

export interface FilaDocumento {
  id: string;
  tipo: TipoDocumento;
  numero: string | null;
  cliente_id: string;
  proyecto_id: string | null;
  fecha: string;
  vence: string | null;
  moneda: string;
  tipo_cambio: number;
  estado: EstadoDocumento;
  subtotal_c: number;
  descuento_c: number;
  impuesto_c: number;
  total_c: number;
  aplicado_c: number;
  referencia_id: string | null;
  notas: string | null;
  terminos: string | null;
  motivo: string | null;
  recordatorio: string | null;
  emitido: string | null;
  /** The customer's name. */
  cliente: string;
  [columna: string]: unknown;
}

/** The columns of every document read, for a document aliased `d` joined to its customer `c`. */
export const columnas_documento =
  "d.id, d.tipo, d.numero, d.cliente_id, d.proyecto_id, d.fecha, d.vence, d.moneda, d.tipo_cambio, d.estado, " +
  "d.subtotal_c, d.descuento_c, d.impuesto_c, d.total_c, d.aplicado_c, d.referencia_id, d.notas, d.terminos, " +
  "d.motivo, d.recordatorio, d.emitido, c.nombre AS cliente";

const DESDE = "FROM cuenzo_documentos d JOIN cuenzo_clientes c ON c.id = d.cliente_id";

/** The issued invoice numbered `numero`, else the one issued last. */
export function factura_emitida(numero: string): Promise<FilaDocumento | null> {
  return leer_fila<FilaDocumento>(
    `SELECT ${columnas_documento} ${DESDE} WHERE d.tipo = 'factura' AND d.numero IS NOT NULL ` +
      "ORDER BY d.numero = ? DESC, coalesce(d.emitido, d.creado) DESC, d.fecha DESC, d.id DESC LIMIT 1",
    [numero],
  );
}

export function leer_documento(id: string): Promise<FilaDocumento | null> {
  return leer_fila<FilaDocumento>(`SELECT ${columnas_documento} ${DESDE} WHERE d.id = ?`, [id]);
}

/** The open invoices of every customer, a missing due date first, then by due date and date. */
export function facturas_pendientes(): Promise<FilaDocumento[]> {
  return leer_filas<FilaDocumento>(
    `SELECT ${columnas_documento} ${DESDE} WHERE d.tipo = 'factura' AND d.estado = 'emitida' ` +
      "AND d.total_c > d.aplicado_c ORDER BY d.vence IS NOT NULL, d.vence, d.fecha, d.id",
  );
}

export interface FilaLineaDocumento {
  id: string;
  producto_id: string | null;
  descripcion: string;
  cantidad: number;
  precio_c: number;
  descuento_pct: number;
  impuesto_id: string | null;
  tasa: number;
  bruto_c: number;
  descuento_c: number;
  subtotal_c: number;
  impuesto_c: number;
  total_c: number;
  /** The kind of its catalogue item now, or `servicio` for a line without one. */
  tipo: "producto" | "servicio";
  [columna: string]: unknown;
}

export function leer_lineas_documento(id: string): Promise<FilaLineaDocumento[]> {
  return leer_filas<FilaLineaDocumento>(
    "SELECT l.id, l.producto_id, l.descripcion, l.cantidad, l.precio_c, l.descuento_pct, l.impuesto_id, l.tasa, " +
      "l.subtotal_c + l.descuento_c AS bruto_c, l.descuento_c, l.subtotal_c, l.impuesto_c, l.total_c, " +
      "coalesce(p.tipo, 'servicio') AS tipo FROM cuenzo_documento_lineas l " +
      "LEFT JOIN cuenzo_productos p ON p.id = l.producto_id WHERE l.documento_id = ? ORDER BY l.orden",
    [id],
  );
}

/** A shown state a stored one gives way to: for documents of `tipo` in one of the states `de`, past
 * their date (`vencida`: a due or validity date before today), with something still owed (`debe`) or
 * something already collected (`cobrada`). */
interface EstadoDerivado {
  visible: "vencida" | "parcial";
  tipo: TipoDocumento;
  de: readonly EstadoDocumento[];
  vencida?: true;
  debe?: true;
  cobrada?: true;
}

/** The shown states, tried in this order (the first that holds is shown; none, the stored state): an
 * issued invoice past due with something owed, an issued invoice part-paid, a quote past its date. */
const ESTADOS_DERIVADOS: readonly EstadoDerivado[] = [
  { visible: "vencida", tipo: "factura", de: ["emitida"], vencida: true, debe: true },
  { visible: "parcial", tipo: "factura", de: ["emitida"], cobrada: true },
  { visible: "vencida", tipo: "cotizacion", de: ["borrador", "enviada"], vencida: true },
];

export type EstadoVisible = EstadoDocumento | "vencida" | "parcial";

const cumple = (r: EstadoDerivado, d: FilaDocumento, hoy: string) =>
  d.tipo === r.tipo &&
  r.de.includes(d.estado) &&
  (!r.vencida || (!!d.vence && d.vence < hoy)) &&
  (!r.debe || d.aplicado_c < d.total_c) &&
  (!r.cobrada || d.aplicado_c > 0);

/** The state a list shows: an issued invoice may show as overdue or part-paid, a quote as expired. */
export function estado_visible(d: FilaDocumento, hoy: string): EstadoVisible {
  return ESTADOS_DERIVADOS.find((r) => cumple(r, d, hoy))?.visible ?? d.estado;
}

/** The same rule as a condition on a document of `tipo` aliased `d` ("shows as `visible`"), with its
 * parameters (today's date), so a list filters by it in the store: the stored states that can show so
 * (one, most often, which the index of documents by type and state serves), then the rule itself. */
export function condicion_estado_visible(tipo: TipoDocumento, visible: EstadoVisible, hoy: string): [string, string[]] {
  const reglas = ESTADOS_DERIVADOS.filter((r) => r.tipo === tipo);
  const caso = reglas.map((r) => {
    const partes = [`d.estado IN (${r.de.map((e) => `'${e}'`).join(", ")})`];
    if (r.vencida) partes.push("coalesce(d.vence, '') <> '' AND d.vence < ?");
    if (r.debe) partes.push("d.aplicado_c < d.total_c");
    if (r.cobrada) partes.push("d.aplicado_c > 0");
    return { sql: `WHEN ${partes.join(" AND ")} THEN '${r.visible}'`, params: r.vencida ? [hoy] : [] };
  });
  // A shown state that is never stored ("parcial") is left out: one stored state, one range of the index.
  const posibles = new Set<string>(ESTADOS_GUARDADOS.includes(visible as EstadoDocumento) ? [visible] : []);
  for (const r of reglas) if (r.visible === visible) for (const e of r.de) posibles.add(e);
  if (posibles.size === 0) return ["0", []];
  const regla = caso.length > 0 ? `(CASE ${caso.map((c) => c.sql).join(" ")} ELSE d.estado END)` : "d.estado";
  const sql = `d.estado IN (${[...posibles].map(() => "?").join(", ")}) AND ${regla} = ?`;
  return [sql, [...posibles, ...caso.flatMap((c) => c.params), visible]];
}

/** How a picker names an invoice: its number, then what it still owes as `dinero` writes it. */
export function factura_con_saldo(
  f: Pick<FilaDocumento, "numero" | "estado" | "total_c" | "aplicado_c" | "moneda">,
  dinero: (centavos: number, moneda: string) => string,
): string {
  return `${f.numero ?? ""} · ${dinero(saldo_documento(f), f.moneda)}`;
}
