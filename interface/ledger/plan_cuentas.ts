// The chart of accounts: a tree that grows only by sub-accounts. Accounts are never deleted; those that
// are not protected and carry no role can be deactivated. A postable account is an active account none
// of whose children is active.

import type { LotePreparado } from "./asientos";
import { escribir_lote, leer_fila, leer_filas, type SentenciaIn } from "./datos";
import { ErrorContable } from "./errores";
import { nuevo_id } from "./ids";

export type TipoCuenta = "activo" | "pasivo" | "patrimonio" | "ingreso" | "gasto";

export interface CuentaContable {
  id: string;
  codigo: string;
  nombre: string;
  tipo: TipoCuenta;
  subtipo: string | null;
  padre_id: string | null;
  rol: string | null;
  sistema: number;
  activa: number;
  [columna: string]: unknown;
}

const COLUMNAS = "id, codigo, nombre, tipo, subtipo, padre_id, rol, sistema, activa";

/** The chart in code order (as text); only the active accounts unless `todas`. */
export function leer_plan_cuentas(todas = false): Promise<CuentaContable[]> {
  return leer_filas<CuentaContable>(
    todas
      ? `SELECT ${COLUMNAS} FROM cuenzo_cuentas_contables ORDER BY codigo`
      : `SELECT ${COLUMNAS} FROM cuenzo_cuentas_contables WHERE activa = 1 ORDER BY codigo`,
  );
}

/** That account `c` may take a new journal line: it is active and has no active child. */
const IMPUTABLE =
  "c.activa = 1 AND NOT EXISTS (SELECT 1 FROM cuenzo_cuentas_contables h WHERE h.padre_id = c.id AND h.activa = 1)";

/** The accounts that journal lines may use: active, with no active child. */
export function cuentas_imputables(): Promise<CuentaContable[]> {
  return leer_filas<CuentaContable>(`SELECT ${COLUMNAS} FROM cuenzo_cuentas_contables c WHERE ${IMPUTABLE} ORDER BY c.codigo`);
}

/**
 * The postable accounts among `ids`, read now, with their type: an account missing from the answer is
 * missing, inactive or a heading (it has an active child). Old lines of an account that later became a
 * heading keep counting; only a new line is refused.
 */
export async function imputables_entre(ids: readonly string[]): Promise<Map<string, TipoCuenta>> {
  const distintas = [...new Set(ids)];
  if (distintas.length === 0) return new Map();
  const filas = await leer_filas<{ id: string; tipo: TipoCuenta }>(
    `SELECT c.id, c.tipo FROM cuenzo_cuentas_contables c WHERE c.id IN (${distintas.map(() => "?").join(", ")}) AND ${IMPUTABLE}`,
    distintas,
  );
  return new Map(filas.map((f) => [f.id, f.tipo]));
}

/**
 * The guard that refuses a batch with `cuenta_no_imputable` when any of the accounts cannot take a line
 * when the batch runs: the check of `exigir_imputables` inside the batch itself, for a writer that needs
 * nothing else read first (it costs no trip of its own to the store and sees the accounts as the batch
 * writes). It goes before the batch's first line.
 */
export function guarda_imputables(ids: readonly string[]): SentenciaIn {
  const distintas = [...new Set(ids)];
  return {
    sql:
      "SELECT 'cuenta_no_imputable' WHERE (SELECT count(*) FROM cuenzo_cuentas_contables c " +
      `WHERE c.id IN (${distintas.map(() => "?").join(", ")}) AND ${IMPUTABLE}) < ?`,
    params: [...distintas, distintas.length],
  };
}

/** Refuses with `cuenta_no_imputable` when any of the accounts cannot take a line now. */
export async function exigir_imputables(ids: readonly string[]): Promise<void> {
  const imputables = await imputables_entre(ids);
  if (ids.some((id) => !imputables.has(id))) throw new ErrorContable("cuenta_no_imputable");
}

/** The code of the parent's next child: one above its highest child number, at least two digits. */
export async function codigo_subcuenta(padre_id: string): Promise<string> {
  const padre = await leer_fila<{ codigo: string }>("SELECT codigo FROM cuenzo_cuentas_contables WHERE id = ?", [
    padre_id,
  ]);
  if (!padre) throw new ErrorContable("cuenta_padre_no_existe");
  const hijos = await leer_filas<{ codigo: string }>("SELECT codigo FROM cuenzo_cuentas_contables WHERE padre_id = ?", [
    padre_id,
  ]);
  let n = 1;
  for (const h of hijos) {
    const numero = Number(h.codigo.slice(h.codigo.lastIndexOf(".") + 1));
    if (Number.isInteger(numero) && numero >= n) n = numero + 1;
  }
  return `${padre.codigo}.${String(n).padStart(2, "0")}`;
}

/**
 * The insert of a new sub-account under `padre_id`, with its parent's type: a blank name is refused with
 * `nombre_requerido`, a parent that does not exist with `cuenta_padre_no_existe`. The code is computed
 * now, outside the batch: the uniqueness of codes makes a batch built on a stale read fail as a whole.
 */
export async function armar_subcuenta(
  padre_id: string,
  nombre: string,
  subtipo: string | null = null,
): Promise<LotePreparado> {
  if (typeof nombre !== "string" || nombre.trim() === "") throw new ErrorContable("nombre_requerido");
  const padre = await leer_fila<{ tipo: string }>("SELECT tipo FROM cuenzo_cuentas_contables WHERE id = ?", [padre_id ?? null]);
  if (!padre) throw new ErrorContable("cuenta_padre_no_existe");
  const id = nuevo_id();
  const codigo = await codigo_subcuenta(padre_id);
  return {
    id,
    sentencias: [
      {
        sql: "INSERT INTO cuenzo_cuentas_contables (id, codigo, nombre, tipo, subtipo, padre_id) VALUES (?, ?, ?, ?, ?, ?)",
        params: [id, codigo, nombre.trim(), padre.tipo, subtipo, padre_id],
      },
    ],
  };
}

/** Creates a sub-account and gives its id. */
export async function crear_subcuenta(padre_id: string, nombre: string): Promise<string> {
  const lote = await armar_subcuenta(padre_id, nombre);
  await escribir_lote(lote.sentencias);
  return lote.id;
}

/** Activates or deactivates an account; protected accounts and accounts with a role never change. */
export async function activar_cuenta(id: string, activa: boolean): Promise<void> {
  await escribir_lote([
    {
      sql: "UPDATE cuenzo_cuentas_contables SET activa = ? WHERE id = ? AND sistema = 0 AND rol IS NULL",
      params: [activa ? 1 : 0, id],
    },
  ]);
}
