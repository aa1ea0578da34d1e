// The reader of long lists against real books, through the headless bridge: over customers whose names
// repeat (so the order's last key tells rows apart), every window read in any order and from any side
// holds exactly the rows a plain read of the whole list has at those positions, in both a uniform and a
// mixed order; the rows held never exceed the window; a search narrows the count and the rows and
// clearing it gives the whole list again; and a row's position is found by its order's values.
import { beforeAll, describe, expect, it } from "vitest";

import { escribir_lote, leer_filas, type Fila, type SentenciaIn } from "../../ledger/datos";
import { usar_libros_prueba } from "../../audit/libros_auditados";
import { libros_disponibles } from "../../ledger/prueba_libros";
import {
  condicion_keyset,
  contar_lista,
  filas_en,
  LectorPaginas,
  posicion_de,
  sumar_lista,
  valores_de,
  type ClaveOrden,
  type ConsultaLista,
} from "./lector_paginas";

const listo = await libros_disponibles();

const NOMBRES = ["Ana", "Bruno", "Carla", "Diego", "Elena", "Fabio", "Gina"];
const CLIENTES = 260;

async function sembrar(): Promise<void> {
  const lote: SentenciaIn[] = [];
  for (let i = 0; i < CLIENTES; i++) {
    lote.push({
      sql: "INSERT INTO cuenzo_clientes (id, nombre, dias_credito) VALUES (?, ?, ?)",
      params: [`cli-lector-${String(i).padStart(3, "0")}`, `${NOMBRES[(i * 5) % NOMBRES.length]} ${i % 3}`, i % 4 === 0 ? 30 : 0],
    });
  }
  await escribir_lote(lote);
}

const ASC: ClaveOrden[] = [
  { expr: "c.nombre", campo: "nombre" },
  { expr: "c.id", campo: "id" },
];
const MIXTO: ClaveOrden[] = [
  { expr: "c.dias_credito", campo: "dias_credito", desc: true },
  { expr: "c.nombre", campo: "nombre" },
  { expr: "c.id", campo: "id", desc: true },
];

const consulta = (orden: ClaveOrden[], busca = ""): ConsultaLista => ({
  desde: "cuenzo_clientes c",
  donde: busca === "" ? "c.id LIKE 'cli-lector-%'" : "c.id LIKE 'cli-lector-%' AND c.nombre LIKE ?",
  params: busca === "" ? [] : [`%${busca}%`],
  columnas: "c.id, c.nombre, c.dias_credito",
  orden,
  suma: { columnas: "c.dias_credito AS dias, count(*) AS n", agrupar: "c.dias_credito" },
});

/** The whole list as one plain read, sorted here: what every window must agree with. */
async function referencia(orden: ClaveOrden[], busca = ""): Promise<Fila[]> {
  const filas = await leer_filas("SELECT id, nombre, dias_credito FROM cuenzo_clientes WHERE id LIKE 'cli-lector-%'");
  const comparar = (a: Fila, b: Fila) => {
    for (const k of orden) {
      const x = a[k.campo] as string | number;
      const y = b[k.campo] as string | number;
      if (x !== y) return (x < y ? -1 : 1) * (k.desc ? -1 : 1);
    }
    return 0;
  };
  return filas.filter((f) => String(f.nombre).toLowerCase().includes(busca.toLowerCase())).sort(comparar);
}

const ids = (filas: readonly (Fila | undefined)[]) => filas.map((f) => f?.id);

function sostenidas(lector: LectorPaginas<Fila>, desde: number, hasta: number) {
  return Array.from({ length: hasta - desde }, (_, i) => lector.fila(desde + i));
}

describe.skipIf(!listo)("the reader of long lists", () => {
  usar_libros_prueba();
  beforeAll(async () => {
    if (listo) await sembrar();
  });

  it.each<[string, ClaveOrden[]]>([
    ["one direction", ASC],
    ["mixed directions", MIXTO],
  ])("reads every window of the list in %s as the whole read has it, from either side", async (_, orden) => {
    const todas = await referencia(orden);
    const c = consulta(orden);
    expect(await contar_lista(c)).toBe(CLIENTES);
    const lector = new LectorPaginas<Fila>(c, (f) => f);
    await lector.contar();
    expect(lector.total).toBe(CLIENTES);
    // Down a row at a time and a page at a time (keyset after the last row held), a jump to the middle
    // (the place found by position), up from there (keyset before the first row held), and the end.
    const ventanas: [number, number][] = [
      [0, 30], [1, 31], [7, 37], [30, 60], [59, 89], [130, 160], [120, 150], [100, 130], [99, 129], [230, 260], [240, 300], [0, 30],
    ];
    for (const [desde, hasta] of ventanas) {
      await lector.cubrir(desde, hasta);
      const fin = Math.min(hasta, CLIENTES);
      expect(ids(sostenidas(lector, desde, fin))).toEqual(ids(todas.slice(desde, fin)));
      expect(lector.retenidas).toBe(fin - desde);
      expect(lector.fila(desde - 1)).toBeUndefined();
      expect(lector.fila(fin)).toBeUndefined();
    }
    // A read by position agrees too, and each row's position is the count of the rows before it.
    expect(ids(await filas_en(c, 173, 9))).toEqual(ids(todas.slice(173, 182)));
    for (const i of [0, 1, 88, CLIENTES - 1]) expect(await posicion_de(c, valores_de(c, todas[i]!))).toBe(i);
  });

  it("asked for windows faster than it reads, holds the last one asked for", async () => {
    const todas = await referencia(ASC);
    const lector = new LectorPaginas<Fila>(consulta(ASC), (f) => f);
    await lector.contar();
    const pedidos = [lector.cubrir(0, 30), lector.cubrir(5, 35), lector.cubrir(200, 230), lector.cubrir(60, 90)];
    await Promise.all(pedidos);
    expect(ids(sostenidas(lector, 60, 90))).toEqual(ids(todas.slice(60, 90)));
    expect(lector.retenidas).toBe(30);
  });

  it("narrows the count, the rows and the totals to a search, and gives the whole list once it is cleared", async () => {
    for (const busca of ["ana", "Elena 2", "nadie", ""]) {
      const esperadas = await referencia(ASC, busca);
      const c = consulta(ASC, busca);
      const lector = new LectorPaginas<Fila>(c, (f) => f);
      await lector.contar();
      expect(lector.total).toBe(esperadas.length);
      await lector.cubrir(0, 40);
      const fin = Math.min(40, esperadas.length);
      expect(ids(sostenidas(lector, 0, fin))).toEqual(ids(esperadas.slice(0, fin)));
      const por_dias = new Map<number, number>();
      for (const f of esperadas) por_dias.set(f.dias_credito as number, (por_dias.get(f.dias_credito as number) ?? 0) + 1);
      expect(await sumar_lista(c)).toEqual([...por_dias].sort(([a], [b]) => a - b).map(([dias, n]) => ({ dias, n })));
    }
  });

  it("spells the keyset as one comparison of row values in one direction, key by key in mixed ones", () => {
    expect(condicion_keyset(ASC, ["Ana 0", "cli-1"], false)).toEqual(["(c.nombre, c.id) > (?, ?)", ["Ana 0", "cli-1"]]);
    expect(condicion_keyset(ASC, ["Ana 0", "cli-1"], true)).toEqual(["(c.nombre, c.id) < (?, ?)", ["Ana 0", "cli-1"]]);
    expect(condicion_keyset(MIXTO.slice(0, 2), [30, "Ana 0"], false, true)).toEqual([
      "((c.dias_credito < ?) OR (c.dias_credito = ? AND c.nombre >= ?))",
      [30, 30, "Ana 0"],
    ]);
    expect(() => condicion_keyset(ASC, ["Ana 0"], false)).toThrow();
  });
});
