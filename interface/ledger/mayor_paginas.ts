// An account's general ledger read a page at a time, so its screen draws the first rows at once however
// long the history is. Every read takes the account's lines of one currency from the index of lines by
// account, currency and date alone, which holds each line's entry number, order, amounts and entry
// description in the ledger's own order; none reads the history ahead of what it gives, nor sorts.
//
// The rows' order is total: date, then entry number, then the line's order in its entry. A page starts
// either right after a row already read (a keyset on that order, and the running balance goes on from
// that row's) or at a row position: then the date of that row is found by a count in the index, the
// lines dated before it are summed in the index, and the lines of that date before the position (a
// day's worth at most) are read with the page and added. So the balance at a page's first row is the
// same sum, in the same order, as a read of the whole history gives.
//
// The whole history (the CSV export) is read otherwise: the account's lines counted by date in the
// index, the dates cut into spans of a page's worth of lines or more (a date never split), and each
// span read whole by its dates, with no place to start from. The spans do not wait for each other, so
// the next ones are asked for while the host still writes or the page still parses the one before;
// their balances follow one another in order.

import { leer_fila, leer_filas } from "./datos";
import { LINEA_MAYORIZADA, LINEAS_POR_CUENTA } from "./lineas_mayorizadas";
import type { TipoCuenta } from "./plan_cuentas";
import { saldo_natural } from "./saldo_natural";

/** A row of an account's general ledger: its entry's date, number and description, the line's amounts
 * and the running balance after it, on the account's own side. */
export interface FilaMayor {
  fecha: string;
  numero: number;
  descripcion: string;
  debe_c: number;
  haber_c: number;
  saldo_c: number;
}

/** A row of the ledger with the line's order in its entry: with the date and number, its place. */
export interface FilaMayorLeida extends FilaMayor {
  orden: number;
}

/** An account's ledger in one currency, opened: which account, and its side. */
export interface MayorAbierto {
  cuenta_id: string;
  moneda: string;
  /** The account's type, whose side its balance sits on. */
  tipo: TipoCuenta;
}

/**
 * The general ledger of an account in one currency, opened: its side (debit minus credit for assets
 * and expenses, credit minus debit for the others); null for no such account. Its rows are read by
 * page and counted apart (`mayor_paginas`).
 */
export async function abrir_mayor(cuenta_id: string, moneda: string): Promise<MayorAbierto | null> {
  const cuenta = await leer_fila<{ tipo: TipoCuenta }>("SELECT tipo FROM cuenzo_cuentas_contables WHERE id = ?", [
    cuenta_id,
  ]);
  if (!cuenta) return null;
  return { cuenta_id, moneda, tipo: cuenta.tipo };
}

/** The rows a screen page holds; the whole read goes in larger pages. */
export const FILAS_POR_PAGINA = 100;
const FILAS_POR_PAGINA_ENTERA = 5_000;
/** The spans of the whole read asked for ahead of the one being taken in. */
const TRAMOS_EN_CAMINO = 3;

const DE_LA_CUENTA = `FROM ${LINEAS_POR_CUENTA} WHERE l.cuenta_id = ?1 AND l.asiento_moneda = ?2 AND ${LINEA_MAYORIZADA}`;

/** The account's rows of the currency: one count in the index. */
export async function contar_mayor(cuenta_id: string, moneda: string): Promise<number> {
  const f = await leer_fila<{ n: number }>(`SELECT count(*) AS n ${DE_LA_CUENTA}`, [cuenta_id, moneda]);
  return f?.n ?? 0;
}

/** The account's counted lines of the currency (?1, ?2), each with its entry's number and description. */
const FILAS_DE_LA_CUENTA =
  "SELECT l.asiento_fecha AS fecha, l.asiento_numero AS numero, l.orden, l.asiento_descripcion AS descripcion, " +
  `l.debe_c, l.haber_c ${DE_LA_CUENTA}`;

interface LineaLeida {
  fecha: string;
  numero: number;
  orden: number;
  descripcion: string;
  debe_c: number;
  haber_c: number;
  [columna: string]: unknown;
}

/** Up to `cantidad` rows after the place (fecha, numero, orden), in the ledger's order: a range of the
 * index, which holds that order. A place with number -1 is the start of that date. */
function lineas_desde(m: MayorAbierto, fecha: string, numero: number, orden: number, cantidad: number): Promise<LineaLeida[]> {
  return leer_filas<LineaLeida>(
    `${FILAS_DE_LA_CUENTA} AND (l.asiento_fecha, l.asiento_numero, l.orden) > (?3, ?4, ?5) ` +
      "ORDER BY l.asiento_fecha, l.asiento_numero, l.orden LIMIT ?6",
    [m.cuenta_id, m.moneda, fecha, numero, orden, cantidad],
  );
}

/** The account's lines of each date, in date order: one grouped count in the index. Drafts' lines are
 * counted too (they only size the spans, whose reads leave them out), so no line's entry is tested. */
function lineas_por_fecha(m: MayorAbierto): Promise<{ fecha: string; n: number }[]> {
  return leer_filas<{ fecha: string; n: number }>(
    `SELECT l.asiento_fecha AS fecha, count(*) AS n FROM ${LINEAS_POR_CUENTA} WHERE l.cuenta_id = ?1 AND l.asiento_moneda = ?2 ` +
      "GROUP BY l.asiento_fecha ORDER BY l.asiento_fecha",
    [m.cuenta_id, m.moneda],
  );
}

/** Every row dated from `desde` to `hasta`, both included, in the ledger's order. */
function lineas_entre(m: MayorAbierto, desde: string, hasta: string): Promise<LineaLeida[]> {
  return leer_filas<LineaLeida>(
    `${FILAS_DE_LA_CUENTA} AND l.asiento_fecha BETWEEN ?3 AND ?4 ` +
      "ORDER BY l.asiento_fecha, l.asiento_numero, l.orden",
    [m.cuenta_id, m.moneda, desde, hasta],
  );
}

/** The dates cut into spans, in order, of at least `filas` rows each (but the last), a date whole in one. */
function tramos_de_fechas(fechas: readonly { fecha: string; n: number }[], filas: number): [string, string][] {
  const tramos: [string, string][] = [];
  let desde: string | null = null;
  let juntas = 0;
  for (const f of fechas) {
    desde ??= f.fecha;
    juntas += f.n;
    if (juntas >= filas) {
      tramos.push([desde, f.fecha]);
      desde = null;
      juntas = 0;
    }
  }
  if (desde !== null) tramos.push([desde, fechas.at(-1)!.fecha]);
  return tramos;
}

const efecto = (m: MayorAbierto, l: { debe_c: number; haber_c: number }) =>
  saldo_natural({ tipo: m.tipo, debe_c: l.debe_c, haber_c: l.haber_c });

/** The lines as rows, each given its running balance in place (the lines were read for this alone, and
 * a long history made anew row by row cost the page as much again as reading it). */
function con_saldos(m: MayorAbierto, lineas: LineaLeida[], saldo_previo: number): FilaMayorLeida[] {
  let saldo = saldo_previo;
  const filas = lineas as (LineaLeida & { saldo_c: number })[];
  for (const fila of filas) {
    saldo += efecto(m, fila);
    fila.saldo_c = saldo;
  }
  return filas;
}

/** The rows that follow `anterior` (the row just before the page, as read), with the balance going on
 * from its own. */
export async function pagina_tras(m: MayorAbierto, anterior: FilaMayorLeida, cantidad: number): Promise<FilaMayorLeida[]> {
  const lineas = await lineas_desde(m, anterior.fecha, anterior.numero, anterior.orden, cantidad);
  return con_saldos(m, lineas, anterior.saldo_c);
}

/** The rows from position `desde` (0 is the first line of the account), up to `cantidad`, each with
 * its running balance. */
export async function pagina_en(m: MayorAbierto, desde: number, cantidad: number): Promise<FilaMayorLeida[]> {
  if (desde <= 0) return con_saldos(m, await lineas_desde(m, "", -1, -1, cantidad), 0);
  // The date of the row at `desde`, counted in the index alone.
  const lugar = await leer_fila<{ fecha: string }>(
    `SELECT l.asiento_fecha AS fecha ${DE_LA_CUENTA} ORDER BY l.asiento_fecha LIMIT 1 OFFSET ?3`,
    [m.cuenta_id, m.moneda, desde],
  );
  if (!lugar) return [];
  // What comes before that date: how many rows and what they add, one sum in the index.
  const antes = (await leer_fila<{ n: number; debe_c: number; haber_c: number }>(
    `SELECT count(*) AS n, coalesce(sum(l.debe_c), 0) AS debe_c, coalesce(sum(l.haber_c), 0) AS haber_c ${DE_LA_CUENTA} ` +
      "AND l.asiento_fecha < ?3",
    [m.cuenta_id, m.moneda, lugar.fecha],
  ))!;
  // The lines of that date before `desde` are read with the page and carried into its opening balance.
  const saltar = desde - antes.n;
  const lineas = await lineas_desde(m, lugar.fecha, -1, -1, saltar + cantidad);
  let saldo = efecto(m, antes);
  for (const l of lineas.slice(0, saltar)) saldo += efecto(m, l);
  return con_saldos(m, lineas.slice(saltar), saldo);
}

/** Every row of the ledger, read by spans of dates of about `por_tramo` rows, a few asked for ahead. */
export async function mayor_entero(m: MayorAbierto, por_tramo = FILAS_POR_PAGINA_ENTERA): Promise<FilaMayorLeida[]> {
  const tramos = tramos_de_fechas(await lineas_por_fecha(m), por_tramo);
  const pedidos: Promise<LineaLeida[]>[] = [];
  const pedir = (i: number) => {
    if (i >= tramos.length) return;
    const [desde, hasta] = tramos[i]!;
    pedidos[i] = lineas_entre(m, desde, hasta);
    // A span that fails while an earlier one is awaited is not left unheeded: it fails when its turn comes.
    pedidos[i].catch(() => undefined);
  };
  for (let i = 0; i < TRAMOS_EN_CAMINO; i++) pedir(i);
  const filas: FilaMayorLeida[] = [];
  let saldo = 0;
  for (let i = 0; i < tramos.length; i++) {
    const lineas = await pedidos[i]!;
    pedir(i + TRAMOS_EN_CAMINO);
    for (const f of con_saldos(m, lineas, saldo)) filas.push(f);
    saldo = filas.at(-1)?.saldo_c ?? saldo;
  }
  return filas;
}

/**
 * The pages of one opened ledger that a screen has read, by page number, and its count of rows. A
 * page is read once: after the page before it when that one is here (a keyset), else at its position.
 * Until the count is read (`contar`), the rows known are those of the first page. A holder belongs to
 * one account, currency and read of the books: the screen makes a new one when any of them changes,
 * so a page or count that arrives for an old holder lands where nothing is drawn from.
 */
export class PaginasMayor {
  private readonly paginas = new Map<number, FilaMayorLeida[]>();
  private readonly pedidas = new Map<number, Promise<void>>();
  private contado: number | null = null;

  constructor(
    readonly mayor: MayorAbierto,
    private readonly primera: readonly FilaMayorLeida[],
    readonly tam = FILAS_POR_PAGINA,
  ) {
    this.paginas.set(0, primera.slice(0, tam));
    // A first page that is not full is the whole ledger.
    if (primera.length < tam) this.contado = primera.length;
  }

  /** The count of rows: the counted one, or the first page's rows until it is read. */
  get total(): number {
    return this.contado ?? this.primera.length;
  }

  /** Reads the count of rows (one count in the index); resolves true when it read it now. */
  async contar(): Promise<boolean> {
    if (this.contado !== null) return false;
    this.contado = await contar_mayor(this.mayor.cuenta_id, this.mayor.moneda);
    return true;
  }

  /** The row at position `i`, when its page is here. */
  fila(i: number): FilaMayorLeida | undefined {
    return this.paginas.get(Math.floor(i / this.tam))?.[i % this.tam];
  }

  /** Reads the pages that hold rows [desde, hasta) of the rows known and are not here yet; resolves
   * true when it read any. */
  async cubrir(desde: number, hasta: number): Promise<boolean> {
    const primera = Math.max(Math.floor(desde / this.tam), 0);
    const ultima = Math.ceil(Math.min(hasta, this.total) / this.tam);
    const nuevas: Promise<void>[] = [];
    for (let p = primera; p < ultima; p++) {
      if (this.paginas.has(p)) continue;
      let pedido = this.pedidas.get(p);
      if (!pedido) {
        pedido = this.leer(p).finally(() => this.pedidas.delete(p));
        this.pedidas.set(p, pedido);
      }
      nuevas.push(pedido);
    }
    await Promise.all(nuevas);
    return nuevas.length > 0;
  }

  private async leer(p: number): Promise<void> {
    // Waits for the page before when it is on its way: going on from it costs a page, not a count.
    await this.pedidas.get(p - 1)?.catch(() => undefined);
    const previa = this.paginas.get(p - 1);
    const filas =
      previa && previa.length === this.tam
        ? await pagina_tras(this.mayor, previa.at(-1)!, this.tam)
        : await pagina_en(this.mayor, p * this.tam, this.tam);
    this.paginas.set(p, filas);
  }
}
