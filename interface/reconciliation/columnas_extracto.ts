// Which column of a statement file is each field: by the header's names (whole names, then phrases,
// then the currency a name names) and, for what names cannot say, by what the cells hold (a column of
// direction words is the type column; an untitled column between the date and the amounts is the
// description). Pure functions.

import { normalizar_texto, palabras_normalizadas } from "./huellas";
import { es_celda_de_tipo, moneda_de_nombre } from "./palabras_extracto";

export type CampoExtracto = "fecha" | "monto" | "debito" | "credito" | "descripcion" | "referencia" | "tipo" | "saldo" | "moneda";
/** Statement field → 0-based column; a field without a column is absent. */
export type MapaColumnas = Partial<Record<CampoExtracto, number>>;

/** The header names of each field, normalised; the table's order decides between fields. `saldo` is
 * the running balance every row is checked against; `moneda` the currency of each row. */
export const sinonimos_columnas: ReadonlyArray<readonly [CampoExtracto, readonly string[]]> = [
  ["fecha", ["fecha", "fechavalor", "fechaoperacion", "fechatransaccion", "fechacontable", "date", "transactiondate", "postingdate", "valuedate"]],
  ["monto", ["monto", "importe", "valor", "amount", "montotransaccion"]],
  ["debito", ["debito", "debitos", "cargo", "cargos", "retiro", "retiros", "debit", "withdrawal", "salida"]],
  ["credito", ["credito", "creditos", "abono", "abonos", "deposito", "depositos", "credit", "deposit", "entrada"]],
  ["descripcion", ["descripcion", "detalle", "concepto", "description", "memo", "narrativa", "movimiento"]],
  ["referencia", ["referencia", "documento", "numerodocumento", "comprobante", "reference", "ref", "numero"]],
  ["moneda", ["moneda", "currency", "divisa"]],
  ["tipo", ["tipo", "direccion", "type", "naturaleza"]],
  ["saldo", ["saldo", "balance"]],
];

export const CAMPOS_DE_MONTO: readonly CampoExtracto[] = ["monto", "debito", "credito"];
/** A column name holding one of these words is never taken for a field by a word: "Tipo de cambio" is
 * no type column and "Saldo" no amount. */
const PALABRAS_QUE_BLOQUEAN: readonly string[] = ["cambio", "saldo", "balance", "tasa"];
const PALABRAS_DE_SALDO: readonly string[] = ["saldo", "balance"];

function palabras_de_campo(palabras: readonly string[]): CampoExtracto[] {
  return sinonimos_columnas.filter(([, nombres]) => palabras.some((p) => nombres.includes(p))).map(([campo]) => campo);
}

/**
 * Each field's column by the header's names. First the names a synonym spells whole (for each column in
 * order and each field in the table's order, the first matching column wins). Then, for the fields
 * still without a column, the names as phrases: a column no synonym spells whole and holding no blocking
 * word takes the first field, in the table's order, one of whose synonyms is one of its words; a debit
 * or credit word wins over an amount word ("Monto débito" is the debit column). A column naming the
 * account's currency (`moneda`) is its amount column, over one that names no currency ("Monto USD" in a
 * dollar account, not "Monto original"); one naming another currency is never an amount, debit or credit
 * column. Last, the first column whose name holds "saldo" or "balance" (not in another currency) is the
 * balance. A column serves one field.
 */
export function mapa_por_encabezado(columnas: readonly string[], moneda?: string): MapaColumnas {
  const mapa: MapaColumnas = {};
  const nombradas = new Set<number>();
  const cuenta = moneda?.toUpperCase();
  columnas.forEach((nombre, indice) => {
    const n = normalizar_texto(nombre);
    for (const [campo, nombres] of sinonimos_columnas) {
      if (!nombres.includes(n)) continue;
      nombradas.add(indice);
      if (mapa[campo] === undefined) mapa[campo] = indice;
    }
  });
  const en_moneda_de_cuenta: MapaColumnas = {};
  columnas.forEach((nombre, indice) => {
    if (nombradas.has(indice)) return;
    const palabras = palabras_normalizadas(nombre);
    if (palabras.some((p) => PALABRAS_QUE_BLOQUEAN.includes(p))) return;
    const todos = palabras_de_campo(palabras);
    const campos = todos.filter((c) => mapa[c] === undefined);
    const con_sentido = campos.includes("debito") || campos.includes("credito");
    const campo = campos.find((c) => !(con_sentido && c === "monto"));
    const nombrada = moneda_de_nombre(nombre);
    if (nombrada !== undefined && cuenta !== undefined) {
      if (nombrada !== cuenta) {
        if (campo === undefined || CAMPOS_DE_MONTO.includes(campo)) return;
      } else {
        const propio = todos.includes("debito") ? "debito" : todos.includes("credito") ? "credito" : todos.includes("monto") ? "monto" : todos.length === 0 ? "monto" : undefined;
        if (propio !== undefined && en_moneda_de_cuenta[propio] === undefined) {
          en_moneda_de_cuenta[propio] = indice;
          return;
        }
      }
    }
    if (campo !== undefined) mapa[campo] = indice;
  });
  for (const campo of CAMPOS_DE_MONTO) {
    const indice = en_moneda_de_cuenta[campo];
    if (indice === undefined) continue;
    // A currency column with no amount word is the amount only where no debit or credit column is.
    const sin_palabra = palabras_de_campo(palabras_normalizadas(columnas[indice]!)).length === 0;
    if (sin_palabra && (mapa.debito !== undefined || mapa.credito !== undefined)) continue;
    mapa[campo] = indice;
  }
  if (mapa.saldo === undefined) {
    const indice = columnas.findIndex((nombre, i) => {
      if (Object.values(mapa).includes(i)) return false;
      const nombrada = moneda_de_nombre(nombre);
      if (nombrada !== undefined && cuenta !== undefined && nombrada !== cuenta) return false;
      return palabras_normalizadas(nombre).some((p) => PALABRAS_DE_SALDO.includes(p));
    });
    if (indice >= 0) mapa.saldo = indice;
  }
  return mapa;
}

export function tiene_fecha_y_monto(mapa: MapaColumnas): boolean {
  return mapa.fecha !== undefined && (mapa.monto !== undefined || mapa.debito !== undefined || mapa.credito !== undefined);
}

/** The amount columns a name puts in another currency than the account's, with that currency: what a
 * row holds there, with nothing in the account's currency, is a figure in the wrong currency. */
export function columnas_en_otra_moneda(columnas: readonly string[], moneda: string | undefined): Array<readonly [number, string]> {
  if (moneda === undefined) return [];
  const cuenta = moneda.toUpperCase();
  const otras: Array<readonly [number, string]> = [];
  columnas.forEach((nombre, indice) => {
    const nombrada = moneda_de_nombre(nombre);
    if (nombrada === undefined || nombrada === cuenta) return;
    const palabras = palabras_normalizadas(nombre);
    if (palabras.some((p) => PALABRAS_QUE_BLOQUEAN.includes(p))) return;
    const campos = palabras_de_campo(palabras);
    if (campos.every((c) => CAMPOS_DE_MONTO.includes(c))) otras.push([indice, nombrada]);
  });
  return otras;
}

/** Whether a column's name names the account's currency. */
export function nombra_moneda(nombre: string | undefined, moneda: string | undefined): boolean {
  return nombre !== undefined && moneda !== undefined && moneda_de_nombre(nombre) === moneda.toUpperCase();
}

/**
 * The mapping completed by what the rows hold, for the fields in `libres` (those the user did not
 * choose): a column not serving as date, amount or balance whose cells are all direction words or signs
 * (at least half of the rows holding one) is the type column whatever its title, and gives up the field
 * it served; a description that moved to it is taken by the next column named as a description. Without
 * a description column, an untitled column between the date and the amounts is the description.
 */
export function completar_por_contenido(
  mapa: MapaColumnas,
  columnas: readonly string[],
  filas: readonly (readonly string[])[],
  libres: ReadonlySet<CampoExtracto>,
): MapaColumnas {
  const final: MapaColumnas = { ...mapa };
  const usada = (i: number) => Object.values(final).includes(i);
  if (libres.has("tipo") && final.tipo === undefined && final.monto !== undefined && filas.length > 0) {
    const fijas = new Set([final.fecha, final.monto, final.saldo]);
    for (let i = 0; i < columnas.length; i++) {
      if (fijas.has(i)) continue;
      let llenas = 0;
      let todas = true;
      for (const campos of filas) {
        const celda = campos[i] ?? "";
        if (celda === "") continue;
        llenas++;
        if (!es_celda_de_tipo(celda)) {
          todas = false;
          break;
        }
      }
      if (!todas || llenas === 0 || llenas * 2 < filas.length) continue;
      const cedidos = (Object.keys(final) as CampoExtracto[]).filter((c) => final[c] === i);
      if (cedidos.some((c) => !libres.has(c))) continue;
      for (const c of cedidos) delete final[c];
      final.tipo = i;
      if (cedidos.includes("descripcion")) {
        const otra = columnas.findIndex((nombre, j) => !usada(j) && palabras_de_campo(palabras_normalizadas(nombre)).includes("descripcion"));
        if (otra >= 0) final.descripcion = otra;
      }
      break;
    }
  }
  if (libres.has("descripcion") && final.descripcion === undefined && final.fecha !== undefined) {
    const montos = CAMPOS_DE_MONTO.map((c) => final[c]).filter((i): i is number => i !== undefined);
    const hasta = montos.length > 0 ? Math.min(...montos) : -1;
    for (let i = final.fecha + 1; i < hasta; i++) {
      if (normalizar_texto(columnas[i]!) === "" && !usada(i)) {
        final.descripcion = i;
        break;
      }
    }
  }
  return final;
}

/** The other columns that may hold the amount, for the balances to tell: those not serving a field
 * whose names hold an amount word or name the account's currency, and no blocking word or other
 * currency. */
export function columnas_de_monto_posibles(columnas: readonly string[], mapa: MapaColumnas, moneda: string | undefined): number[] {
  const usadas = new Set(Object.values(mapa));
  const cuenta = moneda?.toUpperCase();
  const posibles: number[] = [];
  columnas.forEach((nombre, indice) => {
    if (usadas.has(indice)) return;
    const palabras = palabras_normalizadas(nombre);
    if (palabras.some((p) => PALABRAS_QUE_BLOQUEAN.includes(p))) return;
    const nombrada = moneda_de_nombre(nombre);
    if (nombrada !== undefined && nombrada !== cuenta) return;
    if (nombrada !== undefined || palabras_de_campo(palabras).includes("monto")) posibles.push(indice);
  });
  return posibles;
}
