// The rows a writer names by id (a document's customer, a line's product and tax, an expense's supplier,
// a project's customer): each must exist when the writer reads, or the write is refused with the code
// that names the field, `<field>_no_existe`, before anything is sent, instead of the store's bare
// refusal of the reference.
import { leer_filas } from "./datos";
import type { ErrorConCodigo } from "./errores";

const TABLAS = {
  cliente: "cuenzo_clientes",
  proveedor: "cuenzo_proveedores",
  proyecto: "cuenzo_proyectos",
  producto: "cuenzo_productos",
  impuesto: "cuenzo_impuestos",
} as const;

export type Referencia = keyof typeof TABLAS;

/**
 * Refuses with `<campo>_no_existe`, of the caller's error kind, when any of the ids given (absent ones,
 * null or blank, name no row and are let through) names no row of the field's table.
 */
export async function exigir_existentes(
  campo: Referencia,
  ids: readonly unknown[],
  Falla: new (codigo: string) => ErrorConCodigo,
): Promise<void> {
  const dados = [...new Set(ids.filter((id) => id !== null && id !== undefined && id !== ""))];
  if (dados.length === 0) return;
  if (dados.some((id) => typeof id !== "string")) throw new Falla(`${campo}_no_existe`);
  const filas = await leer_filas<{ id: string }>(
    `SELECT id FROM ${TABLAS[campo]} WHERE id IN (${dados.map(() => "?").join(", ")})`,
    dados as string[],
  );
  const halladas = new Set(filas.map((f) => f.id));
  if (dados.some((id) => !halladas.has(id as string))) throw new Falla(`${campo}_no_existe`);
}
