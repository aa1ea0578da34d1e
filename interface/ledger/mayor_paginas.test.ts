// An account's general ledger read by page against a real database, through the headless bridge: the
// pages, read in any order and of any size, join into the read of the whole history, each page's
// first running balance is the whole read's at that row, and the CSV file holds every row. The books
// hold what makes the order hard: many entries on one date (numbers out of date order), two lines of
// one entry on the same account, drafts, a reversed entry with its mirror, and a second currency.
import { describe, expect, it } from "vitest";

import { escribir_csv, monto } from "./texto_csv";
import { armar_asiento } from "./asientos";
import { escribir_lote, leer_filas, type SentenciaIn } from "./datos";
import { libro_mayor, revertir_asiento } from "./libro";
import { libro_mayor_csv, nombre_csv_mayor } from "./mayor_csv";
import { abrir_mayor, contar_mayor, mayor_entero, pagina_en, pagina_tras, PaginasMayor, type FilaMayorLeida } from "./mayor_paginas";
import { usar_libros_prueba } from "../audit/libros_auditados";
import { libros_disponibles } from "./prueba_libros";
import { es_deudora } from "./saldo_natural";

const listo = await libros_disponibles();

const CAJA = "cc-1.1.01";
const DOC_PAGAR = "cc-2.1.02";
const CAPITAL = "cc-3.1";
const GASTOS = "cc-5.4.02";

/** The whole ledger as one plain read of the entries and their lines, and the running balance added
 * here: what every page must agree with. */
async function referencia(cuenta: string, moneda: string, deudora: boolean): Promise<FilaMayorLeida[]> {
  const filas = await leer_filas<Omit<FilaMayorLeida, "saldo_c">>(
    "SELECT a.fecha, a.numero, l.orden, a.descripcion, l.debe_c, l.haber_c FROM cuenzo_asiento_lineas l " +
      "JOIN cuenzo_asientos a ON a.id = l.asiento_id WHERE l.cuenta_id = ? AND a.moneda = ? " +
      "AND a.estado IN ('mayorizado', 'revertido') ORDER BY a.fecha, a.numero, l.orden",
    [cuenta, moneda],
  );
  let saldo = 0;
  return filas.map((f) => {
    saldo += deudora ? f.debe_c - f.haber_c : f.haber_c - f.debe_c;
    return { fecha: f.fecha, numero: f.numero, descripcion: f.descripcion, debe_c: f.debe_c, haber_c: f.haber_c, saldo_c: saldo, orden: f.orden };
  });
}

/** Entries on few dates, posted in an order unlike their dates, so numbers and dates cross. */
async function sembrar(): Promise<void> {
  const fechas = ["2026-03-14", "2026-01-05", "2026-03-14", "2026-02-01", "2026-01-05", "2026-03-14"];
  const lote: SentenciaIn[] = [];
  let reversible = "";
  for (let i = 0; i < 60; i++) {
    const fecha = fechas[i % fechas.length]!;
    const monto_c = 1_000 + ((i * 7_919) % 50_000);
    const moneda = i % 9 === 4 ? "USD" : "CRC";
    const lineas =
      i % 5 === 0
        ? // Two lines of one entry on the cash account: the order within the entry decides.
          [
            { cuenta_id: CAJA, debe_c: monto_c, haber_c: 0 },
            { cuenta_id: CAJA, debe_c: 0, haber_c: 300 },
            { cuenta_id: DOC_PAGAR, debe_c: 0, haber_c: monto_c - 300 },
          ]
        : i % 3 === 0
          ? [
              { cuenta_id: GASTOS, debe_c: monto_c, haber_c: 0 },
              { cuenta_id: CAJA, debe_c: 0, haber_c: monto_c },
            ]
          : [
              { cuenta_id: CAJA, debe_c: monto_c, haber_c: 0 },
              { cuenta_id: CAPITAL, debe_c: 0, haber_c: monto_c },
            ];
    const asiento = armar_asiento({
      fecha,
      descripcion: `Asiento, ${i}`,
      origen: "manual",
      moneda,
      lineas,
      // Every seventh stays a draft: it never shows.
      mayorizar: i % 7 !== 3,
    });
    if (i === 11) reversible = asiento.id;
    lote.push(...asiento.sentencias);
  }
  await escribir_lote(lote);
  await revertir_asiento(reversible, "2026-03-14", "Error de digitación");
}

const sin_orden = (filas: readonly FilaMayorLeida[]) => filas.map(({ orden: _o, ...f }) => f);

describe.skipIf(!listo)("an account's general ledger by page", () => {
  usar_libros_prueba();

  const casos: [string, string, string][] = [
    ["cash in colones", CAJA, "CRC"],
    ["cash in dollars", CAJA, "USD"],
    ["a liability in colones", DOC_PAGAR, "CRC"],
    ["an account with no lines", "cc-1.1.04", "CRC"],
  ];

  it("holds books with ties on dates, drafts, a reversal and two currencies", async () => {
    await sembrar();
    const cuenta = await referencia(CAJA, "CRC", true);
    // The fixture is what the cases need: ties on a date, numbers out of date order, two rows of one entry.
    expect(new Set(cuenta.map((f) => f.fecha)).size).toBeLessThan(cuenta.length / 5);
    expect(cuenta.some((f, i) => i > 0 && f.numero < cuenta[i - 1]!.numero)).toBe(true);
    expect(cuenta.some((f, i) => i > 0 && f.numero === cuenta[i - 1]!.numero)).toBe(true);
    expect(cuenta.some((f) => f.descripcion === "Error de digitación")).toBe(true);
  });

  it.each(casos)("joins its pages into the whole history: %s", async (_, cuenta_id, moneda) => {
    const mayor = (await abrir_mayor(cuenta_id, moneda))!;
    const todo = await referencia(cuenta_id, moneda, es_deudora(mayor.tipo));
    expect(await contar_mayor(cuenta_id, moneda)).toBe(todo.length);
    expect(await mayor_entero(mayor)).toEqual(todo);
    expect(await libro_mayor(cuenta_id, moneda)).toEqual(sin_orden(todo));
    // The whole read in spans of dates of any size (a date of more rows than a span goes whole in one),
    // asked for ahead of each other: the same rows and balances.
    for (const por_tramo of [1, 2, 5, 11]) expect(await mayor_entero(mayor, por_tramo)).toEqual(todo);
    for (const tam of [1, 3, 7, 100]) {
      // Read at each page's position, and each going on from the row before it.
      const por_lugar: FilaMayorLeida[] = [];
      const seguidas: FilaMayorLeida[] = [];
      for (let desde = 0; desde < todo.length; desde += tam) {
        const pagina = await pagina_en(mayor, desde, tam);
        // The first row's balance is the whole read's at that row.
        expect(pagina[0]).toEqual(todo[desde]);
        por_lugar.push(...pagina);
        seguidas.push(...(desde === 0 ? await pagina_en(mayor, 0, tam) : await pagina_tras(mayor, seguidas.at(-1)!, tam)));
      }
      expect(por_lugar).toEqual(todo);
      expect(seguidas).toEqual(todo);
      expect(await pagina_en(mayor, todo.length, tam)).toEqual([]);
    }
  });

  it("gives every row to a screen that jumps around its pages", async () => {
    const mayor = (await abrir_mayor(CAJA, "CRC"))!;
    const todo = await referencia(CAJA, "CRC", true);
    for (const tam of [4, 9]) {
      const paginas = new PaginasMayor(mayor, await pagina_en(mayor, 0, tam), tam);
      // Until counted, the rows known are the first page's.
      expect(paginas.total).toBe(tam);
      expect(await paginas.cubrir(0, todo.length)).toBe(false);
      expect(await paginas.contar()).toBe(true);
      expect(await paginas.contar()).toBe(false);
      expect(paginas.total).toBe(todo.length);
      // The end first, then the middle, then everything (partly at once, as a quick scroll asks).
      expect(await paginas.cubrir(todo.length - 1, todo.length)).toBe(true);
      await Promise.all([paginas.cubrir(Math.floor(todo.length / 2), Math.floor(todo.length / 2) + tam * 2),
        paginas.cubrir(Math.floor(todo.length / 2), todo.length)]);
      await paginas.cubrir(0, todo.length);
      expect(await paginas.cubrir(0, todo.length)).toBe(false);
      expect(Array.from({ length: todo.length }, (_, i) => paginas.fila(i))).toEqual(todo);
      expect(paginas.fila(todo.length)).toBeUndefined();
    }
  });

  it("writes the whole history into its CSV file, in pages of the whole read", async () => {
    const todo = await referencia(CAJA, "CRC", true);
    const esperado = escribir_csv(
      ["fecha", "asiento", "descripcion", "debe", "haber", "saldo"],
      todo.map((f) => [f.fecha, f.numero, f.descripcion, monto(f.debe_c), monto(f.haber_c), monto(f.saldo_c)]),
    );
    const csv = await libro_mayor_csv(CAJA, "CRC");
    expect(csv).toBe(esperado);
    expect(csv.split("\n")).toHaveLength(todo.length + 1);
    // A description with a comma goes quoted.
    expect(csv.split("\n")[1]).toMatch(/^2026-01-05,\d+,"Asiento, \d+",/);
    expect(await libro_mayor_csv("cc-1.1.04", "CRC")).toBe("fecha,asiento,descripcion,debe,haber,saldo");
    expect(nombre_csv_mayor("1.1.01", "CRC")).toBe("ardel-cuenzo-libro-mayor-1.1.01-CRC.csv");
  });
});
