// Projects that documents and expenses can be charged to: created from the document editor, never
// edited or deleted.
import { escribir_lote, leer_filas } from "../ledger/datos";
import { ErrorVenta } from "../ledger/errores";
import { nuevo_id } from "../ledger/ids";
import { exigir_existentes } from "../ledger/referencias";

export interface FilaProyecto {
  id: string;
  nombre: string;
  cliente_id: string | null;
  activo: number;
  [columna: string]: unknown;
}

export function leer_proyectos(): Promise<FilaProyecto[]> {
  return leer_filas<FilaProyecto>("SELECT * FROM cuenzo_proyectos WHERE activo = 1 ORDER BY nombre COLLATE NOCASE, id");
}

export async function crear_proyecto(nombre: string, cliente_id: string | null): Promise<string> {
  const limpio = (nombre ?? "").trim();
  if (limpio === "") throw new ErrorVenta("nombre_requerido");
  await exigir_existentes("cliente", [cliente_id], ErrorVenta);
  const id = nuevo_id();
  await escribir_lote([
    { sql: "INSERT INTO cuenzo_proyectos (id, nombre, cliente_id) VALUES (?, ?, ?)", params: [id, limpio, cliente_id || null] },
  ]);
  return id;
}
