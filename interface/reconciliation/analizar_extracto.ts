// A bank statement file's text for one account turned into lines ready to store: the header (the first
// line naming a date and an amount column, below any account summary the bank puts on top) gives the
// separator and the columns, the user may correct the column of each field, every row is read with
// its reasons when it cannot be, and rows whose fingerprint the account (or an earlier row of the same
// file) already has are marked. One read (the account's fingerprints); nothing is written.
//
// Sign convention of the result: a positive amount entered the account, a negative one left it.

import { leer_filas } from "../ledger/datos";
import { ErrorBanco } from "../ledger/errores";
import { cortar, huella_linea, normalizar_texto, palabras_normalizadas } from "./huellas";
import { elegir_separador, leer_fecha_extracto, leer_monto_extracto, partir_linea_csv } from "./lectura_campos";

export type CampoExtracto = "fecha" | "monto" | "debito" | "credito" | "descripcion" | "referencia" | "tipo";
/** Statement field → 0-based column; a field without a column is absent. */
export type MapaColumnas = Partial<Record<CampoExtracto, number>>;

/** One line read from a statement file. */
export interface LineaLeida {
  /** Its number among the file's non-blank lines, the first being 1 (the header's when the file begins
   * with it). */
  fila: number;
  fecha: string;
  /** Signed cents, never 0. */
  monto_c: number;
  descripcion: string;
  referencia: string;
  huella: string;
  /** The account already stores this fingerprint, or an earlier row of the file has it. */
  duplicada: boolean;
}

export type MotivoFila = "fecha" | "monto" | "tipo" | "columnas";
export interface ErrorFila {
  fila: number;
  motivo: MotivoFila;
}

export interface ExtractoLeido {
  /** The header's fields as read, without the empty ones at its end. */
  columnas: string[];
  mapa: MapaColumnas;
  /** The header's number among the file's non-blank lines; the lines above it were passed over. */
  encabezado: number;
  lineas: LineaLeida[];
  errores: ErrorFila[];
}

/** The header names of each field, normalised; the table's order decides between fields. */
export const sinonimos_columnas: ReadonlyArray<readonly [CampoExtracto, readonly string[]]> = [
  ["fecha", ["fecha", "fechavalor", "fechaoperacion", "fechatransaccion", "fechacontable", "date", "transactiondate", "postingdate", "valuedate"]],
  ["monto", ["monto", "importe", "valor", "amount", "montotransaccion"]],
  ["debito", ["debito", "debitos", "cargo", "cargos", "retiro", "retiros", "debit", "withdrawal", "salida"]],
  ["credito", ["credito", "creditos", "abono", "abonos", "deposito", "depositos", "credit", "deposit", "entrada"]],
  ["descripcion", ["descripcion", "detalle", "concepto", "description", "memo", "narrativa", "movimiento"]],
  ["referencia", ["referencia", "documento", "numerodocumento", "comprobante", "reference", "ref", "numero"]],
  ["tipo", ["tipo", "direccion", "type", "naturaleza"]],
];

export const LIMITE_CARACTERES = 2_097_152;
export const LIMITE_FILAS = 500;
export const LIMITE_COLUMNAS = 200;
/** How many of the file's first non-blank lines may hold the header. */
const LINEAS_PARA_ENCABEZADO = 30;
/** A column name holding one of these words is never taken for a field by a word: "Tipo de cambio" is
 * no type column and "Saldo" no amount. */
const PALABRAS_QUE_BLOQUEAN: readonly string[] = ["cambio", "saldo", "balance", "tasa"];
const LARGO_DESCRIPCION = 300;
const LARGO_REFERENCIA = 120;

/** The first word of a type cell, normalised, says where the money went; a word on neither list is
 * not guessed. */
const TIPOS_SALIDA: ReadonlySet<string> = new Set(["d", "db", "dr", "debito", "debit", "cargo", "retiro", "withdrawal", "pago", "salida", "egreso"]);
const TIPOS_ENTRADA: ReadonlySet<string> = new Set(["c", "cr", "credito", "credit", "abono", "deposito", "dep", "deposit", "devolucion", "reembolso", "refund", "entrada", "ingreso"]);

/** "salida" or "entrada" by the cell's first word, "vacio" when it holds no word, null when the word is
 * on neither list. */
function sentido_del_tipo(celda: string): "salida" | "entrada" | "vacio" | null {
  const palabra = palabras_normalizadas(celda)[0];
  if (palabra === undefined) return "vacio";
  if (TIPOS_SALIDA.has(palabra)) return "salida";
  if (TIPOS_ENTRADA.has(palabra)) return "entrada";
  return null;
}

function largo_en_caracteres_supera(texto: string, limite: number): boolean {
  if (texto.length <= limite) return false;
  let n = 0;
  for (const _ of texto) if (++n > limite) return true;
  return false;
}

/**
 * Each field's column by the header's names. First the names a synonym spells whole (for each column in
 * order and each field in the table's order, the first matching column wins). Then, for the fields
 * still without a column, the names as phrases: a column no synonym spells whole and holding no blocking
 * word takes the first field, in the table's order, one of whose synonyms is one of its words; a debit
 * or credit word wins over an amount word ("Monto débito" is the debit column). A column serves one
 * field.
 */
export function mapa_por_encabezado(columnas: readonly string[]): MapaColumnas {
  const mapa: MapaColumnas = {};
  const nombradas = new Set<number>();
  columnas.forEach((nombre, indice) => {
    const n = normalizar_texto(nombre);
    for (const [campo, nombres] of sinonimos_columnas) {
      if (!nombres.includes(n)) continue;
      nombradas.add(indice);
      if (mapa[campo] === undefined) mapa[campo] = indice;
    }
  });
  columnas.forEach((nombre, indice) => {
    if (nombradas.has(indice)) return;
    const palabras = palabras_normalizadas(nombre);
    if (palabras.some((p) => PALABRAS_QUE_BLOQUEAN.includes(p))) return;
    const campos = sinonimos_columnas
      .filter(([campo, nombres]) => mapa[campo] === undefined && palabras.some((p) => nombres.includes(p)))
      .map(([campo]) => campo);
    const con_sentido = campos.includes("debito") || campos.includes("credito");
    const campo = campos.find((c) => !(con_sentido && c === "monto"));
    if (campo !== undefined) mapa[campo] = indice;
  });
  return mapa;
}

function tiene_fecha_y_monto(mapa: MapaColumnas): boolean {
  return mapa.fecha !== undefined && (mapa.monto !== undefined || mapa.debito !== undefined || mapa.credito !== undefined);
}

/** A line's fields as a header: split with the separator that suits it, the empty fields at its end
 * dropped (a spreadsheet's export often pads the header with them). */
interface Encabezado {
  separador: string;
  columnas: string[];
}

function leer_encabezado(renglon: string): Encabezado {
  const separador = elegir_separador(renglon);
  const columnas = partir_linea_csv(renglon, separador);
  let n = columnas.length;
  while (n > 0 && columnas[n - 1] === "") n--;
  columnas.length = n;
  return { separador, columnas };
}

/** The header among the lines, with its index: the first of the first 30 that names a date column and
 * an amount, debit or credit column; the first line when none does. */
function buscar_encabezado(renglones: readonly string[]): Encabezado & { indice: number } {
  const hasta = Math.min(renglones.length, LINEAS_PARA_ENCABEZADO);
  let primero: Encabezado | null = null;
  for (let i = 0; i < hasta; i++) {
    const e = leer_encabezado(renglones[i]!);
    primero ??= e;
    if (tiene_fecha_y_monto(mapa_por_encabezado(e.columnas))) return { ...e, indice: i };
  }
  return { ...primero!, indice: 0 };
}

function aplicar_mapa_usuario(mapa: MapaColumnas, usuario: MapaColumnas | undefined): MapaColumnas {
  const final: MapaColumnas = { ...mapa, ...(usuario ?? {}) };
  for (const campo of Object.keys(final) as CampoExtracto[]) {
    const i = final[campo];
    if (i === undefined || !Number.isInteger(i) || i < 0) delete final[campo];
  }
  return final;
}

/** The row's signed amount, or the reason it cannot be read. With one amount column, a positive amount
 * takes the sign its type word gives (an empty type cell, or a negative amount, keeps its sign); with
 * debit and credit columns, credit minus debit whatever signs they carry. */
function monto_de_fila(celda: (c: CampoExtracto) => string, mapa: MapaColumnas): number | MotivoFila {
  if (mapa.monto !== undefined) {
    const monto = leer_monto_extracto(celda("monto"));
    if (monto === null || monto === 0) return "monto";
    if (mapa.tipo === undefined || monto < 0) return monto;
    const sentido = sentido_del_tipo(celda("tipo"));
    if (sentido === null) return "tipo";
    return sentido === "salida" ? -monto : monto;
  }
  const debito = mapa.debito !== undefined ? leer_monto_extracto(celda("debito")) ?? 0 : 0;
  const credito = mapa.credito !== undefined ? leer_monto_extracto(celda("credito")) ?? 0 : 0;
  const monto = Math.abs(credito) - Math.abs(debito);
  return monto === 0 ? "monto" : monto;
}

/**
 * Parses a statement's text for an account. Raises `ErrorBanco` with `archivo_grande` (over 2 MiB of
 * characters), `archivo_vacio` (fewer than two non-blank lines), `demasiadas_columnas` (a header of
 * over 200 columns) or `demasiadas_lineas` (over 500 rows after the header). A mapping without a date
 * or any amount column is no exception: it gives no lines and the row error (the header's row,
 * `columnas`), so the user can choose the columns by hand (`mapa_usuario`, where -1 drops a field).
 * `encabezado` keeps the header row found by an earlier parse of the same text.
 */
export async function analizar_extracto(
  cuenta_banco_id: string,
  texto: string,
  mapa_usuario?: MapaColumnas,
  encabezado?: number,
): Promise<ExtractoLeido> {
  if (largo_en_caracteres_supera(texto, LIMITE_CARACTERES)) throw new ErrorBanco("archivo_grande");
  const renglones = texto.split("\n").map((l) => (l.endsWith("\r") ? l.slice(0, -1) : l)).filter((l) => l.trim() !== "");
  if (renglones.length < 2) throw new ErrorBanco("archivo_vacio");

  const dado = encabezado !== undefined && Number.isInteger(encabezado) && encabezado >= 1 && encabezado <= renglones.length;
  const { separador, columnas, indice } = dado
    ? { ...leer_encabezado(renglones[encabezado - 1]!), indice: encabezado - 1 }
    : buscar_encabezado(renglones);
  const fila_encabezado = indice + 1;
  if (columnas.length > LIMITE_COLUMNAS) throw new ErrorBanco("demasiadas_columnas");
  const mapa = aplicar_mapa_usuario(mapa_por_encabezado(columnas), mapa_usuario);
  if (!tiene_fecha_y_monto(mapa)) {
    return { columnas, mapa, encabezado: fila_encabezado, lineas: [], errores: [{ fila: fila_encabezado, motivo: "columnas" }] };
  }
  if (renglones.length - fila_encabezado > LIMITE_FILAS) throw new ErrorBanco("demasiadas_lineas");

  const guardadas = await leer_filas<{ huella: string }>(
    "SELECT huella FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ?",
    [cuenta_banco_id],
  );
  const vistas = new Set(guardadas.map((f) => f.huella));
  const lineas: LineaLeida[] = [];
  const errores: ErrorFila[] = [];
  for (let i = fila_encabezado; i < renglones.length; i++) {
    const fila = i + 1;
    const campos = partir_linea_csv(renglones[i]!, separador);
    const celda = (c: CampoExtracto): string => {
      const indice = mapa[c];
      return indice === undefined ? "" : campos[indice] ?? "";
    };
    const fecha = leer_fecha_extracto(celda("fecha"));
    if (fecha === null) {
      errores.push({ fila, motivo: "fecha" });
      continue;
    }
    const monto_c = monto_de_fila(celda, mapa);
    if (typeof monto_c !== "number") {
      errores.push({ fila, motivo: monto_c });
      continue;
    }
    const descripcion = cortar(celda("descripcion"), LARGO_DESCRIPCION);
    const referencia = cortar(celda("referencia"), LARGO_REFERENCIA);
    const huella = huella_linea(fecha, monto_c, descripcion, referencia);
    lineas.push({ fila, fecha, monto_c, descripcion, referencia, huella, duplicada: vistas.has(huella) });
    vistas.add(huella);
  }
  return { columnas, mapa, encabezado: fila_encabezado, lineas, errores };
}
