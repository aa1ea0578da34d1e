// Exchange rates, the monthly IVA, the yearly income tax and the fiscal records: the pure rules as
// tables, and every worked figure through the real bridge on documents and expenses as the sales and
// expense operations leave them.
import { describe, expect, it } from "vitest";

import { leer_fila, leer_filas } from "../ledger/datos";
import { libros_disponibles } from "../ledger/prueba_libros";
import { usar_libros_prueba } from "../audit/libros_auditados";
import { tablas_renta_por_defecto } from "../shell/ajustes";
import { cifras_iva_meses, dia_vence_iva, iva_del_mes, vence_iva } from "./iva";
import { insertar_cliente, insertar_documento, insertar_gasto } from "./prueba_reportes";
import { borrar_registro_fiscal, guardar_registro_fiscal, leer_registros_fiscales } from "./registros_fiscales";
import { impuesto_por_tramos, renta_del_anio, tablas_utiles } from "./renta";
import {
  a_colones,
  borrar_tipo_cambio,
  guardar_tipo_cambio,
  leer_tipos_cambio,
  listar_tipos_cambio,
  type TipoCambio,
} from "./tipos_cambio";

const listo = await libros_disponibles();

async function codigo_de(p: Promise<unknown>): Promise<string | null> {
  try {
    await p;
    return null;
  } catch (e) {
    return (e as { codigo?: string }).codigo ?? (e as Error).message;
  }
}

describe("a_colones", () => {
  const tasa = (de: string, a: string, t: number, fecha: string): TipoCambio => ({ de, a, tasa: t, fecha });
  it.each([
    ["colones stay as they are", 10_000, "CRC", [], 10_000],
    ["a direct rate multiplies", 10_000, "USD", [tasa("USD", "CRC", 505.25, "2026-03-01")], 5_052_500],
    ["an inverse rate divides", 10_000, "USD", [tasa("CRC", "USD", 0.002, "2026-03-01")], 5_000_000],
    ["a direct rate of any age goes before a newer inverse one", 10_000, "USD",
      [tasa("CRC", "USD", 0.002, "2026-03-01"), tasa("USD", "CRC", 500, "2026-01-02")], 5_000_000],
    ["a rate dated after the amount is never used", 10_000, "USD", [tasa("USD", "CRC", 505.25, "2026-03-11")], null],
    ["the newest applicable rate wins (the list is newest first)", 10_000, "USD",
      [tasa("USD", "CRC", 510, "2026-03-11"), tasa("USD", "CRC", 506, "2026-03-05"), tasa("USD", "CRC", 500, "2026-03-01")], 5_060_000],
    ["half a cent rounds away from zero", 1, "USD", [tasa("USD", "CRC", 0.5, "2026-01-01")], 1],
  ] as const)("%s", (_caso, monto, moneda, tasas, esperado) => {
    expect(a_colones(monto, moneda, "2026-03-10", tasas)).toBe(esperado);
  });
});

describe("impuesto_por_tramos", () => {
  const d = tablas_renta_por_defecto;
  it.each([
    [1_000_000_000, 45_915_000, 79_730_000, 300_000_000],
    [3_000_000_000, 489_485_000, 473_515_000, 900_000_000],
    [624_400_001, 0, 34_335_000, 187_320_000],
    [0, 0, 0, 0],
    [-5, 0, 0, 0],
  ])("a base of %i gives %i as an individual, %i as a small company and %i as a company", (base, fisica, pyme, juridica) => {
    expect([impuesto_por_tramos(base, d.fisica), impuesto_por_tramos(base, d.pyme), impuesto_por_tramos(base, d.juridica)])
      .toEqual([fisica, pyme, juridica]);
  });

  it("taxes nothing above the last limit of a list whose last bracket has one, and never a negative slice", () => {
    expect(impuesto_por_tramos(500, [{ hasta_c: 100, tasa: 10 }])).toBe(10);
    expect(impuesto_por_tramos(500, [{ hasta_c: 300, tasa: 10 }, { hasta_c: 100, tasa: 50 }, { hasta_c: null, tasa: 20 }])).toBe(70);
  });
});

describe("tablas_utiles", () => {
  it("takes each missing or malformed member from the default and keeps the good ones", () => {
    const t = tablas_utiles({ fisica: "nada", pyme: [{ hasta_c: null, tasa: 7 }], juridica: [{ hasta_c: -1, tasa: 30 }], creditoHijo_c: 1.5 });
    expect(t.fisica).toEqual(tablas_renta_por_defecto.fisica);
    expect(t.pyme).toEqual([{ hasta_c: null, tasa: 7 }]);
    expect(t.juridica).toEqual(tablas_renta_por_defecto.juridica);
    expect([t.pymeTope_c, t.creditoHijo_c, t.creditoConyuge_c]).toEqual([11_917_400_000, 2_052_000, 3_108_000]);
    expect(tablas_utiles(null)).toEqual(tablas_renta_por_defecto);
  });
});

describe("the IVA's due date", () => {
  it.each([
    [15, "2026-01-20", "2026-02-16"],
    [0, "2026-01-01", "2026-02-16"],
    [31, "2026-01-31", "2026-03-02"],
    [-4, "2026-03-31", "2026-04-01"],
    [10, "2026-12-05", "2027-01-11"],
  ])("with the day %i, the IVA of the month of %s is due %s", (dia, fecha, vence) => {
    expect(vence_iva(fecha, dia_vence_iva(dia))).toBe(vence);
  });
  it("takes 15 for a missing day", () => {
    expect(dia_vence_iva(undefined)).toBe(15);
  });
});

describe.skipIf(!listo)("exchange rates through the bridge", () => {
  usar_libros_prueba();

  it("replaces the rate of a pair and date saved twice, upper-casing the codes", async () => {
    await guardar_tipo_cambio("usd", "crc", 505.25, "2026-03-01");
    await guardar_tipo_cambio("USD", "CRC", 507.5, "2026-03-01");
    await guardar_tipo_cambio("CRC", "EUR", 0.0018, "2026-02-01");
    expect(await leer_tipos_cambio()).toEqual([
      { de: "USD", a: "CRC", tasa: 507.5, fecha: "2026-03-01" },
      { de: "CRC", a: "EUR", tasa: 0.0018, fecha: "2026-02-01" },
    ]);
  });

  it.each([
    [0, "2026-03-01", "USD", "tasa_invalida"],
    [-2, "2026-03-01", "USD", "tasa_invalida"],
    [Number.NaN, "2026-03-01", "USD", "tasa_invalida"],
    [Number.POSITIVE_INFINITY, "2026-03-01", "USD", "tasa_invalida"],
    [500, "2026-02-30", "USD", "fecha_invalida"],
    [500, "2026-3-1", "USD", "fecha_invalida"],
    [500, "2026-03-01", "crc", "tasa_invalida"],
  ])("refuses a rate of %s on %s from %s with %s, writing nothing", async (tasa, fecha, de, codigo) => {
    const antes = await leer_tipos_cambio();
    expect(await codigo_de(guardar_tipo_cambio(de, "CRC", tasa, fecha))).toBe(codigo);
    expect(await leer_tipos_cambio()).toEqual(antes);
  });

  it("lists at most 300 rates, the newest first, while the computations use all of them", async () => {
    const { escribir_lote } = await import("../ledger/datos");
    await escribir_lote([{
      sql: "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 309) " +
        "INSERT INTO cuenzo_tipos_cambio (id, de, a, tasa, fecha) SELECT 'r' || i, 'JPY', 'CRC', 3.5, date('2020-01-01', '+' || i || ' days') FROM n",
    }]);
    const lista = await listar_tipos_cambio();
    expect(lista).toHaveLength(300);
    expect(lista[0]!.fecha).toBe("2026-03-01");
    expect(lista.at(-1)!.fecha > "2020-01-10").toBe(true);
    expect((await leer_tipos_cambio()).length).toBe(312);
    await borrar_tipo_cambio(lista[0]!.id);
    expect((await listar_tipos_cambio())[0]!.de).toBe("CRC");
  });
});

describe.skipIf(!listo)("the monthly IVA through the bridge", () => {
  // The fixtures write invoice and expense rows as these reads need them, without their lines and entries.
  usar_libros_prueba({ omitir: ["ventas", "gastos", "reportes"] });
  const ajustes = { diaVenceIva: 15 };

  it("gives the worked month: 2,340,000 less 260,000 is 2,080,000 to pay", async () => {
    const ana = await insertar_cliente("Ana");
    // Two units at 100,000.00 with 10 % off and 13 % IVA; an expense of 20,000.00 plus 13 %.
    await insertar_documento({ cliente_id: ana, fecha: "2026-03-10", subtotal_c: 18_000_000, impuesto_c: 2_340_000 });
    await insertar_gasto({ fecha: "2026-03-12", subtotal_c: 2_000_000, impuesto_c: 260_000 });
    const iva = await iva_del_mes("2026-03-20", ajustes);
    expect(iva).toEqual({
      mes: "2026-03", debito_c: 2_340_000, notas_c: 0, credito_c: 260_000, ventasGravadas_c: 18_000_000, ventasExentas_c: 0,
      faltan: [], documentos: 2, saldoAnterior_c: 0, neto_c: 2_080_000, aPagar_c: 2_080_000, aFavor_c: 0, vence: "2026-04-15",
    });
    expect(await iva_del_mes("2026-03-01", ajustes)).toEqual(iva);
    expect(await iva_del_mes("2026-03-31", ajustes)).toEqual(iva);
  });

  it("leaves out what does not count and counts a pending creditable expense", async () => {
    const beto = await insertar_cliente("Beto");
    await insertar_documento({ cliente_id: beto, fecha: "2026-04-02", subtotal_c: 1_000_000, impuesto_c: 130_000 });
    await insertar_documento({ cliente_id: beto, fecha: "2026-04-03", subtotal_c: 500_000, impuesto_c: 0, estado: "pagada" });
    await insertar_documento({ tipo: "nota_credito", cliente_id: beto, fecha: "2026-04-04", subtotal_c: 100_000, impuesto_c: 13_000 });
    await insertar_documento({ cliente_id: beto, fecha: "2026-04-05", subtotal_c: 9, impuesto_c: 9, estado: "anulada" });
    await insertar_documento({ cliente_id: beto, fecha: "2026-04-05", subtotal_c: 9, impuesto_c: 9, estado: "borrador" });
    await insertar_documento({ tipo: "cotizacion", cliente_id: beto, fecha: "2026-04-05", subtotal_c: 9, impuesto_c: 9, estado: "enviada" });
    await insertar_gasto({ fecha: "2026-04-06", subtotal_c: 100_000, impuesto_c: 13_000, estado: "pendiente" });
    await insertar_gasto({ fecha: "2026-04-06", subtotal_c: 100_000, impuesto_c: 13_000, iva_acreditable: false });
    await insertar_gasto({ fecha: "2026-04-06", subtotal_c: 100_000, impuesto_c: 13_000, estado: "anulado" });
    const c = (await cifras_iva_meses("2026-04-15", "2026-04-15", []))[0]!;
    expect(c).toEqual({
      mes: "2026-04", debito_c: 130_000, notas_c: 13_000, credito_c: 13_000, ventasGravadas_c: 1_000_000,
      ventasExentas_c: 500_000, faltan: [], documentos: 4,
    });
  });

  it("carries a month's balance in favour into the next, and a recorded balance replaces it", async () => {
    // May: only a creditable expense, so 50,000 in favour goes into June.
    await insertar_gasto({ fecha: "2026-05-08", subtotal_c: 384_616, impuesto_c: 50_000 });
    const mayo = await iva_del_mes("2026-05-10", ajustes);
    expect([mayo.aPagar_c, mayo.aFavor_c, mayo.neto_c]).toEqual([0, 50_000, -50_000]);
    const junio = await iva_del_mes("2026-06-10", ajustes);
    expect([junio.saldoAnterior_c, junio.aPagar_c, junio.aFavor_c, junio.documentos]).toEqual([50_000, 0, 50_000, 0]);
    // A month whose result is exactly 0 still carries 0 in favour.
    expect((await iva_del_mes("2026-01-10", ajustes)).aFavor_c).toBe(0);
    // A record of 500,000 in favour at the end of May replaces what May computes.
    await guardar_registro_fiscal("iva", "saldo_favor", "2026-05-01", "2026-05-31", 500_000, "CRC", null, null, null);
    expect((await iva_del_mes("2026-06-10", ajustes)).saldoAnterior_c).toBe(500_000);
    // A payment record for IVA changes nothing.
    await guardar_registro_fiscal("iva", "pago", "2026-06-01", "2026-06-30", 999, "CRC", null, null, null);
    expect((await iva_del_mes("2026-07-10", ajustes)).saldoAnterior_c).toBe(500_000);
  });

  it("carries each month's own documents, on its first and last days, through the twelve months before", async () => {
    // October: 80,000 in favour on its last day; November: 30,000 due on its first day and 20,000 on its
    // last, so 30,000 stays in favour; December sees those 30,000.
    const cora = await insertar_cliente("Cora");
    await insertar_gasto({ fecha: "2025-10-31", subtotal_c: 615_385, impuesto_c: 80_000 });
    await insertar_documento({ cliente_id: cora, fecha: "2025-11-01", subtotal_c: 230_770, impuesto_c: 30_000 });
    await insertar_documento({ cliente_id: cora, fecha: "2025-11-30", subtotal_c: 153_846, impuesto_c: 20_000 });
    const noviembre = await iva_del_mes("2025-11-15", ajustes);
    expect([noviembre.debito_c, noviembre.documentos, noviembre.saldoAnterior_c, noviembre.aFavor_c]).toEqual([50_000, 2, 80_000, 30_000]);
    const diciembre = await iva_del_mes("2025-12-15", ajustes);
    expect([diciembre.documentos, diciembre.saldoAnterior_c, diciembre.aFavor_c]).toEqual([0, 30_000, 30_000]);
  });

  it("lists a USD invoice without a rate twice in faltan and counts it 0, and converts it once a rate exists", async () => {
    const eva = await insertar_cliente("Eva");
    await insertar_documento({ cliente_id: eva, fecha: "2026-08-10", moneda: "USD", subtotal_c: 10_000, impuesto_c: 1_300 });
    const sin = (await cifras_iva_meses("2026-08-01", "2026-08-01", await leer_tipos_cambio()))[0]!;
    expect([sin.debito_c, sin.ventasGravadas_c, sin.faltan]).toEqual([0, 0,
      [{ moneda: "USD", fecha: "2026-08-10" }, { moneda: "USD", fecha: "2026-08-10" }]]);
    await guardar_tipo_cambio("USD", "CRC", 505.25, "2026-08-01");
    const con = await iva_del_mes("2026-08-01", ajustes);
    expect([con.debito_c, con.ventasGravadas_c, con.faltan]).toEqual([656_825, 5_052_500, []]);
  });
});

describe.skipIf(!listo)("the yearly income tax through the bridge", () => {
  // The fixtures write invoice and expense rows as these reads need them, without their lines and entries.
  usar_libros_prueba({ omitir: ["ventas", "gastos", "reportes"] });
  const persona = { contribuyente: "fisica", hijos: 2, conyuge: true, tablas: tablas_renta_por_defecto };

  it("gives the individual's tax of 2025 with credits and withholdings, due Monday 2026-03-16", async () => {
    const ana = await insertar_cliente("Ana");
    await insertar_documento({ cliente_id: ana, fecha: "2025-02-10", subtotal_c: 1_200_000_000, impuesto_c: 156_000_000 });
    await insertar_documento({ tipo: "nota_credito", cliente_id: ana, fecha: "2025-03-10", subtotal_c: 100_000_000 });
    await insertar_gasto({ fecha: "2025-04-10", subtotal_c: 97_870_000, impuesto_c: 1_130_000, iva_acreditable: false });
    await insertar_gasto({ fecha: "2025-04-11", subtotal_c: 1_000_000, impuesto_c: 130_000 });
    await insertar_gasto({ fecha: "2025-04-12", subtotal_c: 5_000_000, deducible: false });
    await insertar_documento({ cliente_id: ana, fecha: "2026-01-02", subtotal_c: 777 });
    await guardar_registro_fiscal("renta", "retencion", "2025-01-01", "2025-12-31", 1_000_000, "CRC", null, null, null);
    await guardar_registro_fiscal("renta", "saldo_favor", "2025-01-01", "2025-12-31", 5_000_000, "CRC", null, null, null);
    expect(await renta_del_anio(2025, persona)).toEqual({
      anio: 2025, ingresos_c: 1_200_000_000, devoluciones_c: 100_000_000, deducibles_c: 100_000_000, base_c: 1_000_000_000,
      tabla: "fisica", impuesto_c: 45_915_000, creditos_c: 7_212_000, retenciones_c: 1_000_000, aPagar_c: 37_703_000,
      vence: "2026-03-16", faltan: [], sinContribuyente: false, ingresosMovimientos_c: 0, gastosMovimientos_c: 0,
    });
  });

  it("uses the small-company table up to the ceiling of gross income, and the company table one cent above", async () => {
    const juridica = { contribuyente: "juridica", hijos: 3, conyuge: true, tablas: tablas_renta_por_defecto };
    const pyme = await renta_del_anio(2025, juridica);
    expect([pyme.tabla, pyme.impuesto_c, pyme.creditos_c, pyme.aPagar_c]).toEqual(["pyme", 79_730_000, 0, 78_730_000]);
    const tope = { ...tablas_renta_por_defecto, pymeTope_c: 1_100_000_000 };
    expect((await renta_del_anio(2025, { ...juridica, tablas: tope })).tabla).toBe("pyme");
    const grande = await renta_del_anio(2025, { ...juridica, tablas: { ...tope, pymeTope_c: 1_099_999_999 } });
    expect([grande.tabla, grande.impuesto_c, grande.aPagar_c]).toEqual(["juridica", 300_000_000, 299_000_000]);
  });

  it("keeps the base and withholdings without a taxpayer kind, and caps the credits at the tax", async () => {
    const sin = await renta_del_anio(2025, { ...persona, contribuyente: null });
    expect([sin.sinContribuyente, sin.tabla, sin.base_c, sin.retenciones_c, sin.impuesto_c, sin.aPagar_c])
      .toEqual([true, null, 1_000_000_000, 1_000_000, 0, 0]);
    const poca = await renta_del_anio(2026, persona);
    expect([poca.base_c, poca.impuesto_c, poca.creditos_c, poca.vence]).toEqual([777, 0, 0, "2027-03-15"]);
  });

  it("counts a withholding whose period ends in the following year for both years", async () => {
    await guardar_registro_fiscal("renta", "pago_parcial", "2026-01-01", "2026-03-31", 250_000, "CRC", "PP-1", null, null);
    expect((await renta_del_anio(2025, persona)).retenciones_c).toBe(1_250_000);
    expect((await renta_del_anio(2026, persona)).retenciones_c).toBe(250_000);
    // 2024 counts what ends up to the end of 2025: the withholding of 2025 too.
    expect((await renta_del_anio(2024, persona)).retenciones_c).toBe(1_000_000);
  });

  it("computes with the default's member when a stored member is missing or malformed", async () => {
    const dañadas = { periodo: "2026", fisica: [{ hasta_c: "x", tasa: 5 }] } as unknown as typeof tablas_renta_por_defecto;
    expect((await renta_del_anio(2025, { ...persona, tablas: dañadas })).impuesto_c).toBe(45_915_000);
  });
});

describe.skipIf(!listo)("fiscal records through the bridge", () => {
  usar_libros_prueba();

  it("keeps valid records, lists them by period end, newest first, and deletes one", async () => {
    await guardar_registro_fiscal("iva", "declaracion", "2026-01-01", "2026-01-31", 0, "CRC", "D-1", null, null);
    await guardar_registro_fiscal("renta", "retencion", "2026-02-01", "2026-02-28", 12_345, "CRC", null, null, null);
    const lista = await leer_registros_fiscales();
    expect(lista.map((r) => [r.impuesto, r.tipo, r.hasta, r.monto_c, r.numero])).toEqual([
      ["renta", "retencion", "2026-02-28", 12_345, null],
      ["iva", "declaracion", "2026-01-31", 0, "D-1"],
    ]);
    await borrar_registro_fiscal(lista[0]!.id);
    expect((await leer_registros_fiscales()).map((r) => r.numero)).toEqual(["D-1"]);
  });

  it.each([
    ["a period that ends before it starts", "2026-02-01", "2026-01-31", 100, "datos_invalidos"],
    ["a negative amount", "2026-02-01", "2026-02-28", -1, "datos_invalidos"],
    ["an amount with a fraction of a cent", "2026-02-01", "2026-02-28", 1.5, "datos_invalidos"],
    ["a date that does not exist", "2026-02-01", "2026-02-30", 100, "fecha_invalida"],
  ])("refuses %s with %s and writes nothing", async (_caso, desde, hasta, monto_c, codigo) => {
    const antes = await leer_filas("SELECT * FROM cuenzo_registros_fiscales ORDER BY id");
    expect(await codigo_de(guardar_registro_fiscal("iva", "pago", desde, hasta, monto_c, "CRC", null, null, null))).toBe(codigo);
    expect(await leer_filas("SELECT * FROM cuenzo_registros_fiscales ORDER BY id")).toEqual(antes);
    expect(await leer_fila("SELECT 1 AS uno")).toEqual({ uno: 1 });
  });
});

describe.skipIf(!listo)("a month made through the sales and expense operations", () => {
  usar_libros_prueba();

  it("gives the worked IVA and the statements computed by hand, the voided invoice counted and cancelled", async () => {
    const { sembrar_mes } = await import("./prueba_reportes");
    const { estado_resultados, balance_comprobacion } = await import("./estados");
    await sembrar_mes("2026-03");
    const iva = await iva_del_mes("2026-03-15", { diaVenceIva: 15 });
    expect([iva.debito_c, iva.credito_c, iva.ventasGravadas_c, iva.aPagar_c, iva.documentos]).toEqual([
      2_340_000, 260_000, 18_000_000, 2_080_000, 2,
    ]);
    const r = await estado_resultados("CRC", "2026-03-01", "2026-03-31");
    expect([r.totalIngresos_c, r.totalGastos_c, r.resultado_c]).toEqual([18_000_000, 2_000_000, 16_000_000]);
    expect(r.gastos).toEqual([{ codigo: "5.2.03", nombre: "Alquileres", monto_c: 2_000_000 }]);
    const b = await balance_comprobacion("CRC", "2026-03-01", "2026-03-31");
    expect(b.cuadra).toBe(true);
    // The voided invoice's receivable is both charged and reversed: 203,400.00 + 101,700.00 in, 101,700.00 out.
    expect(b.filas.find((f) => f.codigo === "1.1.03")).toMatchObject({ debe_c: 30_510_000, haber_c: 10_170_000, saldo_c: 20_340_000 });
  });
});
