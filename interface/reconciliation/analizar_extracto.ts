// A bank statement file's text for one account turned into lines ready to store: the header (the first
// line naming a date and an amount column, below any account summary the bank puts on top) gives the
// separator and the columns, the user may correct the column of each field, every row is read with
// its reasons when it cannot be, and rows whose fingerprint the account (or an earlier row of the same
// file) already has are marked. One read (the account's fingerprints); nothing is written.
//
// Sign convention of the result: a positive amount entered the account, a negative one left it.

import { leer_fila, leer_filas } from "../ledger/datos";
import { ErrorBanco } from "../ledger/errores";
import { cortar, huella_de_antes, huella_linea, normalizar_texto, palabras_normalizadas } from "./huellas";
import {
  elegir_separador,
  leer_fecha_extracto,
  leer_monto_extracto,
  leer_registros,
  orden_que_prueba,
  partir_linea_csv,
  sin_controles,
  TODOS_LOS_SEPARADORES,
  type OrdenFechas,
  type Registro,
} from "./lectura_campos";

export type { OrdenFechas } from "./lectura_campos";

export type CampoExtracto = "fecha" | "monto" | "debito" | "credito" | "descripcion" | "referencia" | "tipo";
/** Statement field → 0-based column; a field without a column is absent. */
export type MapaColumnas = Partial<Record<CampoExtracto, number>>;

/** One line read from a statement file. */
export interface LineaLeida {
  /** Its number among the file's non-blank records, the first being 1 (the header's when the file
   * begins with it): what a kept duplicate's stored fingerprint names. */
  fila: number;
  /** The line of the file where its record starts, the first being 1: what the review shows (a line
   * built by other code than the parse may leave it out). */
  linea?: number;
  fecha: string;
  /** Signed cents, never 0. */
  monto_c: number;
  descripcion: string;
  referencia: string;
  huella: string;
  /** The account already stores this fingerprint, or an earlier row of the file has it. */
  duplicada: boolean;
}

export type MotivoFila = "fecha" | "monto" | "tipo" | "campos" | "columnas";
export interface ErrorFila {
  fila: number;
  /** The line of the file where the record starts. */
  linea: number;
  motivo: MotivoFila;
}

/** How a parse reads what the header cannot say; each absent choice is decided from the file and the
 * account. */
export interface OpcionesLectura {
  orden_fechas?: OrdenFechas;
  /** A single amount column as card issuers write it: a charge positive (money out), a payment or a
   * refund negative (money in). */
  cargos_positivos?: boolean;
}

export interface ExtractoLeido {
  /** The header's fields as read, without the empty ones at its end. */
  columnas: string[];
  mapa: MapaColumnas;
  /** The header's number among the file's non-blank records; the records above it were passed over. */
  encabezado: number;
  /** The line of the file where the header starts. */
  linea_encabezado: number;
  lineas: LineaLeida[];
  errores: ErrorFila[];
  /** The order its dates with the year last were read in; null when no date cell has that form. */
  orden_fechas: OrdenFechas | null;
  /** Whether the single amount column was read as card issuers write it; null when the amounts do not
   * come in a single column without a type column. */
  cargos_positivos: boolean | null;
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
/** The words that name a currency in a column's name (card exports give one amount column per
 * currency: "Local", "Dollars"); "local" is the colón. */
const PALABRAS_MONEDA: ReadonlyArray<readonly [string, readonly string[]]> = [
  ["CRC", ["local", "colones", "colon", "crc"]],
  ["USD", ["dolares", "dollars", "dolar", "dollar", "usd"]],
  ["EUR", ["euros", "euro", "eur"]],
];
const CAMPOS_DE_MONTO: readonly CampoExtracto[] = ["monto", "debito", "credito"];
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
 * or credit word wins over an amount word ("Monto débito" is the debit column). A column naming the
 * account's currency (`moneda`) is its amount column unless its words name another field; one naming
 * another currency is never an amount, debit or credit column. A column serves one field.
 */
export function mapa_por_encabezado(columnas: readonly string[], moneda?: string): MapaColumnas {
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
    let campo = campos.find((c) => !(con_sentido && c === "monto"));
    const nombrada = PALABRAS_MONEDA.find(([, nombres]) => palabras.some((p) => nombres.includes(p)))?.[0];
    if (nombrada !== undefined && moneda !== undefined) {
      if (nombrada !== moneda.toUpperCase()) {
        if (campo === undefined || CAMPOS_DE_MONTO.includes(campo)) return;
      } else if (campo === undefined && mapa.monto === undefined && mapa.debito === undefined && mapa.credito === undefined) {
        campo = "monto";
      }
    }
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

/** The header among the records, with its index: the first of the first 30 that names a date column
 * and an amount, debit or credit column; the first record when none does. */
function buscar_encabezado(registros: readonly Registro[], moneda: string | undefined): Encabezado & { indice: number } {
  const hasta = Math.min(registros.length, LINEAS_PARA_ENCABEZADO);
  let primero: Encabezado | null = null;
  for (let i = 0; i < hasta; i++) {
    const e = leer_encabezado(registros[i]!.texto);
    primero ??= e;
    if (tiene_fecha_y_monto(mapa_por_encabezado(e.columnas, moneda))) return { ...e, indice: i };
  }
  return { ...primero!, indice: 0 };
}

function no_en_blanco(r: Registro): boolean {
  return r.texto.trim() !== "";
}

/** How many fields a row holds once its empty fields at the end are set aside. */
function campos_con_texto(campos: readonly string[]): number {
  let n = campos.length;
  while (n > 0 && campos[n - 1] === "") n--;
  return n;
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
 * takes the sign its type word gives (an empty type cell, or a negative amount, keeps its sign); without
 * a type column and with `cargos_positivos`, every sign is turned (a card's charge is written
 * positive); with debit and credit columns, credit minus debit whatever signs they carry. */
function monto_de_fila(celda: (c: CampoExtracto) => string, mapa: MapaColumnas, cargos_positivos: boolean): number | MotivoFila {
  if (mapa.monto !== undefined) {
    const monto = leer_monto_extracto(celda("monto"));
    if (monto === null || monto === 0) return "monto";
    if (mapa.tipo === undefined) return cargos_positivos ? -monto : monto;
    if (monto < 0) return monto;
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
 * characters), `archivo_vacio` (fewer than two non-blank records), `demasiadas_columnas` (a header of
 * over 200 columns) or `demasiadas_lineas` (over 500 records after the header). The text is read as CSV
 * records (a line break inside a quoted field belongs to the field). A mapping without a date or any
 * amount column is no exception: it gives no lines and the row error (the header's row, `columnas`), so
 * the user can choose the columns by hand (`mapa_usuario`, where -1 drops a field). `encabezado` keeps
 * the header record found by an earlier parse of the same text. A row with more fields than the header
 * is the row error `campos` (its figures would fall into columns nobody reads). Dates with the year last
 * are read month first when some cell can only be read so and none only day first, unless `opciones`
 * says the order; a card account's single amount column is read as card issuers write it unless
 * `opciones` says otherwise. Descriptions and references lose their control characters before their
 * fingerprint; a line is also a duplicate when the account stores the fingerprint it had before that.
 */
export async function analizar_extracto(
  cuenta_banco_id: string,
  texto: string,
  mapa_usuario?: MapaColumnas,
  encabezado?: number,
  opciones: OpcionesLectura = {},
): Promise<ExtractoLeido> {
  if (largo_en_caracteres_supera(texto, LIMITE_CARACTERES)) throw new ErrorBanco("archivo_grande");
  const registros = leer_registros(texto, TODOS_LOS_SEPARADORES).filter(no_en_blanco);
  if (registros.length < 2) throw new ErrorBanco("archivo_vacio");

  const cuenta = await leer_fila<{ tipo: string; moneda: string }>("SELECT tipo, moneda FROM cuenzo_cuentas_banco WHERE id = ?", [cuenta_banco_id]);
  const moneda = cuenta?.moneda;
  const dado = encabezado !== undefined && Number.isInteger(encabezado) && encabezado >= 1 && encabezado <= registros.length;
  const { separador, columnas, indice } = dado
    ? { ...leer_encabezado(registros[encabezado - 1]!.texto), indice: encabezado - 1 }
    : buscar_encabezado(registros, moneda);
  const fila_encabezado = indice + 1;
  const cabecera = registros[indice]!;
  if (columnas.length > LIMITE_COLUMNAS) throw new ErrorBanco("demasiadas_columnas");
  const mapa = aplicar_mapa_usuario(mapa_por_encabezado(columnas, moneda), mapa_usuario);
  const base = { columnas, mapa, encabezado: fila_encabezado, linea_encabezado: cabecera.linea };
  if (!tiene_fecha_y_monto(mapa)) {
    return { ...base, lineas: [], errores: [{ fila: fila_encabezado, linea: cabecera.linea, motivo: "columnas" }], orden_fechas: null, cargos_positivos: null };
  }
  // The rows read again with the file's own separator, from the header on.
  const datos = leer_registros(texto.slice(cabecera.desde), separador, cabecera.linea, cabecera.desde).filter(no_en_blanco).slice(1);
  if (datos.length > LIMITE_FILAS) throw new ErrorBanco("demasiadas_lineas");

  const guardadas = new Set(
    (await leer_filas<{ huella: string }>("SELECT huella FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ?", [cuenta_banco_id])).map((f) => f.huella),
  );
  const filas = datos.map((r, k) => ({ fila: fila_encabezado + 1 + k, linea: r.linea, campos: partir_linea_csv(r.texto, separador) }));
  const celda_de = (campos: readonly string[], c: CampoExtracto): string => {
    const i = mapa[c];
    return i === undefined ? "" : campos[i] ?? "";
  };
  const pruebas = new Set(filas.map((f) => orden_que_prueba(celda_de(f.campos, "fecha"))));
  const orden_fechas: OrdenFechas = opciones.orden_fechas ?? (pruebas.has("mes") && !pruebas.has("dia") ? "mes" : "dia");
  const un_monto = mapa.monto !== undefined && mapa.tipo === undefined;
  const cargos_positivos = un_monto && (opciones.cargos_positivos ?? cuenta?.tipo === "tarjeta");

  const vistas = new Set(guardadas);
  const lineas: LineaLeida[] = [];
  const errores: ErrorFila[] = [];
  for (const { fila, linea, campos } of filas) {
    if (campos_con_texto(campos) > columnas.length) {
      errores.push({ fila, linea, motivo: "campos" });
      continue;
    }
    const celda = (c: CampoExtracto): string => celda_de(campos, c);
    const fecha = leer_fecha_extracto(celda("fecha"), orden_fechas);
    if (fecha === null) {
      errores.push({ fila, linea, motivo: "fecha" });
      continue;
    }
    const monto_c = monto_de_fila(celda, mapa, cargos_positivos);
    if (typeof monto_c !== "number") {
      errores.push({ fila, linea, motivo: monto_c });
      continue;
    }
    const descripcion = cortar(sin_controles(celda("descripcion")), LARGO_DESCRIPCION);
    const referencia = cortar(sin_controles(celda("referencia")), LARGO_REFERENCIA);
    const huella = huella_linea(fecha, monto_c, descripcion, referencia);
    const de_antes = huella_de_antes(fecha, monto_c, celda("descripcion"), celda("referencia"), [LARGO_DESCRIPCION, LARGO_REFERENCIA]);
    lineas.push({ fila, linea, fecha, monto_c, descripcion, referencia, huella, duplicada: vistas.has(huella) || guardadas.has(de_antes) });
    vistas.add(huella);
  }
  return {
    ...base,
    lineas,
    errores,
    orden_fechas: [...pruebas].some((p) => p !== null) ? orden_fechas : null,
    cargos_positivos: un_monto ? cargos_positivos : null,
  };
}
