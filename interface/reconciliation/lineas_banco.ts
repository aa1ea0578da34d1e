// The statement lines stored per bank account: storing the lines of one import (the database keeps an
// account's fingerprints unique, so a line already stored is skipped) and reading them back.

import { escribir_lote, leer_fila, leer_filas, type SentenciaIn } from "../ledger/datos";
import type { ConsultaLista } from "../shell/kit";
import { ErrorBanco } from "../ledger/errores";
import { nuevo_id } from "../ledger/ids";
import { fecha_requerida } from "../ledger/valores";
import type { LineaLeida } from "./analizar_extracto";

export type EstadoLinea = "pendiente" | "conciliada" | "ignorada";
export const ESTADOS_LINEA: readonly EstadoLinea[] = ["pendiente", "conciliada", "ignorada"];

/** A stored statement line: every column of `cuenzo_lineas_banco`. */
export interface LineaBanco {
  id: string;
  cuenta_banco_id: string;
  fecha: string;
  descripcion: string | null;
  /** Signed cents as the bank shows it: positive when funds entered the account. */
  monto_c: number;
  referencia: string | null;
  huella: string;
  estado: EstadoLinea;
  movimiento_id: string | null;
  archivo: string | null;
  importado: string;
  [columna: string]: unknown;
}

export const LIMITE_LINEAS = 1000;

/**
 * Stores the lines of one import in one batch and gives the number of statements sent. A line marked
 * as a possible duplicate is stored only when its row is in `marcadas`, and then under its fingerprint
 * extended with "|", the file name, "|" and the row, so it can stand beside the first one. A line whose
 * fingerprint the account already holds is skipped by the database and still counted. A line dated
 * on no day of the calendar refuses the whole import with `fecha_invalida`, and one whose amount is not
 * a whole number of cents other than 0 (12.5, 1e20, "12,50", NaN) with `monto_invalido`.
 */
export async function importar_lineas(
  cuenta_banco_id: string,
  archivo: string,
  lineas: readonly LineaLeida[],
  marcadas: ReadonlySet<number> = new Set(),
): Promise<number> {
  // The lines belong to an account that exists (`cuenta_requerida`, not the store's bare refusal).
  if (!(await leer_fila("SELECT 1 FROM cuenzo_cuentas_banco WHERE id = ?", [cuenta_banco_id ?? null]))) {
    throw new ErrorBanco("cuenta_requerida");
  }
  const tomadas = new Set<string>();
  const lote: SentenciaIn[] = [];
  for (const l of lineas) {
    let huella = l.huella;
    if (l.duplicada) {
      if (!marcadas.has(l.fila)) continue;
      huella = `${l.huella}|${archivo}|${l.fila}`;
    }
    if (tomadas.has(huella)) continue;
    if (!Number.isSafeInteger(l.monto_c) || l.monto_c === 0) throw new ErrorBanco("monto_invalido");
    tomadas.add(huella);
    lote.push({
      sql:
        "INSERT OR IGNORE INTO cuenzo_lineas_banco (id, cuenta_banco_id, fecha, descripcion, monto_c, referencia, " +
        "huella, estado, archivo) VALUES (?, ?, ?, ?, ?, ?, ?, 'pendiente', ?)",
      params: [nuevo_id(), cuenta_banco_id, fecha_requerida(l.fecha), l.descripcion, l.monto_c, l.referencia, huella, archivo],
    });
  }
  await escribir_lote(lote);
  return lote.length;
}

/** The account's lines, newest first by date and then by import time, at most 1000; only those of
 * `estado` when given. Lines of one import share its time, so the row order breaks the tie: the cards
 * keep their places when the list reads again. */
export function leer_lineas_banco(cuenta_banco_id: string, estado?: EstadoLinea): Promise<LineaBanco[]> {
  const filtro = estado ? " AND estado = ?" : "";
  const params = estado ? [cuenta_banco_id, estado] : [cuenta_banco_id];
  return leer_filas<LineaBanco>(
    `SELECT * FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ?${filtro} ORDER BY fecha DESC, importado DESC, rowid DESC LIMIT ${LIMITE_LINEAS}`,
    params,
  );
}

/** The account's lines, newest first by date, then by import time, then by the row order (lines of one
 * import share its time), with that row order as `lugar`; only those of `estado` when given. As the
 * tab reads them a page at a time. */
export function consulta_lineas_banco(cuenta_banco_id: string, estado?: EstadoLinea): ConsultaLista {
  return {
    desde: "cuenzo_lineas_banco l",
    donde: estado ? "l.cuenta_banco_id = ? AND l.estado = ?" : "l.cuenta_banco_id = ?",
    params: estado ? [cuenta_banco_id, estado] : [cuenta_banco_id],
    columnas: "l.*, l.rowid AS lugar",
    orden: [
      { expr: "l.fecha", campo: "fecha", desc: true },
      { expr: "l.importado", campo: "importado", desc: true },
      { expr: "l.rowid", campo: "lugar", desc: true },
    ],
  };
}

/** How many of the account's lines stand in each state, counted by the database (states without lines: 0). */
export async function contar_lineas_banco(cuenta_banco_id: string): Promise<Record<EstadoLinea, number>> {
  const filas = await leer_filas<{ estado: string; n: number }>(
    "SELECT estado, count(*) AS n FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ? GROUP BY estado",
    [cuenta_banco_id],
  );
  const cuentas: Record<EstadoLinea, number> = { pendiente: 0, conciliada: 0, ignorada: 0 };
  for (const f of filas) if ((ESTADOS_LINEA as readonly string[]).includes(f.estado)) cuentas[f.estado as EstadoLinea] = f.n;
  return cuentas;
}
