// The journal entry engine: the one place where entries are built. Builders return their statements as
// a `LotePreparado` and never send them: the operation joins the lists of its builders and sends them
// with one `escribir_lote`. The database checks the same rules a second time (a posted entry balances;
// posted entries and their lines never change except to be marked reversed).

import { leer_filas, type SentenciaIn } from "./datos";
import { ErrorContable, ErrorFecha } from "./errores";
import { hoy } from "./fechas";
import { nuevo_id } from "./ids";
import { fecha_requerida } from "./valores";

export interface LineaAsiento {
  cuenta_id: string;
  debe_c: number;
  haber_c: number;
  detalle?: string | null;
}

export interface DatosAsiento {
  /** The identifier the entry must take (a new one when absent). */
  id?: string;
  fecha: string;
  descripcion: string;
  origen: Origen;
  /** The row the entry belongs to. */
  origen_id?: string | null;
  moneda: string;
  lineas: LineaAsiento[];
  /** False leaves the entry as a draft; absent means post it. */
  mayorizar?: boolean;
}

/** Statements prepared but not sent, with the identifier of the main row they create. */
export interface LotePreparado {
  id: string;
  sentencias: SentenciaIn[];
}

/** The formatted next number of a counter, as a subquery, and the statement that advances it. */
export interface NumeroEnLote {
  valor: string;
  avanzar: SentenciaIn;
}

/** What makes an entry, and the catalogue key of `reportes.origenes` that names it. */
export const ORIGENES = [
  "manual",
  "saldo_inicial",
  "saldo_inicial_reversa",
  "reversa",
  "apertura",
  "movimiento",
  "traslado",
  "movimiento_anulado",
  "factura",
  "nota_credito",
  "factura_anulada",
  "nota_credito_anulada",
  "cobro",
  "saldo_favor",
  "cobro_anulado",
  "gasto",
  "pago",
  "gasto_anulado",
  "pago_anulado",
] as const;
export type Origen = (typeof ORIGENES)[number];

/** The roles of the seeded accounts that the bookkeeping code asks for. */
export type Rol =
  | "efectivo"
  | "bancos"
  | "tarjetas"
  | "cxc"
  | "cxp"
  | "iva_credito"
  | "iva_debito"
  | "ventas_bienes"
  | "ventas_servicios"
  | "devoluciones"
  | "anticipos"
  | "capital";

/** The entry counter: its bare integer `siguiente` is the number of the entry inserted next. */
const NUMERO_ASIENTO = "(SELECT siguiente FROM cuenzo_contadores WHERE clave = 'asiento')";
/** What a line copies of its entry, in this order: currency, date, origin, number, description. */
const COPIAS_DEL_ASIENTO = "asiento_moneda, asiento_fecha, asiento_origen, asiento_numero, asiento_descripcion";
/** The number of the entry whose id is the parameter, written in the same batch before its lines. */
const NUMERO_DEL_ASIENTO = "(SELECT numero FROM cuenzo_asientos WHERE id = ?)";
const AVANZAR_ASIENTO: SentenciaIn = {
  sql: "UPDATE cuenzo_contadores SET siguiente = siguiente + 1 WHERE clave = 'asiento'",
  params: [],
};
const MAYORIZAR =
  "UPDATE cuenzo_asientos SET estado = 'mayorizado', mayorizado = strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id = ?";

/**
 * The guard of a batch built on a read: the statement returns a row (and so fails the whole batch with
 * the code `dato_cambiado`) when the statement before it changed no row, that is when the state that the
 * batch was built on no longer holds.
 */
export const GUARDA_SIN_CAMBIOS: SentenciaIn = { sql: "SELECT 'dato_cambiado' WHERE changes() = 0", params: [] };

// ---------------------------------------------------------------------------------------------------
// Time order of acts

/**
 * An act (a void, a reversal, a receipt, a payment, a credit application) is dated on or after the date
 * of everything it acts on: gives `fecha` when it is, else throws `fecha_anterior` naming the latest of
 * those dates. Every writer of an act calls it with the dates of the rows it read, before building.
 */
export function exigir_orden(fecha: string, ...objetos: readonly (string | null | undefined)[]): string {
  const ultima = ultima_fecha(objetos);
  if (ultima !== null && fecha < ultima) throw new ErrorFecha("fecha_anterior", ultima);
  return fecha;
}

/**
 * The guard of an act dated `fecha` on the row `id`, for its batch: `sql_ultimo` reads (with the row's id
 * as `?1`) the latest day of what the act must follow, as `fecha`; when that day is after `fecha` the
 * batch fails with `fecha_anterior` and that day, so an act dated meanwhile on the row is never passed.
 */
export function guarda_orden(sql_ultimo: string, id: string, fecha: string): SentenciaIn {
  return { sql: `SELECT 'fecha_anterior ' || fecha FROM (${sql_ultimo}) WHERE fecha > ?2`, params: [id, fecha] };
}

/** The date of an act that its caller left undated: today, or the latest date it acts on when later. */
export function fecha_del_acto(...objetos: readonly (string | null | undefined)[]): string {
  const ultima = ultima_fecha(objetos);
  const dia = hoy();
  return ultima !== null && ultima > dia ? ultima : dia;
}

function ultima_fecha(fechas: readonly (string | null | undefined)[]): string | null {
  let ultima: string | null = null;
  for (const f of fechas) {
    if (typeof f !== "string" || f === "") continue;
    const dia = f.slice(0, 10);
    if (ultima === null || dia > ultima) ultima = dia;
  }
  return ultima;
}

// ---------------------------------------------------------------------------------------------------
// Roles

let roles: Promise<Map<string, string>> | null = null;

/** The id of the account that plays `rol`. The role map is read once for the life of the page. */
export async function cuenta_por_rol(rol: Rol): Promise<string> {
  if (!roles) {
    const lectura = leer_filas<{ rol: string; id: string }>(
      "SELECT rol, id FROM cuenzo_cuentas_contables WHERE rol IS NOT NULL",
    ).then((filas) => new Map(filas.map((f) => [f.rol, f.id])));
    roles = lectura;
    lectura.catch(() => {
      if (roles === lectura) roles = null;
    });
  }
  const id = (await roles).get(rol);
  if (id === undefined) throw new Error(`no hay cuenta con el papel ${rol}`);
  return id;
}

/** Forgets the role map (each test database starts with its own). */
export function olvidar_roles(): void {
  roles = null;
}

// ---------------------------------------------------------------------------------------------------
// Lines

function monto_valido(n: unknown): n is number {
  return Number.isSafeInteger(n) && (n as number) >= 0;
}

/** Refuses amounts that are not non-negative integers, drops lines with both sides 0, and nets each
 * remaining line to one side (500 debit and 200 credit become 300 debit). */
export function normalizar_lineas(lineas: readonly LineaAsiento[]): LineaAsiento[] {
  const quedan: LineaAsiento[] = [];
  for (const l of lineas) {
    if (!monto_valido(l.debe_c) || !monto_valido(l.haber_c)) throw new ErrorContable("monto_invalido");
    if (l.debe_c === 0 && l.haber_c === 0) continue;
    const d = l.debe_c - l.haber_c;
    quedan.push({ ...l, debe_c: Math.max(d, 0), haber_c: Math.max(-d, 0) });
  }
  return quedan;
}

/** At least two lines, both sides equal and above 0. */
export function lineas_cuadran(lineas: readonly LineaAsiento[]): boolean {
  let debe = 0;
  let haber = 0;
  for (const l of lineas) {
    debe += l.debe_c;
    haber += l.haber_c;
  }
  return lineas.length >= 2 && debe === haber && debe > 0;
}

// ---------------------------------------------------------------------------------------------------
// Builders

/**
 * The statements of one entry: insert it as a draft with the next entry number, advance the counter,
 * insert its lines in order and, unless it stays a draft, post it. Throws `ErrorContable` before anything
 * is built when the lines cannot be kept or an entry to post does not balance, and `fecha_invalida` for
 * a date that is not a day (so no entry of any section is ever dated outside the calendar).
 */
export function armar_asiento(datos: DatosAsiento): LotePreparado {
  const fecha = fecha_requerida(datos.fecha);
  const lineas = normalizar_lineas(datos.lineas);
  const mayorizar = datos.mayorizar !== false;
  if (mayorizar && !lineas_cuadran(lineas)) {
    throw new ErrorContable(lineas.length < 2 ? "asiento_vacio" : "asiento_descuadrado");
  }
  const id = datos.id ?? nuevo_id();
  const sentencias: SentenciaIn[] = [
    {
      sql:
        "INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen, origen_id, moneda) " +
        `VALUES (?, ${NUMERO_ASIENTO}, ?, ?, 'borrador', ?, ?, ?)`,
      params: [id, fecha, datos.descripcion, datos.origen, datos.origen_id ?? null, datos.moneda],
    },
    AVANZAR_ASIENTO,
  ];
  // Each line carries its entry's currency, date and origin, which the reads group by, and its number
  // (given by the counter as the entry is written) and description, which the general ledger reads
  // (the schema refuses others).
  lineas.forEach((l, orden) => {
    sentencias.push({
      sql:
        `INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c, haber_c, detalle, ${COPIAS_DEL_ASIENTO}) ` +
        `VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ${NUMERO_DEL_ASIENTO}, ?)`,
      params: [nuevo_id(), id, orden, l.cuenta_id, l.debe_c, l.haber_c, l.detalle ?? null, datos.moneda, fecha, datos.origen, id,
        datos.descripcion],
    });
  });
  if (mayorizar) sentencias.push({ sql: MAYORIZAR, params: [id] });
  return { id, sentencias };
}

/**
 * The mirror entry of a posted entry: dated `fecha`, in the entry's currency, pointing at it, with its
 * lines copied with the sides swapped, posted; the entry itself becomes reversed (`fecha_invalida` for a
 * date that is not a day). The batch begins with
 * a guard, so that when the entry is no longer posted (reversed meanwhile, or never posted) the whole
 * batch fails with `dato_cambiado` and nothing of it, not even a number, is spent; a second guard fails
 * it with `fecha_anterior` and the entry's date when `fecha` is before that date (callers check the
 * dates they read with `exigir_orden` first; the guard holds for every reversal whatever its caller).
 */
export function armar_reversion(
  asiento_id: string,
  fecha: string,
  descripcion: string,
  origen: Origen,
  origen_id?: string | null,
): LotePreparado {
  fecha_requerida(fecha);
  const id = nuevo_id();
  return {
    id,
    sentencias: [
      {
        sql:
          "SELECT 'dato_cambiado' WHERE NOT EXISTS " +
          "(SELECT 1 FROM cuenzo_asientos WHERE id = ? AND estado = 'mayorizado')",
        params: [asiento_id],
      },
      {
        sql: "SELECT 'fecha_anterior ' || fecha FROM cuenzo_asientos WHERE id = ? AND fecha > ?",
        params: [asiento_id, fecha],
      },
      {
        sql:
          "INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen, origen_id, revierte_id, moneda) " +
          `SELECT ?, ${NUMERO_ASIENTO}, ?, ?, 'borrador', ?, ?, id, moneda ` +
          "FROM cuenzo_asientos WHERE id = ? AND estado = 'mayorizado'",
        params: [id, fecha, descripcion, origen, origen_id ?? null, asiento_id],
      },
      AVANZAR_ASIENTO,
      {
        sql:
          `INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c, haber_c, detalle, ${COPIAS_DEL_ASIENTO}) ` +
          `SELECT lower(hex(randomblob(16))), ?, orden, cuenta_id, haber_c, debe_c, detalle, asiento_moneda, ?, ?, ${NUMERO_DEL_ASIENTO}, ? ` +
          "FROM cuenzo_asiento_lineas WHERE asiento_id = ?",
        params: [id, fecha, origen, id, descripcion, asiento_id],
      },
      { sql: MAYORIZAR, params: [id] },
      {
        sql: "UPDATE cuenzo_asientos SET estado = 'revertido' WHERE id = ? AND estado = 'mayorizado'",
        params: [asiento_id],
      },
    ],
  };
}

// ---------------------------------------------------------------------------------------------------
// Counters

/** The document counters; the only keys ever written into SQL text. */
export const CLAVES_CONTADOR = ["factura", "nota_credito", "cotizacion"] as const;
export type ClaveContador = (typeof CLAVES_CONTADOR)[number];

function clave_valida(clave: string): clave is ClaveContador {
  return (CLAVES_CONTADOR as readonly string[]).includes(clave);
}

/**
 * The next document number of a counter, taken inside the batch: write `valor` where the INSERT or
 * UPDATE sets the number and put `avanzar` right after that statement. "FAC-" with width 5 and next 1
 * gives FAC-00001; a number wider than the width is written whole.
 */
export function siguiente_numero(clave: ClaveContador): NumeroEnLote {
  // The key goes into the SQL text, so only the program's own constants are accepted.
  if (!clave_valida(clave)) throw new Error(`contador desconocido: ${String(clave)}`);
  return {
    valor: `(SELECT prefijo || printf('%0*d', ancho, siguiente) FROM cuenzo_contadores WHERE clave = '${clave}')`,
    avanzar: { sql: "UPDATE cuenzo_contadores SET siguiente = siguiente + 1 WHERE clave = ?", params: [clave] },
  };
}
