// What the printed document reads besides the document and its lines, and how its lines of details are
// joined.
import { leer_fila } from "../ledger/datos";

/** The non-empty parts joined by " · ", so an empty setting leaves no doubled separator. */
export function unir_partes(partes: readonly (string | null | undefined)[]): string {
  return partes
    .map((p) => (p ?? "").trim())
    .filter((p) => p !== "")
    .join(" · ");
}

export interface ClienteImpreso {
  nombre: string;
  identificacion: string | null;
  correo: string | null;
  telefono: string | null;
  direccion: string | null;
  [columna: string]: unknown;
}

/** The document's client, archived or not: one row, not the whole list of clients. */
export function leer_cliente_impreso(id: string): Promise<ClienteImpreso | null> {
  return leer_fila<ClienteImpreso>(
    "SELECT nombre, identificacion, correo, telefono, direccion FROM cuenzo_clientes WHERE id = ?",
    [id],
  );
}
