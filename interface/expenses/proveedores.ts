// Suppliers: read, save and archive or restore. Suppliers are never deleted. A supplier's name is
// unique among all suppliers, archived ones included, without regard to the case of ASCII letters;
// the comparison is the database's lower(), so accented capitals stay different names.
import { escribir_lote, leer_fila, leer_filas } from "../ledger/datos";
import { ErrorGasto } from "../ledger/errores";
import { nuevo_id } from "../ledger/ids";
import type { ConsultaLista } from "../shell/kit";
import { limpiar_contacto, type ContactoLimpio, type DatosContacto, type FilaContacto } from "../sales/contacto";

export type FilaProveedor = FilaContacto;

/** The contact columns a supplier stores (no currency), in the order of the statements below. */
const COLUMNAS = [
  "nombre",
  "tipo_identificacion",
  "identificacion",
  "correo",
  "telefono",
  "direccion",
  "contacto",
  "dias_credito",
  "notas",
] as const satisfies readonly (keyof ContactoLimpio)[];

export function leer_proveedores(incluir_archivados = false): Promise<FilaProveedor[]> {
  return leer_filas<FilaProveedor>(
    "SELECT * FROM cuenzo_proveedores WHERE archivado = 0 OR ? = 1 ORDER BY nombre COLLATE NOCASE, id",
    [incluir_archivados ? 1 : 0],
  );
}

/** The suppliers' list as the store reads it a page at a time, in the order of `leer_proveedores` (by
 * name without regard to the case of ASCII letters, then by id), the archived ones only when asked for. */
export function consulta_proveedores(incluir_archivados: boolean): ConsultaLista {
  return {
    desde: "cuenzo_proveedores p",
    donde: incluir_archivados ? "1" : "p.archivado = 0",
    columnas: "p.*",
    orden: [
      { expr: "p.nombre COLLATE NOCASE", campo: "nombre" },
      { expr: "p.id", campo: "id" },
    ],
    fila: { expr: "p.id", campo: "id" },
  };
}

/** Whether any supplier is archived: an empty list of active ones then says they are all archived. */
export async function hay_proveedores_archivados(): Promise<boolean> {
  const f = await leer_fila<{ hay: number }>("SELECT EXISTS (SELECT 1 FROM cuenzo_proveedores WHERE archivado = 1) AS hay");
  return f?.hay === 1;
}

/** Saves the ten fields (the contact fields and `archivado`); answers the supplier's id. */
export async function guardar_proveedor(datos: DatosContacto): Promise<string> {
  const c = limpiar_contacto(datos, ErrorGasto);
  const repetido = await leer_fila(
    "SELECT 1 AS si FROM cuenzo_proveedores WHERE lower(nombre) = lower(?) AND id <> ?",
    [c.nombre, datos.id ?? ""],
  );
  if (repetido) throw new ErrorGasto("proveedor_repetido");
  const valores = [...COLUMNAS.map((k) => c[k]), datos.archivado ? 1 : 0];
  if (datos.id) {
    await escribir_lote([
      {
        sql: `UPDATE cuenzo_proveedores SET ${COLUMNAS.map((k) => k + " = ?").join(", ")}, archivado = ? WHERE id = ?`,
        params: [...valores, datos.id],
      },
    ]);
    return datos.id;
  }
  const id = nuevo_id();
  await escribir_lote([
    {
      sql:
        `INSERT INTO cuenzo_proveedores (id, ${COLUMNAS.join(", ")}, archivado) ` +
        `VALUES (?, ${COLUMNAS.map(() => "?").join(", ")}, ?)`,
      params: [id, ...valores],
    },
  ]);
  return id;
}

export async function archivar_proveedor(id: string, archivar: boolean): Promise<void> {
  await escribir_lote([{ sql: "UPDATE cuenzo_proveedores SET archivado = ? WHERE id = ?", params: [archivar ? 1 : 0, id] }]);
}
