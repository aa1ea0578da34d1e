// Storing the lines of an import against a real database: duplicates caught on a second import, a
// kept duplicate with its extended fingerprint, one file on two accounts, and the newest 1000 listed.
import { describe, expect, it } from "vitest";

import { usar_libros_prueba } from "../audit/libros_auditados";
import { escribir_lote, leer_filas } from "../ledger/datos";
import { nuevo_id } from "../ledger/ids";
import { libros_disponibles } from "../ledger/prueba_libros";
import { leer_por_paginas, plan_de_pagina } from "../ledger/prueba_paginas";
import { analizar_extracto } from "./analizar_extracto";
import { consulta_lineas_banco, importar_lineas, leer_lineas_banco, type EstadoLinea } from "./lineas_banco";
import { crear_cuenta_prueba, texto_extracto } from "./prueba_conciliacion";

const listo = await libros_disponibles();

describe.skipIf(!listo)("importar_lineas and leer_lineas_banco", () => {
  usar_libros_prueba();

  it("stores a file once: a second parse marks every line and an import without ticks stores nothing", async () => {
    const a = await crear_cuenta_prueba("Cuenta A");
    const b = await crear_cuenta_prueba("Cuenta B");
    const f1 = texto_extracto("f1_debitos_creditos.csv");
    const primera = await analizar_extracto(a, f1);
    expect(primera.lineas.map((l) => l.duplicada)).toEqual([false, false]);
    expect(await importar_lineas(a, "marzo.csv", primera.lineas)).toBe(2);

    const guardadas = await leer_lineas_banco(a);
    expect(guardadas.map((l) => [l.fecha, l.monto_c, l.descripcion, l.referencia, l.estado, l.archivo, l.movimiento_id])).toEqual([
      ["2026-03-06", -4500000, "Pago de luz", "", "pendiente", "marzo.csv", null],
      ["2026-03-05", 15000000, "Depósito", "", "pendiente", "marzo.csv", null],
    ]);

    const segunda = await analizar_extracto(a, f1);
    expect(segunda.lineas.map((l) => l.duplicada)).toEqual([true, true]);
    expect(await importar_lineas(a, "marzo.csv", segunda.lineas)).toBe(0);
    expect(await leer_lineas_banco(a)).toHaveLength(2);

    // The same file on another account is new there.
    const en_b = await analizar_extracto(b, f1);
    expect(en_b.lineas.map((l) => l.duplicada)).toEqual([false, false]);
    expect(await importar_lineas(b, "marzo.csv", en_b.lineas)).toBe(2);
    expect(await leer_lineas_banco(b)).toHaveLength(2);
  });

  it("keeps a ticked duplicate under the fingerprint extended with file and row; the same tick again adds nothing", async () => {
    const cuenta = await crear_cuenta_prueba("Cuenta café");
    const r = await analizar_extracto(cuenta, texto_extracto("f8_repetidas.csv"));
    expect(await importar_lineas(cuenta, "cafe.csv", r.lineas, new Set([3]))).toBe(2);
    const huellas = (await leer_filas<{ huella: string }>(
      "SELECT huella FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ? ORDER BY huella", [cuenta])).map((f) => f.huella);
    expect(huellas).toEqual(["2026-03-01|-150000|cafe|", "2026-03-01|-150000|cafe||cafe.csv|3"]);

    // Imported again under the same name and ticked: the extended fingerprint exists, the database skips
    // it, and it is still counted among the statements sent.
    const otra_vez = await analizar_extracto(cuenta, texto_extracto("f8_repetidas.csv"));
    expect(otra_vez.lineas.map((l) => l.duplicada)).toEqual([true, true]);
    expect(await importar_lineas(cuenta, "cafe.csv", otra_vez.lineas, new Set([3]))).toBe(1);
    expect(await leer_lineas_banco(cuenta)).toHaveLength(2);
  });

  it.each<[string, unknown]>([
    ["0", 0],
    ["12.5", 12.5],
    ["1e20", 1e20],
    ["\"12,50\"", "12,50"],
    ["NaN", Number.NaN],
  ])("refuses an import with an amount of %s, storing none of its lines", async (_nombre, monto_c) => {
    const cuenta = await crear_cuenta_prueba(`Montos ${String(monto_c)}`);
    const linea = (fila: number, monto: unknown) =>
      ({ fila, fecha: "2026-03-10", descripcion: "Línea", monto_c: monto, referencia: "", huella: `h-${fila}-${String(monto_c)}`, duplicada: false }) as never;
    await expect(importar_lineas(cuenta, "montos.csv", [linea(1, 5_000), linea(2, monto_c)])).rejects.toMatchObject({ codigo: "monto_invalido" });
    expect(await leer_lineas_banco(cuenta)).toEqual([]);
  });

  it("filters by state and lists the newest 1000 by date, then by import time", async () => {
    const cuenta = await crear_cuenta_prueba("Cuenta grande");
    const lote = Array.from({ length: 1001 }, (_, i) => ({
      sql: "INSERT INTO cuenzo_lineas_banco (id, cuenta_banco_id, fecha, descripcion, monto_c, referencia, huella, estado) " +
        "VALUES (?, ?, ?, 'x', ?, '', ?, ?)",
      params: [nuevo_id(), cuenta, i === 0 ? "2025-12-31" : `2026-0${1 + Math.floor(i / 200)}-1${i % 10}`, i + 1, `h${i}`, i === 0 ? "ignorada" : "pendiente"],
    }));
    await escribir_lote(lote);
    const todas = await leer_lineas_banco(cuenta);
    expect(todas).toHaveLength(1000);
    expect(todas.some((l) => l.monto_c === 1)).toBe(false); // the oldest one is the one left out
    expect(todas.map((l) => l.fecha)).toEqual([...todas.map((l) => l.fecha)].sort().reverse());
    expect((await leer_lineas_banco(cuenta, "ignorada")).map((l) => l.monto_c)).toEqual([1]);
    expect(await leer_lineas_banco(cuenta, "conciliada")).toEqual([]);
  });

  it("reads every line of a state, or of all, a page at a time in the list's order, from the index by account", async () => {
    const cuenta = await crear_cuenta_prueba("Cuenta por páginas");
    // Lines of one date and one import share the date and time: the row order tells them apart.
    await escribir_lote(Array.from({ length: 23 }, (_, i) => ({
      sql: "INSERT INTO cuenzo_lineas_banco (id, cuenta_banco_id, fecha, descripcion, monto_c, referencia, huella, estado, importado) " +
        "VALUES (?, ?, ?, 'x', ?, '', ?, ?, '2026-04-01T10:00:00.000Z')",
      params: [nuevo_id(), cuenta, `2026-03-0${1 + (i % 3)}`, i + 1, `p${i}`, i % 4 === 0 ? "ignorada" : "pendiente"],
    })));
    const casos: [EstadoLinea | undefined, string][] = [
      [undefined, "cuenzo_lineas_banco_orden"],
      ["pendiente", "cuenzo_lineas_banco_estado_orden"],
      ["ignorada", "cuenzo_lineas_banco_estado_orden"],
    ];
    for (const [estado, indice] of casos) {
      const enteras = await leer_lineas_banco(cuenta, estado);
      const { filas, total } = await leer_por_paginas(consulta_lineas_banco(cuenta, estado), 4);
      expect(filas.map((f) => f.id), estado).toEqual(enteras.map((l) => l.id));
      expect(total, estado).toBe(enteras.length);
      const plan = await plan_de_pagina(consulta_lineas_banco(cuenta, estado), ["9999-12-31", "", 0]);
      expect(plan[0], estado).toMatch(new RegExp(`^SEARCH l USING INDEX ${indice} `));
      expect(plan.join("\n"), estado).not.toContain("TEMP B-TREE");
    }
  });
});
