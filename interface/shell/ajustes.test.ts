// Settings: the merge over the defaults, and the read and write against a real database through the
// headless bridge.
import { beforeAll, beforeEach, describe, expect, it } from "vitest";

import { escribir_lote, leer_fila, leer_filas } from "../ledger/datos";
import { libros_disponibles } from "../ledger/prueba_libros";
import { usar_libros_prueba } from "../audit/libros_auditados";
import { ajustes_por_defecto, guardar_ajuste, leer_ajustes, mezclar_ajustes, olvidar_ajustes } from "./ajustes";
import { invocar } from "./puente";

describe("mezclar_ajustes", () => {
  it("gives exactly the defaults for no rows", () => {
    expect(mezclar_ajustes([])).toEqual(ajustes_por_defecto());
  });

  it("takes stored values whole, skips unknown keys and rows that do not parse", () => {
    const m = mezclar_ajustes([
      { clave: "alertas", valor: JSON.stringify({ saldoMinimo: false, atrasoDias: 10 }) },
      { clave: "moneda", valor: '"USD"' },
      { clave: "otraCosa", valor: "1" },
      { clave: "plazoPago", valor: "{roto" },
      { clave: "__proto__", valor: '{"perfil":"empresa"}' },
    ]);
    expect(m.alertas).toEqual({ saldoMinimo: false, atrasoDias: 10 });
    expect(m.moneda).toBe("USD");
    expect(m.plazoPago).toBe(30);
    expect(m.perfil).toBeNull();
    expect(Object.keys(m)).toEqual(Object.keys(ajustes_por_defecto()));
  });

  it("hands out a fresh defaults object each time", () => {
    const a = ajustes_por_defecto();
    a.monedas.push("JPY");
    a.tablas.fisica.length = 0;
    expect(ajustes_por_defecto().monedas).toEqual(["CRC", "USD", "EUR"]);
    expect(ajustes_por_defecto().tablas.fisica).toHaveLength(5);
  });
});

// Against a real database through the bridge, as the ledger's suites: skipped only while the bridge
// is not built; without a keyring (or a store that does not open) the cases fail.
const listo = await libros_disponibles();

describe.skipIf(!listo)("settings in the database", () => {
  usar_libros_prueba(false);
  beforeAll(() => olvidar_ajustes());
  beforeEach(async () => {
    olvidar_ajustes();
    await escribir_lote([{ sql: "DELETE FROM cuenzo_ajustes" }]);
  });

  it("an empty table gives the defaults; unknown and broken rows are ignored", async () => {
    expect(await leer_ajustes()).toEqual(ajustes_por_defecto());
    olvidar_ajustes();
    await escribir_lote([
      { sql: "INSERT INTO cuenzo_ajustes (clave, valor) VALUES (?, ?)", params: ["deOtraVersion", '"x"'] },
      { sql: "INSERT INTO cuenzo_ajustes (clave, valor) VALUES (?, ?)", params: ["hijos", "no es json"] },
      { sql: "INSERT INTO cuenzo_ajustes (clave, valor) VALUES (?, ?)", params: ["alertas", '{"atrasoDias":5}'] },
    ]);
    const a = await leer_ajustes();
    expect(a).not.toHaveProperty("deOtraVersion");
    expect(a.hijos).toBe(0);
    expect(a.alertas).toEqual({ atrasoDias: 5 });
  });

  it("saving twice leaves one row with the second value and a later time stamp; the cache follows", async () => {
    await leer_ajustes();
    await guardar_ajuste("moneda", "USD");
    const primero = await leer_fila<{ cambiado: string }>("SELECT cambiado FROM cuenzo_ajustes WHERE clave = 'moneda'");
    await new Promise((r) => setTimeout(r, 15));
    await guardar_ajuste("moneda", "EUR");
    const filas = await leer_filas<{ valor: string; cambiado: string }>(
      "SELECT valor, cambiado FROM cuenzo_ajustes WHERE clave = 'moneda'",
    );
    expect(filas).toHaveLength(1);
    expect(filas[0]!.valor).toBe('"EUR"');
    expect(filas[0]!.cambiado > primero!.cambiado).toBe(true);
    expect((await leer_ajustes()).moneda).toBe("EUR");
    olvidar_ajustes();
    expect((await leer_ajustes()).moneda).toBe("EUR");
  });

  it.each<[string, Parameters<typeof guardar_ajuste>, string, Record<string, string>?]>([
    ["an empty list of currencies", ["monedas", []], "monedas_vacias"],
    ["a list that is not a list", ["monedas", "CRC" as never], "monedas_vacias"],
    ["a list with a code of two letters", ["monedas", ["CRC", "US"]], "moneda_invalida"],
    ["a list with a code that is not text", ["monedas", ["CRC", null as never]], "moneda_invalida"],
    ["a list with a code of letters outside A–Z", ["monedas", ["CRC", "ÉUR"]], "moneda_invalida"],
    ["a list that leaves out the main currency", ["monedas", ["USD", "EUR"]], "moneda_principal_fuera", { moneda: "CRC" }],
    ["a main currency of null", ["moneda", null as never], "moneda_invalida"],
    ["a main currency of four letters", ["moneda", "CRCX"], "moneda_invalida"],
    ...[0, 29, 15.5, Number.NaN, "15" as never].map((dia): [string, Parameters<typeof guardar_ajuste>, string] =>
      [`an IVA due day of ${JSON.stringify(dia)}`, ["diaVenceIva", dia], "dia_vence_invalido"]),
  ])("refuses %s, writing nothing", async (_nombre, [clave, valor], codigo, valores) => {
    await expect(guardar_ajuste(clave, valor as never)).rejects.toMatchObject({ codigo, ...(valores ? { valores } : {}) });
    expect(await leer_filas("SELECT clave FROM cuenzo_ajustes")).toEqual([]);
    expect(await leer_ajustes()).toEqual(ajustes_por_defecto());
  });

  it("stores the currencies upper-cased, and a day from 1 to 28", async () => {
    await guardar_ajuste("monedas", [" crc", "usd "]);
    await guardar_ajuste("moneda", "usd");
    await guardar_ajuste("diaVenceIva", 28);
    olvidar_ajustes();
    const a = await leer_ajustes();
    expect([a.monedas, a.moneda, a.diaVenceIva]).toEqual([["CRC", "USD"], "USD", 28]);
  });

  it("saving replaces a row that did not parse", async () => {
    await escribir_lote([{ sql: "INSERT INTO cuenzo_ajustes (clave, valor) VALUES ('perfil', '{mal')" }]);
    expect((await leer_ajustes()).perfil).toBeNull();
    await guardar_ajuste("perfil", "empresa");
    olvidar_ajustes();
    expect((await leer_ajustes()).perfil).toBe("empresa");
  });

  it("a failed read rejects and leaves no cache", async () => {
    olvidar_ajustes();
    await invocar("cuenzo_ejecutar", { lote: [{ sql: "ALTER TABLE cuenzo_ajustes RENAME TO cuenzo_ajustes_x", params: [] }] });
    try {
      await expect(leer_ajustes()).rejects.toThrow();
    } finally {
      await invocar("cuenzo_ejecutar", {
        lote: [{ sql: "ALTER TABLE cuenzo_ajustes_x RENAME TO cuenzo_ajustes", params: [] }],
      });
    }
    expect((await leer_ajustes()).moneda).toBe("CRC");
  });
});

