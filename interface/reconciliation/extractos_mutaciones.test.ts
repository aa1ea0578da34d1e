// Seeded mutations of valid statement files in the shapes the program reads: separators, quotes (straight
// and curly), line breaks, blanks, parentheses and letters inserted, deleted or swapped for one another,
// lines repeated or swapped, and stray bytes above 0x7F written into the file (read back through the
// host's dialog and decoding). Digits and minus signs are never touched: a mutation never changes what
// the file says a figure is, only how it is laid out. A mutated file must never give a line a plain
// save stores with a date and amount the original does not have, nor lose a line, unless the review
// says so: a row error, a row set apart, a whole-file refusal or another reading of the file (header,
// columns, date order, sign convention). And no mutation may make the parse fail in any other way.
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { ErrorBanco } from "../ledger/errores";
import { libros_disponibles } from "../ledger/prueba_libros";
import { analizar_extracto, type ExtractoLeido } from "./analizar_extracto";
import { formas_de_extracto, MONTOS_DE_FORMAS, type FormaDeExtracto } from "./formas_de_extracto";
import { abrir_banco_de_extractos, type BancoDeExtractos } from "./prueba_conciliacion";

const listo = await libros_disponibles();

const SEMILLA = Number(process.env["CUENZO_SEMILLA_MUTACIONES"] || 46_101);
const MUTACIONES_DE_TEXTO = 1_500;
const MUTACIONES_DE_BYTES = 400;

/** A small seeded generator (mulberry32): the same mutations on every run. */
function generador(semilla: number): () => number {
  let a = semilla >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
  };
}

/** What a plain save of a parse stores: each line's date and amount. */
const guardables = (r: ExtractoLeido) => r.lineas.filter((l) => !l.duplicada).map((l) => `${l.fecha} ${l.monto_c}`);
/** What the review shows of how it read the file. */
const lectura = (r: ExtractoLeido) =>
  JSON.stringify([r.encabezado, r.mapa, r.orden_fechas, r.orden_supuesto, r.cargos_positivos, r.cargos_por]);

/** Why a mutated file's parse is wrong against the original's, or null: a stored figure the original
 * lacks, or a line lost, while the review says nothing of it. */
function fallo_callado(original: ExtractoLeido, mutado: ExtractoLeido): string | null {
  if (mutado.errores.length > original.errores.length || mutado.resumenes.length > original.resumenes.length) return null;
  if (lectura(mutado) !== lectura(original)) return null;
  const quedan = new Map<string, number>();
  for (const g of guardables(original)) quedan.set(g, (quedan.get(g) ?? 0) + 1);
  for (const g of guardables(mutado)) {
    const n = quedan.get(g) ?? 0;
    if (n === 0) return `una línea ${g} que el archivo no dice`;
    quedan.set(g, n - 1);
  }
  const perdidas = [...quedan.entries()].filter(([, n]) => n > 0).map(([g]) => g);
  return perdidas.length > 0 ? `líneas perdidas: ${perdidas.join(", ")}` : null;
}

const CODIGOS_DE_ARCHIVO = new Set(["archivo_grande", "archivo_vacio", "demasiadas_lineas", "demasiadas_columnas"]);

/** The parse of a mutated text, or null when the whole file is refused with one of its codes; any
 * other failure is thrown on. */
async function analizar_o_rechazar(cuenta: string, texto: string): Promise<ExtractoLeido | null> {
  try {
    return await analizar_extracto(cuenta, texto);
  } catch (e) {
    if (e instanceof ErrorBanco && CODIGOS_DE_ARCHIVO.has(e.codigo)) return null;
    throw e;
  }
}

const es_cifra = (c: string) => c >= "0" && c <= "9";
/** Digits and minus signs are what the figures are; the marks between digits are left as they are
 * unless replaced by another mark or a blank. */
const intocable = (c: string) => es_cifra(c) || c === "-";

/** One text mutation: its description and the mutated text. */
function mutar_texto(texto: string, forma: FormaDeExtracto, azar: () => number): [string, string] {
  const insertables = [forma.separador, ",", ";", "\t", "|", '"', "“", "”", "\n", "\r\n", " ", "\u00a0", "(", ")", "x", "T", "."];
  const elegir = <T,>(l: readonly T[]) => l[Math.floor(azar() * l.length)]!;
  const renglones = texto.split("\n");
  for (;;) {
    const clase = azar();
    const i = Math.floor(azar() * texto.length);
    const c = texto[i]!;
    if (clase < 0.35) {
      const nuevo = elegir(insertables);
      return [`inserta ${JSON.stringify(nuevo)} en ${i}`, texto.slice(0, i) + nuevo + texto.slice(i)];
    }
    if (clase < 0.6) {
      if (intocable(c) || ((c === "." || c === ",") && c !== forma.separador)) continue;
      return [`borra ${JSON.stringify(c)} en ${i}`, texto.slice(0, i) + texto.slice(i + 1)];
    }
    if (clase < 0.85) {
      if (intocable(c)) continue;
      const nuevo = elegir(insertables.filter((x) => x !== "\n" && x !== "\r\n" && x !== c));
      return [`cambia ${JSON.stringify(c)} por ${JSON.stringify(nuevo)} en ${i}`, texto.slice(0, i) + nuevo + texto.slice(i + 1)];
    }
    const k = 1 + Math.floor(azar() * (renglones.length - 2));
    const copia = [...renglones];
    if (clase < 0.93) {
      copia.splice(k, 0, renglones[k]!);
      return [`repite la línea ${k + 1}`, copia.join("\n")];
    }
    if (k + 1 >= renglones.length - 1) continue;
    [copia[k], copia[k + 1]] = [copia[k + 1]!, copia[k]!];
    return [`cambia de lugar las líneas ${k + 1} y ${k + 2}`, copia.join("\n")];
  }
}

describe.skipIf(!listo)("seeded mutations of valid statement files", () => {
  let banco: BancoDeExtractos;
  beforeAll(async () => {
    banco = await abrir_banco_de_extractos("mutaciones");
  });
  afterAll(async () => banco?.cerrar());

  it.each(formas_de_extracto().map((f) => [f.nombre, f] as const))("%s: no text mutation brings a figure in unsaid", async (_, forma) => {
    const cuenta = banco.cuentas[forma.cuenta];
    const original = await analizar_extracto(cuenta, await banco.leer(`${forma.nombre}.csv`, forma.texto));
    expect(original.errores).toEqual([]);
    expect(original.lineas.map((l) => l.monto_c).sort()).toEqual([...MONTOS_DE_FORMAS].sort());
    const azar = generador(SEMILLA + forma.nombre.length);
    const fallos: string[] = [];
    for (let n = 0; n < MUTACIONES_DE_TEXTO; n++) {
      const [como, texto] = mutar_texto(forma.texto, forma, azar);
      const mutado = await analizar_o_rechazar(cuenta, texto);
      const fallo = mutado && fallo_callado(original, mutado);
      if (fallo) fallos.push(`${como}: ${fallo}`);
    }
    expect(fallos.slice(0, 10)).toEqual([]);
  }, 120_000);

  it("no stray byte written into a UTF-8 file brings a figure in unsaid, read back through the host", async () => {
    const forma = formas_de_extracto()[0]!;
    const bytes = Buffer.from(forma.texto, "utf8");
    const cuenta = banco.cuentas[forma.cuenta];
    const original = await analizar_extracto(cuenta, await banco.leer("bytes.csv", bytes));
    const azar = generador(SEMILLA);
    const fallos: string[] = [];
    for (let n = 0; n < MUTACIONES_DE_BYTES; ) {
      const i = Math.floor(azar() * bytes.length);
      const b = 0x80 + Math.floor(azar() * 0x80);
      const insertar = azar() < 0.5;
      if (!insertar && intocable(String.fromCharCode(bytes[i]!))) continue;
      n++;
      const mutados = insertar ? Buffer.concat([bytes.subarray(0, i), Buffer.from([b]), bytes.subarray(i)]) : Buffer.from(bytes);
      if (!insertar) mutados[i] = b;
      const mutado = await analizar_o_rechazar(cuenta, await banco.leer("bytes.csv", mutados));
      const fallo = mutado && fallo_callado(original, mutado);
      if (fallo) fallos.push(`${insertar ? "inserta" : "cambia"} 0x${b.toString(16)} en ${i}: ${fallo}`);
    }
    expect(fallos.slice(0, 10)).toEqual([]);
  }, 120_000);
});
