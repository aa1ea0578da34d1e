// The data operations of the ledger screens: reads of entries, lines and the general ledger; manual
// entries (save, post, delete, reverse) and the opening balances. Each operation sends one batch, and
// every batch that moves an entry's state fails as a whole with `dato_cambiado` when that state no
// longer holds, so an action built on a stale read (a double click, a list not yet reloaded) changes
// nothing.

import {
  armar_asiento,
  armar_reversion,
  cuenta_por_rol,
  exigir_orden,
  GUARDA_SIN_CAMBIOS,
  type DatosAsiento,
  type LineaAsiento,
} from "./asientos";
import type { ConsultaLista } from "../shell/kit";
import { escribir_lote, leer_fila, leer_filas, type SentenciaIn } from "./datos";
import { ErrorContable } from "./errores";
import { abrir_mayor, mayor_entero, type FilaMayor } from "./mayor_paginas";
import { moneda_requerida } from "./monedas";
import { exigir_imputables, guarda_imputables, imputables_entre, type TipoCuenta } from "./plan_cuentas";
import { fecha_requerida } from "./valores";
import { saldo_natural } from "./saldo_natural";

export type EstadoAsiento = "borrador" | "mayorizado" | "revertido";

export interface FilaAsiento {
  id: string;
  numero: number;
  fecha: string;
  descripcion: string;
  estado: EstadoAsiento;
  origen: string;
  moneda: string;
  revierte_id: string | null;
  total_c: number;
  [columna: string]: unknown;
}

export interface FilaLineaAsiento {
  cuenta_id: string;
  debe_c: number;
  haber_c: number;
  detalle: string | null;
  codigo: string;
  nombre: string;
  [columna: string]: unknown;
}

/** The entries of a currency, newest first (by date, then number). */
/** An entry's columns with the sum of its debits, read from the index of its lines. */
const COLUMNAS_ASIENTO =
  "a.id, a.numero, a.fecha, a.descripcion, a.estado, a.origen, a.moneda, a.revierte_id, " +
  "coalesce((SELECT sum(debe_c) FROM cuenzo_asiento_lineas WHERE asiento_id = a.id), 0) AS total_c";

export function leer_asientos(moneda: string, limite = 300): Promise<FilaAsiento[]> {
  return leer_filas<FilaAsiento>(
    `SELECT ${COLUMNAS_ASIENTO} FROM cuenzo_asientos a WHERE a.moneda = ? ORDER BY a.fecha DESC, a.numero DESC LIMIT ?`,
    [moneda, limite],
  );
}

/** Every entry of the currency, newest first by date and then by number (numbers are unique), as the
 * list of entries reads them a page at a time. */
export function consulta_asientos(moneda: string): ConsultaLista {
  return {
    desde: "cuenzo_asientos a",
    donde: "a.moneda = ?",
    params: [moneda],
    columnas: COLUMNAS_ASIENTO,
    orden: [
      { expr: "a.fecha", campo: "fecha", desc: true },
      { expr: "a.numero", campo: "numero", desc: true },
    ],
  };
}

/** An entry's lines in order, with their account's code and name. */
export function leer_lineas_asiento(asiento_id: string): Promise<FilaLineaAsiento[]> {
  return leer_filas<FilaLineaAsiento>(
    "SELECT l.cuenta_id, l.debe_c, l.haber_c, l.detalle, c.codigo, c.nombre FROM cuenzo_asiento_lineas l " +
      "JOIN cuenzo_cuentas_contables c ON c.id = l.cuenta_id WHERE l.asiento_id = ? ORDER BY l.orden",
    [asiento_id],
  );
}

/**
 * Saves a manual entry, posted or as a draft, and gives its id. With an `id` it replaces that draft: the
 * new entry takes the same id and a new number (and a draft that meanwhile was posted or deleted makes
 * the whole batch fail with `dato_cambiado`). Its currency is one of the settings' (`moneda_invalida`)
 * and every line's account is postable now (`cuenta_no_imputable`).
 */
export async function guardar_asiento_manual(datos: Omit<DatosAsiento, "origen">): Promise<string> {
  const moneda = await moneda_requerida(datos.moneda);
  // The accounts are checked in the batch itself: one trip to the store, not a read and then the batch.
  const lote: SentenciaIn[] = [guarda_imputables((datos.lineas ?? []).map((l) => l.cuenta_id))];
  if (datos.id !== undefined) {
    lote.push({ sql: "DELETE FROM cuenzo_asientos WHERE id = ? AND estado = 'borrador'", params: [datos.id] });
    lote.push(GUARDA_SIN_CAMBIOS);
  }
  const asiento = armar_asiento({ ...datos, moneda, origen: "manual" });
  lote.push(...asiento.sentencias);
  await escribir_lote(lote);
  return asiento.id;
}

/** Posts a draft; the database refuses it with `asiento_descuadrado` when it does not balance, and a
 * line on an account that is no longer postable (it became a heading or was deactivated meanwhile)
 * refuses it with `cuenta_no_imputable`. */
export async function mayorizar_borrador(asiento_id: string): Promise<void> {
  const lineas = await leer_filas<{ cuenta_id: string }>("SELECT cuenta_id FROM cuenzo_asiento_lineas WHERE asiento_id = ?", [asiento_id]);
  await exigir_imputables(lineas.map((l) => l.cuenta_id));
  await escribir_lote([
    {
      sql:
        "UPDATE cuenzo_asientos SET estado = 'mayorizado', mayorizado = strftime('%Y-%m-%dT%H:%M:%fZ','now') " +
        "WHERE id = ? AND estado = 'borrador'",
      params: [asiento_id],
    },
    GUARDA_SIN_CAMBIOS,
  ]);
}

/** Deletes a manual draft with its lines. */
export async function borrar_borrador(asiento_id: string): Promise<void> {
  await escribir_lote([
    {
      sql: "DELETE FROM cuenzo_asientos WHERE id = ? AND estado = 'borrador' AND origen = 'manual'",
      params: [asiento_id],
    },
    GUARDA_SIN_CAMBIOS,
  ]);
}

const REVERSIBLES_AQUI = new Set(["manual", "apertura"]);

/**
 * Reverses a posted manual or bank-opening entry with a mirror entry dated `fecha`, described by the
 * trimmed reason (the entry's own description when it is blank). Entries of documents, receipts,
 * payments and movements are reversed by voiding what they belong to.
 */
export async function revertir_asiento(asiento_id: string, fecha: string, motivo: string): Promise<void> {
  fecha_requerida(fecha);
  const asiento = await leer_fila<{ descripcion: string; origen: string; fecha: string }>(
    "SELECT descripcion, origen, fecha FROM cuenzo_asientos WHERE id = ?",
    [asiento_id],
  );
  if (!asiento) return;
  if (!REVERSIBLES_AQUI.has(asiento.origen)) throw new ErrorContable("revertir_desde_documento");
  exigir_orden(fecha, asiento.fecha);
  const descripcion = motivo.trim() || asiento.descripcion;
  await escribir_lote(armar_reversion(asiento_id, fecha, descripcion, "reversa", asiento_id).sentencias);
}

/**
 * The general ledger of an account in one currency: every line of its posted (or later reversed) entries
 * by date, number and order in the entry, each with the running balance after it, on the account's own
 * side.
 */
export async function libro_mayor(cuenta_id: string, moneda: string): Promise<FilaMayor[]> {
  const mayor = await abrir_mayor(cuenta_id, moneda);
  if (!mayor) return [];
  // Each row made anew without its order (taking a member out of every row would cost more).
  return (await mayor_entero(mayor)).map((f) => ({
    fecha: f.fecha,
    numero: f.numero,
    descripcion: f.descripcion,
    debe_c: f.debe_c,
    haber_c: f.haber_c,
    saldo_c: f.saldo_c,
  }));
}

/** The posted opening-balance entry of a currency, if any. */
function saldo_inicial_vigente(moneda: string): Promise<{ id: string; fecha: string } | null> {
  return leer_fila<{ id: string; fecha: string }>(
    "SELECT id, fecha FROM cuenzo_asientos WHERE origen = 'saldo_inicial' AND moneda = ? AND estado = 'mayorizado'",
    [moneda],
  );
}

/** The opening balance now posted for a currency, as the form shows it: each account's amount with the
 * sign it was typed with (assets positive on the debit, liabilities and equity positive on the credit),
 * without the balancing line on capital. `asiento` is null when there is none. */
export interface SaldoInicialVigente {
  asiento: string | null;
  fecha: string | null;
  montos: Record<string, number>;
}

export async function leer_saldos_iniciales(moneda: string): Promise<SaldoInicialVigente> {
  const vigente = await saldo_inicial_vigente(moneda);
  if (!vigente) return { asiento: null, fecha: null, montos: {} };
  const filas = await leer_filas<{ cuenta_id: string; tipo: TipoCuenta; neto_c: number }>(
    "SELECT l.cuenta_id, c.tipo, sum(l.debe_c - l.haber_c) AS neto_c FROM cuenzo_asiento_lineas l " +
      "JOIN cuenzo_cuentas_contables c ON c.id = l.cuenta_id " +
      "WHERE l.asiento_id = ? AND NOT (c.rol IS 'capital' AND l.detalle IS 'Contrapartida') " +
      "GROUP BY l.cuenta_id, c.tipo",
    [vigente.id],
  );
  const montos: Record<string, number> = {};
  for (const f of filas) montos[f.cuenta_id] = f.tipo === "activo" ? f.neto_c : -f.neto_c;
  return { asiento: vigente.id, fecha: vigente.fecha, montos };
}

export interface FilaSaldoInicial {
  cuenta_id: string;
  monto_c: number;
  tipo: TipoCuenta;
}

/** The types of account that carry an opening balance: what the balance sheet holds. */
const TIPOS_CON_SALDO_INICIAL: ReadonlySet<TipoCuenta> = new Set(["activo", "pasivo", "patrimonio"]);

/**
 * Replaces the whole opening balance of a currency: the posted one, if any, is reversed ("Reemplazo del
 * saldo inicial") and the new one posted in the same batch, with the difference against capital. A save
 * without amounts only reverses the previous one.
 */
export async function guardar_saldos_iniciales(
  fecha: string,
  moneda: string,
  filas: readonly FilaSaldoInicial[],
): Promise<void> {
  fecha_requerida(fecha);
  await moneda_requerida(moneda);
  // Each account's type is the chart's, never the caller's: a liability sent as an asset would flip sign.
  const imputables = await imputables_entre(filas.map((f) => f.cuenta_id));
  for (const f of filas) {
    // An amount is whole cents of either sign; text ("1250") or a fraction is refused, never read as cents.
    if (!Number.isSafeInteger(f.monto_c)) throw new ErrorContable("saldo_inicial_invalido");
    const tipo = imputables.get(f.cuenta_id);
    if (tipo === undefined) throw new ErrorContable("cuenta_no_imputable");
    if (tipo !== f.tipo || !TIPOS_CON_SALDO_INICIAL.has(tipo)) throw new ErrorContable("cuenta_sin_saldo_inicial");
  }
  const anterior = await saldo_inicial_vigente(moneda);
  const lineas: LineaAsiento[] = [];
  let debe = 0;
  let haber = 0;
  for (const f of filas) {
    if (f.monto_c === 0) continue;
    const al_debe = f.tipo === "activo" ? f.monto_c > 0 : f.monto_c < 0;
    const monto = Math.abs(f.monto_c);
    lineas.push({ cuenta_id: f.cuenta_id, debe_c: al_debe ? monto : 0, haber_c: al_debe ? 0 : monto });
    if (al_debe) debe += monto;
    else haber += monto;
  }
  if (debe !== haber) {
    const capital = await cuenta_por_rol("capital");
    lineas.push({
      cuenta_id: capital,
      debe_c: debe > haber ? 0 : haber - debe,
      haber_c: debe > haber ? debe - haber : 0,
      detalle: "Contrapartida",
    });
  }
  const lote: SentenciaIn[] = [];
  if (anterior) {
    lote.push(
      // Dated on the replaced entry's own date, so that each date's balance is the one saved last (a
      // reversal dated with an earlier new date would erase the old balance before it was ever posted).
      ...armar_reversion(anterior.id, anterior.fecha, "Reemplazo del saldo inicial", "saldo_inicial_reversa", anterior.id)
        .sentencias,
    );
  }
  if (lineas.length >= 2) {
    if (!anterior) {
      // Built on the read that found no opening balance: refuse the batch if one was posted meanwhile.
      lote.push({
        sql:
          "SELECT 'dato_cambiado' WHERE EXISTS (SELECT 1 FROM cuenzo_asientos " +
          "WHERE origen = 'saldo_inicial' AND moneda = ? AND estado = 'mayorizado')",
        params: [moneda],
      });
    }
    lote.push(
      ...armar_asiento({ fecha, descripcion: "Saldo inicial", origen: "saldo_inicial", moneda, lineas }).sentencias,
    );
  }
  await escribir_lote(lote);
}
