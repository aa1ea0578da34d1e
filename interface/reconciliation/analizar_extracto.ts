// A bank statement file's text for one account turned into lines ready to store: the header (of the
// records naming a date and an amount column, the one under which the most rows read, below any account
// summary the bank puts on top) gives the separator and the columns, the user may correct the column of
// each field, every row is read with its reasons when it cannot be, rows of totals and balances are set
// apart, the file's own balance column (where it has one) checks every row, and rows the account (or an
// earlier row of the same file) already has are marked. Two reads (the account, its stored lines);
// nothing is written.
//
// Sign convention of the result: a positive amount entered the account, a negative one left it.

import { leer_fila, leer_filas } from "../ledger/datos";
import { ErrorBanco } from "../ledger/errores";
import { medir_cadena, mejor_cadena, type CadenaMedida, type EslabonSaldo, type OrdenSaldos } from "./cadena_saldos";
import {
  CAMPOS_DE_MONTO,
  columnas_de_monto_posibles,
  columnas_en_otra_moneda,
  completar_por_contenido,
  mapa_por_encabezado,
  nombra_moneda,
  tiene_fecha_y_monto,
  type CampoExtracto,
  type MapaColumnas,
} from "./columnas_extracto";
import { cortar, huella_linea, huellas_de_antes, normalizar_texto } from "./huellas";
import {
  elegir_separador,
  leer_fecha_extracto,
  leer_monto_extracto,
  orden_que_prueba,
  partir_linea_csv,
  registros_con_texto,
  sin_controles,
  TODOS_LOS_SEPARADORES,
  type OrdenFechas,
  type Registro,
} from "./lectura_campos";
import { abre_resumen, es_pago_de_tarjeta, moneda_de_celda, sentido_del_tipo } from "./palabras_extracto";

export type { OrdenFechas } from "./lectura_campos";
export type { OrdenSaldos } from "./cadena_saldos";
export { mapa_por_encabezado, sinonimos_columnas, type CampoExtracto, type MapaColumnas } from "./columnas_extracto";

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
  /** The account already stores this line, or an earlier row of the file has it. */
  duplicada: boolean;
  /** Why it is marked: the account stores it, or it repeats an earlier row of this file. */
  duplicada_por?: "guardada" | "archivo";
}

export type MotivoFila = "fecha" | "monto" | "tipo" | "campos" | "cuenta_campos" | "moneda" | "saldo" | "columnas";
export interface ErrorFila {
  fila: number;
  /** The line of the file where the record starts. */
  linea: number;
  motivo: MotivoFila;
  /** What the reason's text names: `n` and `m` fields (`cuenta_campos`), the row's and the account's
   * currency (`moneda`). */
  datos?: Record<string, string | number>;
}

/** A row of totals or balances: set apart, never a line. */
export interface FilaResumen {
  fila: number;
  linea: number;
  /** Its description, or its first cell with text. */
  texto: string;
}

/** How the file's balance column checked its rows. */
export interface ComprobacionSaldo {
  columna: number;
  orden: OrdenSaldos;
  comprobadas: number;
  cuadran: number;
}

/** What decided the sign of a single amount column when the user did not: the balance column, the
 * card's payment lines (their sign is the opposite of the charges'), or that most lines are charges. */
export type RazonCargos = "saldo" | "pagos" | "mayoria";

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
  resumenes: FilaResumen[];
  /** The order its dates with the year last were read in; null when no date cell has that form. */
  orden_fechas: OrdenFechas | null;
  /** No date showed the order and the user did not choose it: the order read is a guess. */
  orden_supuesto: boolean;
  /** Whether the single amount column was read as card issuers write it; null when the amounts do not
   * come in a single column without a type column. */
  cargos_positivos: boolean | null;
  /** What decided `cargos_positivos` (null when the user chose it, or in an account that is no card
   * read with charges negative by default). */
  cargos_por: RazonCargos | null;
  /** The balance check, when the mapping has a balance column and some row could be checked. */
  saldo: ComprobacionSaldo | null;
}

export const LIMITE_CARACTERES = 2_097_152;
export const LIMITE_FILAS = 500;
export const LIMITE_COLUMNAS = 200;
/** How many of the file's first non-blank lines may hold the header. */
const LINEAS_PARA_ENCABEZADO = 30;
const LARGO_DESCRIPCION = 300;
const LARGO_REFERENCIA = 120;
/** A cell that only says it is empty: dashes and points. */
const CELDA_SIN_MONTO = /^[\s\-\u2212\u2013\u2014.]*$/u;

function largo_en_caracteres_supera(texto: string, limite: number): boolean {
  if (texto.length <= limite) return false;
  let n = 0;
  for (const _ of texto) if (++n > limite) return true;
  return false;
}

/** A line's fields as a header: split with the separator that suits it, the empty fields at its end
 * dropped (a spreadsheet's export often pads the header with them); `ancho` counts them all. */
interface Encabezado {
  separador: string;
  columnas: string[];
  ancho: number;
}

function leer_encabezado(renglon: string): Encabezado {
  const separador = elegir_separador(renglon);
  const columnas = partir_linea_csv(renglon, separador);
  const ancho = columnas.length;
  let n = ancho;
  while (n > 0 && columnas[n - 1] === "") n--;
  columnas.length = n;
  return { separador, columnas, ancho };
}

/** A data row: its number among the non-blank records, the line where it starts, its fields. */
interface FilaCruda {
  fila: number;
  linea: number;
  campos: string[];
}

/** How many fields a row holds once its empty fields at the end are set aside. */
function campos_con_texto(campos: readonly string[]): number {
  let n = campos.length;
  while (n > 0 && campos[n - 1] === "") n--;
  return n;
}

/** The field count most rows have (a tie keeps the count seen first). */
function campos_de_la_mayoria(filas: readonly FilaCruda[]): number {
  const cuentas = new Map<number, number>();
  let mas = 0;
  let comun = 0;
  for (const f of filas) {
    const n = (cuentas.get(f.campos.length) ?? 0) + 1;
    cuentas.set(f.campos.length, n);
    if (n > mas) {
      mas = n;
      comun = f.campos.length;
    }
  }
  return comun;
}

/** Why a row's fields cannot be read in their columns, or null: more fields with text than the header
 * has (its figures would fall into columns nobody reads), or a field count that is neither the header's
 * nor the one most rows have (a field lost or gained, empty or not, moves every figure after it). */
function error_de_campos(campos: readonly string[], encabezado: Encabezado, comun: number): { motivo: MotivoFila; datos?: ErrorFila["datos"] } | null {
  const n = campos.length;
  if (n !== comun && n !== encabezado.ancho && n !== encabezado.columnas.length) {
    return { motivo: "cuenta_campos", datos: { n, m: comun } };
  }
  if (campos_con_texto(campos) > encabezado.columnas.length) return { motivo: "campos" };
  return null;
}

function celda_de(campos: readonly string[], mapa: MapaColumnas, c: CampoExtracto): string {
  const i = mapa[c];
  return i === undefined ? "" : campos[i] ?? "";
}

/** A debit or credit cell: 0 when empty (or only dashes), null when it holds text that is no amount. */
function monto_de_columna(celda: string): number | null {
  if (CELDA_SIN_MONTO.test(celda)) return 0;
  return leer_monto_extracto(celda);
}

/** Whether a row reads under a header's mapping: its field count, its date (in either order) and a
 * non-zero amount. Used to choose the header. */
function fila_lee(f: FilaCruda, encabezado: Encabezado, comun: number, mapa: MapaColumnas): boolean {
  if (error_de_campos(f.campos, encabezado, comun)) return false;
  const fecha = celda_de(f.campos, mapa, "fecha");
  if (leer_fecha_extracto(fecha, "dia") === null && leer_fecha_extracto(fecha, "mes") === null) return false;
  if (mapa.monto !== undefined) return !!leer_monto_extracto(celda_de(f.campos, mapa, "monto"));
  const d = mapa.debito !== undefined ? monto_de_columna(celda_de(f.campos, mapa, "debito")) : 0;
  const c = mapa.credito !== undefined ? monto_de_columna(celda_de(f.campos, mapa, "credito")) : 0;
  return d !== null && c !== null && (d !== 0) !== (c !== 0);
}

interface EncabezadoElegido extends Encabezado {
  /** Its index among the file's first non-blank records. */
  indice: number;
  registro: Registro;
}

/** The data rows below a header (at most one more than the row limit, so the limit can be told), read
 * with the header's separator from the header on. */
function filas_bajo(texto: string, e: EncabezadoElegido, pasadas: Map<string, { registros: Registro[]; campos: (string[] | undefined)[] }>): FilaCruda[] {
  let pasada = pasadas.get(e.separador);
  let desde = pasada?.registros.findIndex((r) => r.desde === e.registro.desde) ?? -1;
  if (!pasada || desde < 0) {
    const registros = registros_con_texto(texto.slice(e.registro.desde), e.separador, LINEAS_PARA_ENCABEZADO + LIMITE_FILAS + 2, e.registro.linea, e.registro.desde);
    pasada = { registros, campos: [] };
    pasadas.set(e.separador, pasada);
    desde = 0;
  }
  const filas: FilaCruda[] = [];
  const hasta = Math.min(pasada.registros.length, desde + 1 + LIMITE_FILAS + 1);
  for (let k = desde + 1; k < hasta; k++) {
    pasada.campos[k] ??= partir_linea_csv(pasada.registros[k]!.texto, e.separador);
    filas.push({ fila: e.indice + 1 + (k - desde), linea: pasada.registros[k]!.linea, campos: pasada.campos[k]! });
  }
  return filas;
}

/** Of the first records naming a date and an amount column, the one under which the most rows read (a
 * tie keeps the earlier); the first record when none names them. A record of more than 200 columns is
 * no header to read: when it is the only one naming them, the file is refused. */
function elegir_encabezado(texto: string, primeros: readonly Registro[], moneda: string | undefined,
  pasadas: Map<string, { registros: Registro[]; campos: (string[] | undefined)[] }>): EncabezadoElegido {
  let mejor: { e: EncabezadoElegido; leen: number } | null = null;
  let ancho = false;
  primeros.forEach((registro, indice) => {
    const e = { ...leer_encabezado(registro.texto), indice, registro };
    const mapa = mapa_por_encabezado(e.columnas.slice(0, LIMITE_COLUMNAS + 1), moneda);
    if (!tiene_fecha_y_monto(mapa)) return;
    if (e.columnas.length > LIMITE_COLUMNAS) {
      ancho = true;
      return;
    }
    const filas = filas_bajo(texto, e, pasadas);
    const comun = campos_de_la_mayoria(filas);
    const leen = filas.slice(0, LIMITE_FILAS).filter((f) => fila_lee(f, e, comun, mapa)).length;
    if (mejor === null || leen > mejor.leen) mejor = { e, leen };
  });
  if (mejor !== null) return (mejor as { e: EncabezadoElegido }).e;
  if (ancho) throw new ErrorBanco("demasiadas_columnas");
  return { ...leer_encabezado(primeros[0]!.texto), indice: 0, registro: primeros[0]! };
}

function aplicar_mapa_usuario(mapa: MapaColumnas, usuario: MapaColumnas | undefined): MapaColumnas {
  const final: MapaColumnas = { ...mapa, ...(usuario ?? {}) };
  for (const campo of Object.keys(final) as CampoExtracto[]) {
    const i = final[campo];
    if (i === undefined || !Number.isInteger(i) || i < 0) delete final[campo];
  }
  return final;
}

/** How a reading takes the figures: the single amount column (null for debit and credit columns) and
 * the sign its amounts are turned by (-1 for charges written positive). */
interface Lectura {
  columna: number | null;
  signo: 1 | -1;
}

type Motivo = { motivo: MotivoFila; datos?: ErrorFila["datos"] };

/** One data row once its field count, whether it is a summary, its date and its currency are known. */
interface FilaBase extends FilaCruda {
  /** Its fields are misplaced: it breaks the chain of balances. */
  hueco: boolean;
  error: Motivo | null;
  resumen: string | null;
  fecha: string | null;
}

/** The lines stored on the account, as duplicates are looked for among them. */
interface Guardadas {
  huellas: Set<string>;
  /** Date, amount and normalised description of every stored line, and of those without reference. */
  claves: Set<string>;
  claves_sin_referencia: Set<string>;
}

const clave_linea = (fecha: string, monto_c: number, descripcion: string) => `${fecha}|${monto_c}|${normalizar_texto(descripcion)}`;

async function leer_guardadas(cuenta_banco_id: string): Promise<Guardadas> {
  const filas = await leer_filas<{ huella: string; fecha: string; monto_c: number; descripcion: string | null; referencia: string | null }>(
    "SELECT huella, fecha, monto_c, descripcion, referencia FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ?",
    [cuenta_banco_id],
  );
  const g: Guardadas = { huellas: new Set(), claves: new Set(), claves_sin_referencia: new Set() };
  for (const f of filas) {
    g.huellas.add(f.huella);
    const clave = clave_linea(f.fecha, f.monto_c, f.descripcion ?? "");
    g.claves.add(clave);
    if (normalizar_texto(f.referencia ?? "") === "") g.claves_sin_referencia.add(clave);
  }
  return g;
}

/**
 * Parses a statement's text for an account. Raises `ErrorBanco` with `archivo_grande` (over 2 MiB of
 * characters), `archivo_vacio` (fewer than two non-blank records), `demasiadas_columnas` (a header of
 * over 200 columns) or `demasiadas_lineas` (over 500 records after the header, found while reading). The
 * text is read as CSV records (a line break inside a quoted field belongs to the field). A mapping
 * without a date or any amount column is no exception: it gives no lines and the row error (the
 * header's row, `columnas`), so the user can choose the columns by hand (`mapa_usuario`, where -1 drops
 * a field; a field it names is never decided from the file). `encabezado` keeps the header record found
 * by an earlier parse of the same text.
 *
 * A row is a row error when its fields do not fall in their columns (`campos`, `cuenta_campos`), its
 * date does not read, it is in another currency than the account (`moneda`), its amount does not read
 * (an empty amount, or a debit or credit cell holding text), or, where the file has a balance column, its
 * balance does not follow from the row before (`saldo`). Among the readings the file allows (which
 * column is the amount, the sign of a single amount column) the one under which the balances chain is
 * taken. A row opening with a totals or balance word, or with an amount in both the debit and the
 * credit column, is set apart (`resumenes`). Dates with the year last are read month first when some
 * cell can only be read so and none only day first, unless `opciones` says the order; a card account's
 * single amount column is read by the balances, else by the sign of its payment lines, else by the sign
 * most lines carry, unless `opciones` says. Descriptions and references lose their control characters
 * before their fingerprint. A line is a duplicate when the account stores its fingerprint (or one it had
 * under an earlier reading), or a line of the same date, amount and description where either has no
 * reference, or an earlier row of the file has its fingerprint.
 */
export async function analizar_extracto(
  cuenta_banco_id: string,
  texto: string,
  mapa_usuario?: MapaColumnas,
  encabezado?: number,
  opciones: OpcionesLectura = {},
): Promise<ExtractoLeido> {
  if (largo_en_caracteres_supera(texto, LIMITE_CARACTERES)) throw new ErrorBanco("archivo_grande");
  const primeros = registros_con_texto(texto, TODOS_LOS_SEPARADORES, LINEAS_PARA_ENCABEZADO);
  if (primeros.length < 2) throw new ErrorBanco("archivo_vacio");

  const cuenta = await leer_fila<{ tipo: string; moneda: string }>("SELECT tipo, moneda FROM cuenzo_cuentas_banco WHERE id = ?", [cuenta_banco_id]);
  const moneda = cuenta?.moneda?.toUpperCase();
  const tarjeta = cuenta?.tipo === "tarjeta";
  const pasadas = new Map<string, { registros: Registro[]; campos: (string[] | undefined)[] }>();
  const dado = encabezado !== undefined && Number.isInteger(encabezado) && encabezado >= 1 && encabezado <= primeros.length;
  const elegido: EncabezadoElegido = dado
    ? { ...leer_encabezado(primeros[encabezado - 1]!.texto), indice: encabezado - 1, registro: primeros[encabezado - 1]! }
    : elegir_encabezado(texto, primeros, moneda, pasadas);
  const { columnas } = elegido;
  const fila_encabezado = elegido.indice + 1;
  if (columnas.length > LIMITE_COLUMNAS) throw new ErrorBanco("demasiadas_columnas");
  const libres = new Set<CampoExtracto>(
    (["fecha", "monto", "debito", "credito", "descripcion", "referencia", "tipo", "saldo", "moneda"] as const).filter((c) => mapa_usuario?.[c] === undefined),
  );
  let mapa = aplicar_mapa_usuario(mapa_por_encabezado(columnas, moneda), mapa_usuario);
  const base = { columnas, encabezado: fila_encabezado, linea_encabezado: elegido.registro.linea };
  if (!tiene_fecha_y_monto(mapa)) {
    return {
      ...base, mapa, lineas: [], errores: [{ fila: fila_encabezado, linea: elegido.registro.linea, motivo: "columnas" }], resumenes: [],
      orden_fechas: null, orden_supuesto: false, cargos_positivos: null, cargos_por: null, saldo: null,
    };
  }
  const crudas = filas_bajo(texto, elegido, pasadas);
  if (crudas.length > LIMITE_FILAS) throw new ErrorBanco("demasiadas_lineas");
  mapa = completar_por_contenido(mapa, columnas, crudas.map((f) => f.campos), libres);
  const guardadas = await leer_guardadas(cuenta_banco_id);

  const celda = (campos: readonly string[], c: CampoExtracto) => celda_de(campos, mapa, c);
  const pruebas = new Set(crudas.map((f) => orden_que_prueba(celda(f.campos, "fecha"))));
  const orden_fechas: OrdenFechas = opciones.orden_fechas ?? (pruebas.has("mes") && !pruebas.has("dia") ? "mes" : "dia");
  const comun = campos_de_la_mayoria(crudas);
  const otras_monedas = columnas_en_otra_moneda(columnas, moneda).filter(([i]) => !Object.values(mapa).includes(i));
  const montos_en_moneda = CAMPOS_DE_MONTO.some((c) => mapa[c] !== undefined && nombra_moneda(columnas[mapa[c]!], moneda));

  const filas: FilaBase[] = crudas.map((f) => {
    const campos_mal = error_de_campos(f.campos, elegido, comun);
    if (campos_mal) return { ...f, hueco: true, error: campos_mal, resumen: null, fecha: null };
    const descripcion = celda(f.campos, "descripcion");
    const primera = f.campos.find((c) => c !== "") ?? "";
    const en_ambas = mapa.debito !== undefined && mapa.credito !== undefined &&
      !!monto_de_columna(celda(f.campos, "debito")) && !!monto_de_columna(celda(f.campos, "credito"));
    if (abre_resumen(descripcion) || abre_resumen(primera) || en_ambas) {
      return { ...f, hueco: false, error: null, resumen: sin_controles(descripcion) || sin_controles(primera), fecha: null };
    }
    const fecha = leer_fecha_extracto(celda(f.campos, "fecha"), orden_fechas);
    if (fecha === null) return { ...f, hueco: false, error: { motivo: "fecha" }, resumen: null, fecha };
    const de_fila = mapa.moneda !== undefined ? moneda_de_celda(celda(f.campos, "moneda")) : null;
    if (de_fila !== null && moneda !== undefined && de_fila !== moneda && !montos_en_moneda) {
      return { ...f, hueco: false, error: { motivo: "moneda", datos: { moneda: de_fila, cuenta: moneda } }, resumen: null, fecha };
    }
    return { ...f, hueco: false, error: null, resumen: null, fecha };
  });

  /** The amount a row's cell in `columna` is written with, or null. */
  const escrito = (f: FilaBase, columna: number) => leer_monto_extracto(f.campos[columna] ?? "");
  /** A row with no amount in the account's currency that holds one in another: its currency. */
  const en_otra_moneda = (f: FilaBase): Motivo | null => {
    for (const [i, otra] of otras_monedas) if (leer_monto_extracto(f.campos[i] ?? "")) return { motivo: "moneda", datos: { moneda: otra, cuenta: moneda! } };
    return null;
  };
  /** Whether some row writes a negative amount in a column: its amounts carry their own sign. */
  const con_signo = new Map<number, boolean>();
  const escribe_signo = (columna: number) => {
    let si = con_signo.get(columna);
    if (si === undefined) con_signo.set(columna, (si = filas.some((f) => !f.hueco && (escrito(f, columna) ?? 0) < 0)));
    return si;
  };
  /** The row's signed amount under a reading, or the reason it cannot be read. With one amount column,
   * a positive amount takes the sign its type word gives (a negative amount keeps its sign, and so does
   * one with an empty type cell where the column's amounts carry their sign; where they carry none, an
   * empty type cell says no direction); without a type column the reading's sign turns it; with debit
   * and credit columns, credit minus debit whatever signs they carry. */
  const monto_bajo = (f: FilaBase, l: Lectura): number | Motivo => {
    if (l.columna !== null) {
      const monto = escrito(f, l.columna);
      if (monto === null || monto === 0) return en_otra_moneda(f) ?? { motivo: "monto" };
      if (mapa.tipo === undefined) return l.signo * monto;
      if (monto < 0) return monto;
      const sentido = sentido_del_tipo(celda(f.campos, "tipo"), tarjeta);
      if (sentido === null || (sentido === "vacio" && !escribe_signo(l.columna))) return { motivo: "tipo" };
      return sentido === "salida" ? -monto : monto;
    }
    const debito = mapa.debito !== undefined ? monto_de_columna(celda(f.campos, "debito")) : 0;
    const credito = mapa.credito !== undefined ? monto_de_columna(celda(f.campos, "credito")) : 0;
    if (debito === null || credito === null) return { motivo: "monto" };
    const monto = Math.abs(credito) - Math.abs(debito);
    return monto === 0 ? en_otra_moneda(f) ?? { motivo: "monto" } : monto;
  };

  // The readings the file allows, the one by the header's names and the account first.
  const un_monto = mapa.monto !== undefined && mapa.tipo === undefined;
  const columnas_posibles: (number | null)[] = mapa.monto === undefined ? [null]
    : libres.has("monto") ? [mapa.monto, ...columnas_de_monto_posibles(columnas, mapa, moneda)] : [mapa.monto];
  const legibles = filas.filter((f) => f.error === null && f.resumen === null);
  let cargos_por: RazonCargos | null = null;
  let signo_propio: 1 | -1 = 1;
  if (un_monto && opciones.cargos_positivos !== undefined) {
    signo_propio = opciones.cargos_positivos ? -1 : 1;
  } else if (un_monto && tarjeta) {
    const [positivos, razon] = cargos_de_tarjeta(legibles.map((f) => [escrito(f, mapa.monto!), celda(f.campos, "descripcion")]));
    signo_propio = positivos ? -1 : 1;
    cargos_por = razon;
  }
  const signos: (1 | -1)[] = un_monto && opciones.cargos_positivos === undefined ? [signo_propio, signo_propio === 1 ? -1 : 1] : [signo_propio];
  const lecturas: Lectura[] = columnas_posibles.flatMap((columna) => signos.map((signo) => ({ columna, signo })));

  // The balances: the reading under which the most rows chain, and the rows that break it.
  let lectura = lecturas[0]!;
  let cadena: CadenaMedida | null = null;
  const en_cadena = filas.filter((f) => f.resumen === null);
  if (mapa.saldo !== undefined) {
    const saldos = en_cadena.map((f) => (f.hueco ? null : leer_monto_extracto(celda(f.campos, "saldo"))));
    const positivos = saldos.filter((s) => s !== null && s > 0).length;
    const negativos = saldos.filter((s) => s !== null && s < 0).length;
    // A card's balance written positive is what is owed: it grows with every charge.
    const sentido: 1 | -1 = tarjeta && positivos > negativos ? -1 : 1;
    // A row that cannot be read for another reason lends its balance to the next and is not checked.
    const eslabones = lecturas.map((l): EslabonSaldo[] => en_cadena.map((f, k) => {
      if (f.hueco) return null;
      const m = f.error === null ? monto_bajo(f, l) : null;
      return { saldo: saldos[k]!, monto: typeof m === "number" ? m : null };
    }));
    const mejor = mejor_cadena(eslabones, sentido);
    if (mejor !== null && mejor.medida.cuadran > 0) {
      lectura = lecturas[mejor.lectura]!;
      cadena = mejor.medida;
      const otro_signo = eslabones.flatMap((e, i) => (lecturas[i]!.signo !== lectura.signo ? [medir_cadena(e, mejor.medida.orden, sentido).cuadran] : []));
      if (otro_signo.length > 0 && mejor.medida.cuadran > Math.max(...otro_signo)) cargos_por = "saldo";
    } else {
      const propia = medir_cadena(eslabones[0]!, "ascendente", sentido);
      if (propia.comprobadas > 0) cadena = propia;
    }
  }
  if (lectura.columna !== null) mapa = { ...mapa, monto: lectura.columna };
  const rota = new Set(cadena ? en_cadena.filter((_, k) => cadena.rotas[k]) : []);

  const vistas = new Set<string>();
  const lineas: LineaLeida[] = [];
  const errores: ErrorFila[] = [];
  // A header longer than the rows that holds a figure or a date took in the first row with it (a lost
  // line break): that row is said lost.
  if (columnas.length > comun && comun > 0 && columnas.some((c) => leer_monto_extracto(c) !== null || leer_fecha_extracto(c) !== null)) {
    errores.push({ fila: fila_encabezado, linea: elegido.registro.linea, motivo: "cuenta_campos", datos: { n: columnas.length, m: comun } });
  }
  const resumenes: FilaResumen[] = [];
  for (const f of filas) {
    const { fila, linea } = f;
    if (f.resumen !== null) {
      resumenes.push({ fila, linea, texto: f.resumen });
      continue;
    }
    if (f.error) {
      errores.push({ fila, linea, ...f.error });
      continue;
    }
    const monto_c = monto_bajo(f, lectura);
    if (typeof monto_c !== "number") {
      errores.push({ fila, linea, ...monto_c });
      continue;
    }
    if (rota.has(f)) {
      errores.push({ fila, linea, motivo: "saldo" });
      continue;
    }
    const fecha = f.fecha!;
    const [celda_descripcion, celda_referencia] = [celda(f.campos, "descripcion"), celda(f.campos, "referencia")];
    const descripcion = cortar(sin_controles(celda_descripcion), LARGO_DESCRIPCION);
    const referencia = cortar(sin_controles(celda_referencia), LARGO_REFERENCIA);
    const huella = huella_linea(fecha, monto_c, descripcion, referencia);
    const clave = clave_linea(fecha, monto_c, descripcion);
    const guardada =
      guardadas.huellas.has(huella) ||
      huellas_de_antes(fecha, monto_c, celda_descripcion, celda_referencia, [LARGO_DESCRIPCION, LARGO_REFERENCIA], sin_controles).some((h) => guardadas.huellas.has(h)) ||
      guardadas.claves_sin_referencia.has(clave) ||
      (normalizar_texto(referencia) === "" && guardadas.claves.has(clave));
    const repetida = vistas.has(huella);
    const linea_leida: LineaLeida = { fila, linea, fecha, monto_c, descripcion, referencia, huella, duplicada: guardada || repetida };
    if (guardada || repetida) linea_leida.duplicada_por = guardada ? "guardada" : "archivo";
    lineas.push(linea_leida);
    vistas.add(huella);
  }
  const con_orden = [...pruebas].some((p) => p !== null);
  const cargos_positivos = un_monto ? lectura.signo === -1 : null;
  return {
    ...base,
    mapa,
    lineas,
    errores,
    resumenes,
    orden_fechas: con_orden ? orden_fechas : null,
    orden_supuesto: con_orden && opciones.orden_fechas === undefined && !pruebas.has("dia") && !pruebas.has("mes"),
    cargos_positivos,
    cargos_por: un_monto && opciones.cargos_positivos === undefined && (tarjeta || cargos_positivos) ? cargos_por : null,
    saldo: cadena && mapa.saldo !== undefined ? { columna: mapa.saldo, orden: cadena.orden, comprobadas: cadena.comprobadas, cuadran: cadena.cuadran } : null,
  };
}

/** How a card's single amount column is written, from its lines (the amount as written and the
 * description): charges positive when the payment lines carry the opposite sign to theirs; with no
 * payment line telling, by the sign most other lines (charges) carry, positive on a tie. */
function cargos_de_tarjeta(lineas: ReadonlyArray<readonly [number | null, string]>): [boolean, RazonCargos] {
  let pagos = 0;
  let otras = 0;
  for (const [monto, descripcion] of lineas) {
    if (!monto) continue;
    if (es_pago_de_tarjeta(descripcion)) pagos += Math.sign(monto);
    else otras += Math.sign(monto);
  }
  if (pagos !== 0) return [pagos < 0, "pagos"];
  return [otras >= 0, "mayoria"];
}
