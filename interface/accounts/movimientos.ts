// Movements of the accounts: the manual income or expense, the transfer between two accounts of one
// currency, the list with its filters, and the void of a manual movement or a transfer. Receipts and
// payments write and void their movements with the builders of movimientos_documento.ts.

import { GUARDA_SIN_CAMBIOS, armar_asiento, armar_reversion, exigir_orden, fecha_del_acto } from "../ledger/asientos";
import { escribir_lote, leer_fila, leer_filas, type SentenciaIn, type ValorSql } from "../ledger/datos";
import { ErrorBanco } from "../ledger/errores";
import { nuevo_id } from "../ledger/ids";
import { fecha_requerida, texto_o_nulo } from "../ledger/valores";
import type { ConsultaLista } from "../shell/kit";

export type TipoMovimiento = "ingreso" | "egreso";
export type OrigenMovimiento = "manual" | "traslado" | "apertura" | "cobro" | "pago";

export interface Movimiento {
  id: string;
  cuenta_banco_id: string;
  fecha: string;
  tipo: TipoMovimiento;
  monto_c: number;
  descripcion: string | null;
  referencia: string | null;
  categoria_id: string | null;
  origen: OrigenMovimiento;
  origen_id: string | null;
  traslado_id: string | null;
  conciliado: number;
  asiento_id: string | null;
  asiento_anulacion_id: string | null;
  anulado: string | null;
  creado: string;
  /** The account's name and currency, and the category's name (null when none). */
  cuenta: string;
  moneda: string;
  categoria: string | null;
  [columna: string]: unknown;
}

export interface FiltroMovimientos {
  cuenta?: string | null;
  /** `traslado` lists the halves of transfers; `ingreso` and `egreso` the other movements of that type. */
  tipo?: TipoMovimiento | "traslado" | null;
  desde?: string | null;
  hasta?: string | null;
}

export const LIMITE_MOVIMIENTOS = 1000;

/** The movements' columns, each with its account's name and currency and its category's name. */
const COLUMNAS_MOVIMIENTO =
  "m.id, m.cuenta_banco_id, m.fecha, m.tipo, m.monto_c, m.descripcion, m.referencia, m.categoria_id, " +
  "m.origen, m.origen_id, m.traslado_id, m.conciliado, m.asiento_id, m.asiento_anulacion_id, m.anulado, m.creado, " +
  "b.nombre AS cuenta, b.moneda AS moneda, c.nombre AS categoria";
/** The movements first, so their index in the list's order is what is walked (each account and
 * category then found by its key). */
const DESDE_MOVIMIENTOS =
  "cuenzo_movimientos m CROSS JOIN cuenzo_cuentas_banco b ON b.id = m.cuenta_banco_id " +
  "LEFT JOIN cuenzo_categorias c ON c.id = m.categoria_id";

/** The filter as a condition over `m` and its parameters: each bound is a range of the list's index. */
function condicion_movimientos(filtro: FiltroMovimientos): { donde: string; params: ValorSql[] } {
  const partes: string[] = [];
  const params: ValorSql[] = [];
  if (filtro.cuenta) {
    partes.push("m.cuenta_banco_id = ?");
    params.push(filtro.cuenta);
  }
  if (filtro.desde) {
    partes.push("m.fecha >= ?");
    params.push(filtro.desde);
  }
  if (filtro.hasta) {
    partes.push("m.fecha <= ?");
    params.push(filtro.hasta);
  }
  // Only the program's own fragments: an unknown type adds no condition.
  if (filtro.tipo === "traslado") partes.push("m.origen = 'traslado'");
  else if (filtro.tipo === "ingreso" || filtro.tipo === "egreso") {
    partes.push("m.tipo = ? AND m.origen <> 'traslado'");
    params.push(filtro.tipo);
  }
  return { donde: partes.join(" AND ") || "1", params };
}

/** The list's order, newest first: date, then the time it was written, then its id (a total order). */
const ORDEN_MOVIMIENTOS = [
  { expr: "m.fecha", campo: "fecha", desc: true },
  { expr: "m.creado", campo: "creado", desc: true },
  { expr: "m.id", campo: "id", desc: true },
] as const;

/** The movements that match the filter, newest first (voided ones included), as the list reads them a
 * page at a time. */
export function consulta_movimientos(filtro: FiltroMovimientos = {}): ConsultaLista {
  // Every movement names an account (a key the store enforces) and the filters and the order are the
  // movements' own, so the count and a jump read the movements alone.
  return {
    desde: DESDE_MOVIMIENTOS,
    desde_filas: "cuenzo_movimientos m",
    columnas: COLUMNAS_MOVIMIENTO,
    orden: ORDEN_MOVIMIENTOS,
    ...condicion_movimientos(filtro),
  };
}

/** The movements that match the filter, newest first (voided ones included), at most 1000. */
export function leer_movimientos(filtro: FiltroMovimientos = {}): Promise<Movimiento[]> {
  const { donde, params } = condicion_movimientos(filtro);
  return leer_filas<Movimiento>(
    `SELECT ${COLUMNAS_MOVIMIENTO} FROM ${DESDE_MOVIMIENTOS} WHERE ${donde} ` +
      `ORDER BY m.fecha DESC, m.creado DESC, m.id DESC LIMIT ${LIMITE_MOVIMIENTOS}`,
    params,
  );
}

/** An amount of cents that a movement may carry: a safe integer above 0. */
export function monto_de_movimiento(monto_c: unknown): monto_c is number {
  return Number.isSafeInteger(monto_c) && (monto_c as number) > 0;
}

export interface DatosMovimiento {
  cuenta_banco_id: string;
  tipo: TipoMovimiento;
  monto_c: number;
  fecha: string;
  categoria_id: string;
  descripcion?: string | null;
  referencia?: string | null;
}

/**
 * The statements of a manual income or expense on an active account, filed under a category of the
 * same type (an archived one given by its id is accepted): the posted entry, then the movement with the
 * identifier `id`. Nothing is sent.
 */
export async function armar_movimiento(datos: DatosMovimiento, id: string = nuevo_id()): Promise<SentenciaIn[]> {
  const fecha = fecha_requerida(datos.fecha);
  if (!monto_de_movimiento(datos.monto_c)) throw new ErrorBanco("monto_invalido");
  const cuenta = await leer_fila<{ cuenta_contable_id: string; moneda: string; nombre: string }>(
    "SELECT cuenta_contable_id, moneda, nombre FROM cuenzo_cuentas_banco WHERE id = ? AND activa = 1",
    [datos.cuenta_banco_id ?? null],
  );
  if (!cuenta) throw new ErrorBanco("cuenta_requerida");
  const categoria = await leer_fila<{ cuenta_contable_id: string; tipo: string; nombre: string }>(
    "SELECT cuenta_contable_id, tipo, nombre FROM cuenzo_categorias WHERE id = ?",
    [datos.categoria_id ?? null],
  );
  if (!categoria || categoria.tipo !== datos.tipo) throw new ErrorBanco("categoria_requerida");
  const descripcion = texto_o_nulo(datos.descripcion);
  const monto = datos.monto_c;
  const asiento = armar_asiento({
    fecha,
    descripcion: descripcion ?? categoria.nombre,
    origen: "movimiento",
    origen_id: id,
    moneda: cuenta.moneda,
    lineas:
      datos.tipo === "ingreso"
        ? [
            { cuenta_id: cuenta.cuenta_contable_id, debe_c: monto, haber_c: 0 },
            { cuenta_id: categoria.cuenta_contable_id, debe_c: 0, haber_c: monto },
          ]
        : [
            { cuenta_id: categoria.cuenta_contable_id, debe_c: monto, haber_c: 0 },
            { cuenta_id: cuenta.cuenta_contable_id, debe_c: 0, haber_c: monto },
          ],
  });
  return [
    ...asiento.sentencias,
    {
      sql:
        "INSERT INTO cuenzo_movimientos (id, cuenta_banco_id, fecha, tipo, monto_c, descripcion, referencia, " +
        "categoria_id, origen, asiento_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'manual', ?)",
      params: [
        id,
        datos.cuenta_banco_id,
        fecha,
        datos.tipo,
        monto,
        descripcion,
        texto_o_nulo(datos.referencia),
        datos.categoria_id,
        asiento.id,
      ],
    },
  ];
}

/** Records a manual income or expense in one batch; gives the movement's id. */
export async function registrar_movimiento(datos: DatosMovimiento): Promise<string> {
  const id = nuevo_id();
  await escribir_lote(await armar_movimiento(datos, id));
  return id;
}

export interface DatosTraslado {
  desde: string;
  hacia: string;
  monto_c: number;
  fecha: string;
  descripcion?: string | null;
}

/**
 * Moves funds between two accounts of the same currency (active or not): one posted entry and two
 * movements sharing the transfer's id, the expense on the sending account first.
 */
export async function registrar_traslado(datos: DatosTraslado): Promise<void> {
  const fecha = fecha_requerida(datos.fecha);
  if (datos.desde === datos.hacia) throw new ErrorBanco("misma_cuenta");
  if (!monto_de_movimiento(datos.monto_c)) throw new ErrorBanco("monto_invalido");
  const leer = (id: string) =>
    leer_fila<{ cuenta_contable_id: string; moneda: string; nombre: string }>(
      "SELECT cuenta_contable_id, moneda, nombre FROM cuenzo_cuentas_banco WHERE id = ?",
      [id ?? null],
    );
  const desde = await leer(datos.desde);
  const hacia = await leer(datos.hacia);
  if (!desde || !hacia) throw new ErrorBanco("cuenta_requerida");
  if (desde.moneda !== hacia.moneda) throw new ErrorBanco("moneda_distinta");
  const traslado = nuevo_id();
  const descripcion = texto_o_nulo(datos.descripcion) ?? `Traslado de ${desde.nombre} a ${hacia.nombre}`;
  const asiento = armar_asiento({
    fecha,
    descripcion,
    origen: "traslado",
    origen_id: traslado,
    moneda: desde.moneda,
    lineas: [
      { cuenta_id: hacia.cuenta_contable_id, debe_c: datos.monto_c, haber_c: 0 },
      { cuenta_id: desde.cuenta_contable_id, debe_c: 0, haber_c: datos.monto_c },
    ],
  });
  const mitad = (cuenta: string, tipo: TipoMovimiento): SentenciaIn => ({
    sql:
      "INSERT INTO cuenzo_movimientos (id, cuenta_banco_id, fecha, tipo, monto_c, descripcion, origen, origen_id, " +
      "traslado_id, asiento_id) VALUES (?, ?, ?, ?, ?, ?, 'traslado', ?, ?, ?)",
    params: [nuevo_id(), cuenta, fecha, tipo, datos.monto_c, descripcion, traslado, traslado, asiento.id],
  });
  await escribir_lote([...asiento.sentencias, mitad(datos.desde, "egreso"), mitad(datos.hacia, "ingreso")]);
}

/**
 * Voids a manual movement, or both halves of a transfer: reverses its entry (dated `fecha`; when absent,
 * today or the movement's date when later) and stamps
 * the movements. A movement already voided, or that does not exist, writes nothing. Each stamp names
 * the state it was read in (standing, not reconciled) and is followed by a guard, so a void built on a
 * stale read fails whole with `dato_cambiado`.
 */
export async function anular_movimiento(id: string, fecha?: string): Promise<void> {
  if (fecha !== undefined) fecha_requerida(fecha);
  const m = await leer_fila<{ origen: string; origen_id: string | null; asiento_id: string | null; conciliado: number; anulado: string | null; fecha: string }>(
    "SELECT origen, origen_id, asiento_id, conciliado, anulado, fecha FROM cuenzo_movimientos WHERE id = ?",
    [id],
  );
  if (!m || m.anulado !== null) return;
  fecha = exigir_orden(fecha ?? fecha_del_acto(m.fecha), m.fecha);
  if (m.origen !== "manual" && m.origen !== "traslado") throw new ErrorBanco("anular_desde_documento");
  // The halves of a transfer share its id as origen_id (indexed with the origin).
  const afectados =
    m.origen === "traslado"
      ? await leer_filas<{ id: string; conciliado: number }>(
          "SELECT id, conciliado FROM cuenzo_movimientos WHERE origen = 'traslado' AND origen_id = ?",
          [m.origen_id],
        )
      : [{ id, conciliado: m.conciliado }];
  if (afectados.some((a) => a.conciliado !== 0)) throw new ErrorBanco("movimiento_conciliado");
  const lote: SentenciaIn[] = [];
  let espejo: string | null = null;
  if (m.asiento_id !== null) {
    const reversion = armar_reversion(m.asiento_id, fecha, "Movimiento anulado", "movimiento_anulado", id);
    espejo = reversion.id;
    lote.push(...reversion.sentencias);
  }
  for (const a of afectados) {
    lote.push(
      {
        sql:
          "UPDATE cuenzo_movimientos SET anulado = strftime('%Y-%m-%dT%H:%M:%fZ','now'), asiento_anulacion_id = ? " +
          "WHERE id = ? AND anulado IS NULL AND conciliado = 0",
        params: [espejo, a.id],
      },
      GUARDA_SIN_CAMBIOS,
    );
  }
  await escribir_lote(lote);
}
