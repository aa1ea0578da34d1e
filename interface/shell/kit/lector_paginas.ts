// The reader of every long list: a list given as one query (what it reads, its filters as a WHERE, and
// its order, which must be total) is read a page at a time in that order, so a list of a hundred
// thousand rows opens as fast as one of ten and the page holds only the rows the table draws.
//
// Its order is a keyset: a read goes on right after (or right before) a row already held by comparing
// the order's values with that row's, a range of the index that serves the order, never an OFFSET
// over rows. A jump to a position far from the rows held (the scroll bar dragged) finds the order's
// values of the row at that position with one read of those values alone (an OFFSET over the index
// that holds them), then reads from there by keyset. The count (for the scroll bar) and, where the list
// shows one, a grouped read for its totals are one read each.
//
// The rows held are one run of positions, the window the table last asked for: rows that leave it are
// dropped, so the page never holds more than the table draws (three times the rows in view).

import { leer_fila, leer_filas, type Fila, type ValorSql } from "../../ledger/datos";

/** One key of a list's order: the SQL expression, the column of the read's rows that holds its value,
 * and its direction. An expression must never be NULL (a keyset cannot step over NULL): coalesce it. */
export interface ClaveOrden {
  expr: string;
  campo: string;
  desc?: boolean;
}

/**
 * A list as one query. `desde` is the FROM clause with its joins (no parameters), `donde` the filters
 * (a condition with `?` parameters, in the order of `params`), `columnas` the select list, `orden` the
 * total order (its last keys tell apart any two rows). `suma`, when the list shows totals, is the select
 * list of one grouped read over the same rows, grouped by `agrupar` when given. `fila` names the row's
 * identity (its expression and column), by which a row found again after a change of the books.
 */
export interface ConsultaLista {
  desde: string;
  donde?: string;
  params?: readonly ValorSql[];
  columnas: string;
  orden: readonly ClaveOrden[];
  fila?: { expr: string; campo: string };
  suma?: { columnas: string; agrupar?: string };
  /** The FROM clause of the rows alone, when `desde` joins tables only to show their columns (each
   * joined row found by a key that always matches, so the joins neither add nor drop a row, and the
   * filters and the order name none of them): the count and the jump to a position read it instead. */
  desde_filas?: string;
}

/** The order's values of a row, as the keyset compares them. */
export type ValoresOrden = readonly ValorSql[];

const donde_de = (c: ConsultaLista) => `(${c.donde?.trim() || "1"})`;
const desde_filas = (c: ConsultaLista) => c.desde_filas ?? c.desde;
const params_de = (c: ConsultaLista): ValorSql[] => [...(c.params ?? [])];

function orden_sql(orden: readonly ClaveOrden[], al_reves: boolean): string {
  return orden.map((k) => `${k.expr} ${(k.desc ?? false) !== al_reves ? "DESC" : "ASC"}`).join(", ");
}

/**
 * The condition "the row comes after (or, `antes`, before) the row with these values" in the order,
 * with its parameters. One direction throughout is one comparison of row values, which the index serves
 * as a range; mixed directions are spelled key by key.
 */
export function condicion_keyset(orden: readonly ClaveOrden[], valores: ValoresOrden, antes: boolean, incluida = false): [string, ValorSql[]] {
  if (valores.length !== orden.length) throw new Error("los valores no son los del orden de la lista");
  const mayor = (k: ClaveOrden) => ((k.desc ?? false) !== antes ? "<" : ">");
  const uniforme = orden.every((k) => (k.desc ?? false) === (orden[0]!.desc ?? false));
  if (uniforme) {
    const op = mayor(orden[0]!) + (incluida ? "=" : "");
    const lista = orden.map((k) => k.expr).join(", ");
    const marcas = orden.map(() => "?").join(", ");
    return [`(${lista}) ${op} (${marcas})`, [...valores]];
  }
  const partes: string[] = [];
  const params: ValorSql[] = [];
  for (let i = 0; i < orden.length; i++) {
    const iguales = orden.slice(0, i).map((k) => `${k.expr} = ?`);
    const ultima = i === orden.length - 1;
    partes.push([...iguales, `${orden[i]!.expr} ${mayor(orden[i]!)}${ultima && incluida ? "=" : ""} ?`].join(" AND "));
    params.push(...valores.slice(0, i + 1));
  }
  return [`(${partes.map((p) => `(${p})`).join(" OR ")})`, params];
}

/**
 * A search box's text as a condition: the text found anywhere in `texto_sql` (an expression of the
 * row's searchable text), its letters compared as the store compares them (ASCII ones in any case),
 * its wildcards taken as written. Null for an empty search: no condition.
 */
export function condicion_busqueda(texto_sql: string, buscar: string): [string, ValorSql[]] | null {
  if (buscar === "") return null;
  const texto = buscar;
  return [`${texto_sql} LIKE ? ESCAPE '\\'`, [`%${texto.replace(/[\\%_]/g, (c) => `\\${c}`)}%`]];
}

/** Conditions joined with AND, with their parameters in order (a missing one left out). */
export function juntar_condiciones(...condiciones: ([string, readonly ValorSql[]] | null)[]): { donde: string; params: ValorSql[] } {
  const dadas = condiciones.filter((c): c is [string, readonly ValorSql[]] => c !== null);
  return { donde: dadas.map(([sql]) => `(${sql})`).join(" AND ") || "1", params: dadas.flatMap(([, p]) => [...p]) };
}

/** The list's row count: one count. */
export async function contar_lista(c: ConsultaLista): Promise<number> {
  const f = await leer_fila<{ n: number }>(`SELECT count(*) AS n FROM ${desde_filas(c)} WHERE ${donde_de(c)}`, params_de(c));
  return f?.n ?? 0;
}

/** The list's totals: one grouped read over its rows (an empty list when it shows none). */
export function sumar_lista(c: ConsultaLista): Promise<Fila[]> {
  if (!c.suma) return Promise.resolve([]);
  const agrupar = c.suma.agrupar ? ` GROUP BY ${c.suma.agrupar} ORDER BY ${c.suma.agrupar}` : "";
  return leer_filas(`SELECT ${c.suma.columnas} FROM ${c.desde} WHERE ${donde_de(c)}${agrupar}`, params_de(c));
}

/** Up to `cantidad` rows in the list's order: from its start (`tras` null), right after the row with
 * values `tras`, or (`antes`) the `cantidad` rows right before it, given in the list's order too. */
export async function filas_junto_a(
  c: ConsultaLista,
  tras: ValoresOrden | null,
  cantidad: number,
  antes = false,
  incluida = false,
): Promise<Fila[]> {
  let donde = donde_de(c);
  const params = params_de(c);
  if (tras) {
    const [cond, valores] = condicion_keyset(c.orden, tras, antes, incluida);
    donde += ` AND ${cond}`;
    params.push(...valores);
  }
  params.push(Math.max(cantidad, 0));
  const filas = await leer_filas(`SELECT ${c.columnas} FROM ${c.desde} WHERE ${donde} ORDER BY ${orden_sql(c.orden, antes)} LIMIT ?`, params);
  return antes ? filas.reverse() : filas;
}

/** Every row of the list in its order, in one read (an export, or a check of what the pages hold). */
export function filas_todas(c: ConsultaLista): Promise<Fila[]> {
  return leer_filas(`SELECT ${c.columnas} FROM ${c.desde} WHERE ${donde_de(c)} ORDER BY ${orden_sql(c.orden, false)}`, params_de(c));
}

/** The order's values of the row at `posicion` (0 the first), read alone; null past the end. */
export async function valores_en(c: ConsultaLista, posicion: number): Promise<ValoresOrden | null> {
  const columnas = c.orden.map((k, i) => `${k.expr} AS k${i}`).join(", ");
  const f = await leer_fila(
    `SELECT ${columnas} FROM ${desde_filas(c)} WHERE ${donde_de(c)} ORDER BY ${orden_sql(c.orden, false)} LIMIT 1 OFFSET ?`,
    [...params_de(c), Math.max(posicion, 0)],
  );
  return f ? c.orden.map((_, i) => f[`k${i}`] as ValorSql) : null;
}

/** Up to `cantidad` rows from position `desde`: the place found by the index, then a keyset. */
export async function filas_en(c: ConsultaLista, desde: number, cantidad: number): Promise<Fila[]> {
  if (desde <= 0) return filas_junto_a(c, null, cantidad);
  const lugar = await valores_en(c, desde);
  return lugar ? filas_junto_a(c, lugar, cantidad, false, true) : [];
}

/** The position the row with these order values has, or would have, in the list: the rows before it. */
export async function posicion_de(c: ConsultaLista, valores: ValoresOrden): Promise<number> {
  const [cond, params] = condicion_keyset(c.orden, valores, true);
  const f = await leer_fila<{ n: number }>(`SELECT count(*) AS n FROM ${desde_filas(c)} WHERE ${donde_de(c)} AND ${cond}`, [...params_de(c), ...params]);
  return f?.n ?? 0;
}

/** The position of a row found by its identity, with the order's values it has now; null when the
 * list no longer holds it. */
export async function posicion_de_fila(c: ConsultaLista, id: ValorSql): Promise<number | null> {
  if (!c.fila) return null;
  const columnas = c.orden.map((k, i) => `${k.expr} AS k${i}`).join(", ");
  const f = await leer_fila(`SELECT ${columnas} FROM ${desde_filas(c)} WHERE ${donde_de(c)} AND ${c.fila.expr} = ?`, [...params_de(c), id]);
  return f ? posicion_de(c, c.orden.map((_, i) => f[`k${i}`] as ValorSql)) : null;
}

/** The order's values of a row as read. */
export const valores_de = (c: ConsultaLista, f: Fila): ValoresOrden => c.orden.map((k) => f[k.campo] as ValorSql);

/**
 * The rows of one read of one list that the table is drawing: their count, and the run of rows held
 * (the window last asked for). Asking for a window reads what it lacks, one read at a time: the window
 * asked for meanwhile is the one read next, so a quick scroll costs a read of where it stops, not one
 * per row it passed. A holder belongs to one list and one read of the books; the screen makes a new one
 * when either changes.
 */
export class LectorPaginas<F> {
  private inicio = 0;
  private filas: { valores: ValoresOrden; fila: F }[] = [];
  private contado: number | null = null;
  private deseada: [number, number] = [0, 0];
  private corriendo: Promise<boolean> | null = null;

  constructor(
    readonly consulta: ConsultaLista,
    private readonly convertir: (filas: Fila[]) => F[] | Promise<F[]>,
  ) {}

  /** The count of rows, once read (0 until then). */
  get total(): number {
    return this.contado ?? 0;
  }

  get contada(): boolean {
    return this.contado !== null;
  }

  /** How many rows are held now. */
  get retenidas(): number {
    return this.filas.length;
  }

  /** Reads the count of rows; resolves true when it read it now. */
  async contar(): Promise<boolean> {
    if (this.contado !== null) return false;
    this.contado = await contar_lista(this.consulta);
    return true;
  }

  /** The row at position `i`, when it is held. */
  fila(i: number): F | undefined {
    return this.filas[i - this.inicio]?.fila;
  }

  /** The order's values of a row held (found by identity), or null. */
  valores_de_fila(fila: F): ValoresOrden | null {
    return this.filas.find((f) => f.fila === fila)?.valores ?? null;
  }

  /** The window last asked for. */
  get ventana(): [number, number] {
    return [...this.deseada];
  }

  /** The rows [desde, hasta) of the list: the window to hold. Resolves true when it read any rows. The
   * count must be read first. */
  cubrir(desde: number, hasta: number): Promise<boolean> {
    this.deseada = [Math.max(desde, 0), Math.min(Math.max(hasta, desde), this.total)];
    if (this.corriendo) return this.corriendo.then((leyo) => this.cubrir_tras(leyo));
    this.corriendo = this.leer_faltantes().finally(() => {
      this.corriendo = null;
    });
    return this.corriendo;
  }

  private async cubrir_tras(leyo: boolean): Promise<boolean> {
    const [d, h] = this.deseada;
    return (await this.cubrir(d, h)) || leyo;
  }

  private async leer_faltantes(): Promise<boolean> {
    let leyo = false;
    for (;;) {
      const [desde, hasta] = this.deseada;
      this.recortar(desde, hasta);
      const fin = this.inicio + this.filas.length;
      if (hasta <= desde || (this.filas.length > 0 && this.inicio <= desde && fin >= hasta)) return leyo;
      leyo = true;
      if (this.filas.length === 0) {
        // Nothing held near the window: a jump to its first row.
        const leidas = await filas_en(this.consulta, desde, hasta - desde);
        this.poner(desde, await this.con_valores(leidas), "todo");
      } else if (desde < this.inicio) {
        const leidas = await filas_junto_a(this.consulta, this.filas[0]!.valores, this.inicio - desde, true);
        this.poner(desde, await this.con_valores(leidas), "antes");
      } else {
        const leidas = await filas_junto_a(this.consulta, this.filas.at(-1)!.valores, hasta - fin);
        this.poner(fin, await this.con_valores(leidas), "despues");
      }
    }
  }

  private async con_valores(leidas: Fila[]): Promise<{ valores: ValoresOrden; fila: F }[]> {
    const valores = leidas.map((f) => valores_de(this.consulta, f));
    const filas = await this.convertir(leidas);
    return filas.map((fila, i) => ({ valores: valores[i]!, fila }));
  }

  /** Places rows read: the whole run, or joined before or after it. A read that came back short (the
   * books changed under the count) ends the list where it ended. */
  private poner(desde: number, nuevas: { valores: ValoresOrden; fila: F }[], donde: "todo" | "antes" | "despues"): void {
    if (donde === "todo") {
      this.inicio = desde;
      this.filas = nuevas;
      if (nuevas.length < this.deseada[1] - this.deseada[0]) this.contado = desde + nuevas.length;
    } else if (donde === "antes") {
      // A short read (rows gone under the count) leaves the run at the list's top.
      this.inicio = nuevas.length < this.inicio - desde ? 0 : desde;
      this.filas = [...nuevas, ...this.filas];
    } else {
      const faltaban = this.deseada[1] - desde;
      this.filas = [...this.filas, ...nuevas];
      if (nuevas.length < faltaban) this.contado = desde + nuevas.length;
    }
    this.deseada = [this.deseada[0], Math.min(this.deseada[1], this.total)];
  }

  /** Drops the rows held outside [desde, hasta); none held when the window does not touch them. */
  private recortar(desde: number, hasta: number): void {
    const fin = this.inicio + this.filas.length;
    if (hasta <= this.inicio || desde >= fin) {
      this.filas = [];
      this.inicio = desde;
      return;
    }
    const de = Math.max(desde, this.inicio);
    const a = Math.min(hasta, fin);
    this.filas = this.filas.slice(de - this.inicio, a - this.inicio);
    this.inicio = de;
  }
}
