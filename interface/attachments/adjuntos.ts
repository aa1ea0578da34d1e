// The attachment rows and the files the host keeps under the same identifier. A row is added only
// after its file is stored, and a file is deleted only after its row is gone, so a listed row always
// had its file; a file that outlives its row (its last step failed) is never listed.
import { escribir_lote, leer_filas } from "../ledger/datos";
import { cuenzo_adjunto_borrar, cuenzo_adjunto_elegir } from "../shell/comandos";

export type EntidadAdjunto = "gasto" | "documento" | "movimiento";

/** What the host answers for a stored choice. */
export interface InfoAdjunto {
  id: string;
  nombre: string;
  tipo: string;
  tamano: number;
}

export interface FilaAdjunto extends InfoAdjunto {
  entidad: EntidadAdjunto;
  entidad_id: string;
  creado: string;
  [columna: string]: unknown;
}

export function listar_adjuntos(entidad: string, entidad_id: string): Promise<FilaAdjunto[]> {
  return leer_filas<FilaAdjunto>(
    "SELECT * FROM cuenzo_adjuntos WHERE entidad = ? AND entidad_id = ? ORDER BY creado, id",
    [entidad, entidad_id],
  );
}

/** Asks for a file and attaches it: true when attached, false when the dialog was cancelled. */
export async function adjuntar_archivo(entidad: string, entidad_id: string): Promise<boolean> {
  const info = (await cuenzo_adjunto_elegir()) as InfoAdjunto | null;
  if (info === null) return false;
  try {
    await escribir_lote([
      {
        sql: "INSERT INTO cuenzo_adjuntos (id, entidad, entidad_id, nombre, tipo, tamano) VALUES (?, ?, ?, ?, ?, ?)",
        params: [info.id, entidad, entidad_id, info.nombre, info.tipo, info.tamano],
      },
    ]);
  } catch (e) {
    // The row could not be written: the stored file goes too (best effort), and the row's error is told.
    await cuenzo_adjunto_borrar(info.id).catch(() => undefined);
    throw e;
  }
  return true;
}

/** Removes the row, then its file; a failure to remove the file is silent (the row is gone). */
export async function quitar_adjunto(id: string): Promise<void> {
  await escribir_lote([{ sql: "DELETE FROM cuenzo_adjuntos WHERE id = ?", params: [id] }]);
  await cuenzo_adjunto_borrar(id).catch(() => undefined);
}

/** Kilobytes shown for a size: rounded up, so 1 byte shows 1 KB and 0 bytes 0 KB. */
export function kilobytes(tamano: number): number {
  return Math.ceil(tamano / 1024);
}

/** An object URL of the page for the decoded bytes; the caller revokes it when done. */
export function url_objeto(base64: string, tipo: string): string {
  const binario = atob(base64);
  const bytes = new Uint8Array(binario.length);
  for (let i = 0; i < binario.length; i++) bytes[i] = binario.charCodeAt(i);
  return URL.createObjectURL(new Blob([bytes], { type: tipo }));
}
