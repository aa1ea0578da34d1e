// Income and expense categories: the user's words for what comes in and goes out, each tied to a ledger
// account. A category the user adds gets a sub-account of its own under "Otros ingresos" (4.2) or
// "Otros gastos" (5.4), named after it once; renaming the category leaves the account's name alone.

import { escribir_lote, leer_fila, leer_filas } from "../ledger/datos";
import { ErrorBanco } from "../ledger/errores";
import { nuevo_id } from "../ledger/ids";
import { armar_subcuenta } from "../ledger/plan_cuentas";

export type TipoCategoria = "ingreso" | "egreso";

export interface Categoria {
  id: string;
  nombre: string;
  tipo: TipoCategoria;
  cuenta_contable_id: string;
  sistema: number;
  activa: number;
  creado: string;
  /** The ledger account as its code, " · " and its name. */
  cuenta: string;
  [columna: string]: unknown;
}

const LECTURA_CATEGORIAS =
  "SELECT c.id, c.nombre, c.tipo, c.cuenta_contable_id, c.sistema, c.activa, c.creado, " +
  "cc.codigo || ' · ' || cc.nombre AS cuenta " +
  "FROM cuenzo_categorias c JOIN cuenzo_cuentas_contables cc ON cc.id = c.cuenta_contable_id WHERE c.activa = 1";

/** The active categories, expense ones before income ones, then by name without regard to case. */
export function leer_categorias(tipo?: TipoCategoria): Promise<Categoria[]> {
  return tipo
    ? leer_filas<Categoria>(`${LECTURA_CATEGORIAS} AND c.tipo = ? ORDER BY c.tipo, c.nombre COLLATE NOCASE`, [tipo])
    : leer_filas<Categoria>(`${LECTURA_CATEGORIAS} ORDER BY c.tipo, c.nombre COLLATE NOCASE`);
}

/** Creates a category with its own sub-account; gives its id. */
export async function crear_categoria(nombre: string, tipo: TipoCategoria): Promise<string> {
  const limpio = nombre.trim();
  if (limpio === "") throw new ErrorBanco("nombre_requerido");
  const padre = await leer_fila<{ id: string }>("SELECT id FROM cuenzo_cuentas_contables WHERE codigo = ?", [
    tipo === "egreso" ? "5.4" : "4.2",
  ]);
  if (!padre) throw new Error("no está la cuenta madre de las categorías");
  const subcuenta = await armar_subcuenta(padre.id, limpio);
  const id = nuevo_id();
  await escribir_lote([
    ...subcuenta.sentencias,
    {
      sql: "INSERT INTO cuenzo_categorias (id, nombre, tipo, cuenta_contable_id) VALUES (?, ?, ?, ?)",
      params: [id, limpio, tipo, subcuenta.id],
    },
  ]);
  return id;
}

export async function renombrar_categoria(id: string, nombre: string): Promise<void> {
  const limpio = nombre.trim();
  if (limpio === "") throw new ErrorBanco("nombre_requerido");
  await escribir_lote([{ sql: "UPDATE cuenzo_categorias SET nombre = ? WHERE id = ?", params: [limpio, id] }]);
}

/** Archives a category; the program's own categories stay active, without an error. */
export async function desactivar_categoria(id: string): Promise<void> {
  await escribir_lote([{ sql: "UPDATE cuenzo_categorias SET activa = 0 WHERE id = ? AND sistema = 0", params: [id] }]);
}
