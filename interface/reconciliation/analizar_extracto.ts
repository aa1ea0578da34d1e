// A bank statement file's text for one account turned into lines ready to store: the header gives the
// separator and the columns, the user may correct the column of each field, every row is read with
// its reasons when it cannot be, and rows whose fingerprint the account (or an earlier row of the same
// file) already has are marked. One read (the account's fingerprints); nothing is written.
//
// Sign convention of the result: a positive amount entered the account, a negative one left it.

import { leer_filas } from "../ledger/datos";
import { ErrorBanco } from "../ledger/errores";
import { cortar, huella_linea, normalizar_texto } from "./huellas";
import { elegir_separador, leer_fecha_extracto, leer_monto_extracto, partir_linea_csv } from "./lectura_campos";

export type CampoExtracto = "fecha" | "monto" | "debito" | "credito" | "descripcion" | "referencia" | "tipo";
/** Statement field → 0-based column; a field without a column is absent. */
export type MapaColumnas = Partial<Record<CampoExtracto, number>>;

/** One line read from a statement file. */
export interface LineaLeida {
  /** Its number among the file's non-blank lines, the header being 1. */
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

export type MotivoFila = "fecha" | "monto" | "columnas";
export interface ErrorFila {
  fila: number;
  motivo: MotivoFila;
}

export interface ExtractoLeido {
  columnas: string[];
  mapa: MapaColumnas;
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
const LARGO_DESCRIPCION = 300;
const LARGO_REFERENCIA = 120;

/** Type words that mark a positive amount as money out: every word beginning with "d" (D, débito,
 * debit...), and cargo, retiro, egreso, salida. */
const TIPOS_SALIDA = ["d", "cargo", "retiro", "egreso", "salida"];
/** Except deposits: "Depósito", "deposito", "deposit" begin with "d" but are money in. */
const TIPO_DEPOSITO = "deposit";

function es_salida(tipo: string): boolean {
  const t = normalizar_texto(tipo);
  if (t.startsWith(TIPO_DEPOSITO)) return false;
  return TIPOS_SALIDA.some((p) => t.startsWith(p));
}

function largo_en_caracteres_supera(texto: string, limite: number): boolean {
  if (texto.length <= limite) return false;
  let n = 0;
  for (const _ of texto) if (++n > limite) return true;
  return false;
}

function mapa_por_encabezado(columnas: readonly string[]): MapaColumnas {
  const mapa: MapaColumnas = {};
  columnas.forEach((nombre, indice) => {
    const n = normalizar_texto(nombre);
    for (const [campo, nombres] of sinonimos_columnas) {
      if (mapa[campo] === undefined && nombres.includes(n)) mapa[campo] = indice;
    }
  });
  return mapa;
}

function aplicar_mapa_usuario(mapa: MapaColumnas, usuario: MapaColumnas | undefined): MapaColumnas {
  const final: MapaColumnas = { ...mapa, ...(usuario ?? {}) };
  for (const campo of Object.keys(final) as CampoExtracto[]) {
    const i = final[campo];
    if (i === undefined || !Number.isInteger(i) || i < 0) delete final[campo];
  }
  return final;
}

function monto_de_fila(celda: (c: CampoExtracto) => string, mapa: MapaColumnas): number | null {
  if (mapa.monto !== undefined) {
    const monto = leer_monto_extracto(celda("monto"));
    if (monto !== null && monto > 0 && mapa.tipo !== undefined && es_salida(celda("tipo"))) return -monto;
    return monto;
  }
  const debito = mapa.debito !== undefined ? leer_monto_extracto(celda("debito")) ?? 0 : 0;
  const credito = mapa.credito !== undefined ? leer_monto_extracto(celda("credito")) ?? 0 : 0;
  const monto = Math.abs(credito) - Math.abs(debito);
  return monto === 0 ? 0 : monto;
}

/**
 * Parses a statement's text for an account. Raises `ErrorBanco` with `archivo_grande` (over 2 MiB of
 * characters), `archivo_vacio` (fewer than two non-blank lines) or `demasiadas_lineas` (over 500 data
 * rows). A mapping without a date or any amount column is no exception: it gives no lines and the row
 * error (1, `columnas`), so the user can choose the columns by hand (`mapa_usuario`, where -1 drops a
 * field).
 */
export async function analizar_extracto(
  cuenta_banco_id: string,
  texto: string,
  mapa_usuario?: MapaColumnas,
): Promise<ExtractoLeido> {
  if (largo_en_caracteres_supera(texto, LIMITE_CARACTERES)) throw new ErrorBanco("archivo_grande");
  const renglones = texto.split("\n").map((l) => (l.endsWith("\r") ? l.slice(0, -1) : l)).filter((l) => l.trim() !== "");
  if (renglones.length < 2) throw new ErrorBanco("archivo_vacio");

  const separador = elegir_separador(renglones[0]!);
  const columnas = partir_linea_csv(renglones[0]!, separador);
  const mapa = aplicar_mapa_usuario(mapa_por_encabezado(columnas), mapa_usuario);
  if (mapa.fecha === undefined || (mapa.monto === undefined && mapa.debito === undefined && mapa.credito === undefined)) {
    return { columnas, mapa, lineas: [], errores: [{ fila: 1, motivo: "columnas" }] };
  }
  if (renglones.length - 1 > LIMITE_FILAS) throw new ErrorBanco("demasiadas_lineas");

  const guardadas = await leer_filas<{ huella: string }>(
    "SELECT huella FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ?",
    [cuenta_banco_id],
  );
  const vistas = new Set(guardadas.map((f) => f.huella));
  const lineas: LineaLeida[] = [];
  const errores: ErrorFila[] = [];
  for (let i = 1; i < renglones.length; i++) {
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
    if (monto_c === null || monto_c === 0) {
      errores.push({ fila, motivo: "monto" });
      continue;
    }
    const descripcion = cortar(celda("descripcion"), LARGO_DESCRIPCION);
    const referencia = cortar(celda("referencia"), LARGO_REFERENCIA);
    const huella = huella_linea(fecha, monto_c, descripcion, referencia);
    lineas.push({ fila, fecha, monto_c, descripcion, referencia, huella, duplicada: vistas.has(huella) });
    vistas.add(huella);
  }
  return { columnas, mapa, lineas, errores };
}
