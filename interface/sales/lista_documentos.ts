// The list of one document type as the store reads it a page at a time: newest issue (or creation, for
// one never issued) first, then newest date; its state filter is the shown state's own rule and its
// search the document's number and customer's name, both answered in the store.
import { leer_fila, type ValorSql } from "../ledger/datos";
import { condicion_busqueda, juntar_condiciones, type ConsultaLista } from "../shell/kit";
import { columnas_documento, condicion_estado_visible, type EstadoVisible, type TipoDocumento } from "./documento_fila";

const DESDE = "cuenzo_documentos d JOIN cuenzo_clientes c ON c.id = d.cliente_id";

/** What a document's search looks in: its number, a blank and its customer's name. */
const TEXTO_BUSCADO = "coalesce(d.numero, '') || ' ' || c.nombre";

/** The search as a condition. A text without a blank is found in that text only within the number or
 * within the name, so it is asked of each alone: the customers' names are then searched once, not once
 * per document, and the documents need no join to be counted. */
function condicion_busqueda_documento(buscar: string): [string, ValorSql[]] | null {
  if (buscar.includes(" ")) return condicion_busqueda(TEXTO_BUSCADO, buscar);
  const numero = condicion_busqueda("coalesce(d.numero, '')", buscar);
  const nombre = condicion_busqueda("cb.nombre", buscar);
  if (!numero || !nombre) return null;
  return [`${numero[0]} OR d.cliente_id IN (SELECT cb.id FROM cuenzo_clientes cb WHERE ${nombre[0]})`, [...numero[1], ...nombre[1]]];
}

/** The list's query: the documents of `tipo` showing `estado` ("todas": any) and matching `buscar`. */
export function consulta_documentos(tipo: TipoDocumento, estado: string, buscar: string, hoy: string): ConsultaLista {
  const { donde, params } = juntar_condiciones(
    ["d.tipo = ?", [tipo]],
    estado === "todas" ? null : condicion_estado_visible(tipo, estado as EstadoVisible, hoy),
    condicion_busqueda_documento(buscar),
  );
  return {
    desde: DESDE,
    // Every document names its customer (a key the store enforces): unless the search spans the number
    // and the name, the count and a jump read the documents alone.
    desde_filas: buscar.includes(" ") ? undefined : "cuenzo_documentos d",
    donde,
    params,
    columnas: `${columnas_documento}, coalesce(d.emitido, d.creado) AS emitido_o_creado`,
    orden: [
      { expr: "coalesce(d.emitido, d.creado)", campo: "emitido_o_creado", desc: true },
      { expr: "d.fecha", campo: "fecha", desc: true },
      { expr: "d.id", campo: "id", desc: true },
    ],
    fila: { expr: "d.id", campo: "id" },
  };
}

/** Whether there is any document of the type (the list shows its empty state otherwise). */
export async function hay_documentos(tipo: TipoDocumento): Promise<boolean> {
  const f = await leer_fila<{ hay: number }>("SELECT EXISTS (SELECT 1 FROM cuenzo_documentos WHERE tipo = ?) AS hay", [tipo]);
  return f?.hay === 1;
}
