// The statements against a real database through the headless bridge, on books posted through the
// journal engine. The books audit runs after every case.
import { beforeAll, describe, expect, it } from "vitest";

import { libros_disponibles } from "../ledger/prueba_libros";
import { usar_libros_prueba } from "../audit/libros_auditados";
import {
  balance_comprobacion,
  balance_general,
  calcular_rentabilidad,
  estado_resultados,
  flujo_efectivo,
  monedas_con_asientos,
  saldos_por_cuenta,
  SQL_RENTABILIDAD,
  SQL_SALDOS,
} from "./estados";
import { saldo_natural } from "../ledger/saldo_natural";
import { leer_filas } from "../ledger/datos";
import { asentar, insertar_cliente, insertar_documento, insertar_gasto, insertar_proyecto, revertir } from "./prueba_reportes";

const listo = await libros_disponibles();

describe("saldo_natural", () => {
  it.each([
    ["activo", 500, 200, 300],
    ["gasto", 500, 200, 300],
    ["pasivo", 500, 200, -300],
    ["patrimonio", 0, 200, 200],
    ["ingreso", 100, 0, -100],
    ["ingreso", 100, 100, 0],
  ] as const)("%s with debit %i and credit %i gives %i", (tipo, debe_c, haber_c, esperado) => {
    expect(saldo_natural({ tipo, debe_c, haber_c })).toBe(esperado);
  });
});

describe.skipIf(!listo)("the statements of a small book", () => {
  // The fixtures post entries of documents by account code, without the documents themselves.
  usar_libros_prueba({ omitir: ["ventas", "gastos", "reportes"] });
  beforeAll(async () => {
    await asentar("2026-01-05", "manual", [["1.1.02", 500_000, 0], ["3.1", 0, 500_000]]);
    await asentar("2026-02-10", "factura", [["1.1.03", 113_000, 0], ["4.1.02", 0, 100_000], ["2.1.03", 0, 13_000]]);
    await asentar("2026-02-20", "cobro", [["1.1.02", 113_000, 0], ["1.1.03", 0, 113_000]]);
    await asentar("2026-02-25", "gasto", [["5.2.03", 40_000, 0], ["1.1.02", 0, 40_000]]);
    // Neither a draft nor another currency counts anywhere.
    await asentar("2026-02-11", "manual", [["1.1.02", 7_000, 0], ["4.2.03", 0, 7_000]], { mayorizar: false });
    await asentar("2026-02-12", "manual", [["1.1.02", 9_000, 0], ["4.2.03", 0, 9_000]], { moneda: "USD" });
  });

  it("gives the income statement of the year", async () => {
    expect(await estado_resultados("CRC", "2026-01-01", "2026-12-31")).toEqual({
      ingresos: [{ codigo: "4.1.02", nombre: "Prestación de servicios", monto_c: 100_000 }],
      gastos: [{ codigo: "5.2.03", nombre: "Alquileres", monto_c: 40_000 }],
      totalIngresos_c: 100_000,
      totalGastos_c: 40_000,
      resultado_c: 60_000,
    });
  });

  it("drops accounts that net to zero from the balance sheet and shows the accumulated result", async () => {
    expect(await balance_general("CRC", "2026-12-31")).toEqual({
      activos: [{ codigo: "1.1.02", nombre: "Bancos", monto_c: 573_000 }],
      pasivos: [{ codigo: "2.1.03", nombre: "IVA repercutido (débito fiscal)", monto_c: 13_000 }],
      patrimonio: [{ codigo: "3.1", nombre: "Capital social", monto_c: 500_000 }],
      totalActivos_c: 573_000,
      totalPasivos_c: 13_000,
      totalPatrimonio_c: 500_000,
      resultadoAcumulado_c: 60_000,
      diferencia_c: 0,
    });
  });

  it("lists every account with lines in the trial balance, zero balances included", async () => {
    const b = await balance_comprobacion("CRC", "2026-01-01", "2026-12-31");
    expect(b.filas.map((f) => [f.codigo, f.debe_c, f.haber_c, f.saldo_c])).toEqual([
      ["1.1.02", 613_000, 40_000, 573_000],
      ["1.1.03", 113_000, 113_000, 0],
      ["2.1.03", 0, 13_000, -13_000],
      ["3.1", 0, 500_000, -500_000],
      ["4.1.02", 0, 100_000, -100_000],
      ["5.2.03", 40_000, 0, 40_000],
    ]);
    expect([b.debe_c, b.haber_c, b.cuadra]).toEqual([766_000, 766_000, true]);
  });

  it.each([
    // desde, hasta, the accounts with lines: both bounds are inclusive, a start after the end matches nothing.
    ["2026-02-10", "2026-02-10", ["1.1.03", "2.1.03", "4.1.02"]],
    ["2026-02-21", "2026-02-25", ["1.1.02", "5.2.03"]],
    [null, "2026-01-05", ["1.1.02", "3.1"]],
    ["2026-03-01", "2026-02-01", []],
    ["2020-01-01", "2026-02-10", ["1.1.02", "1.1.03", "2.1.03", "3.1", "4.1.02"]],
  ] as const)("sums the lines of posted entries from %s to %s", async (desde, hasta, codigos) => {
    expect((await saldos_por_cuenta("CRC", desde, hasta)).map((s) => s.codigo)).toEqual(codigos);
  });

  // The definition the sums keep: the lines of posted (or reversed) entries, each entry's currency and
  // date read from the entry itself.
  const SEGUN_ASIENTOS =
    "SELECT l.cuenta_id AS id, sum(l.debe_c) AS debe_c, sum(l.haber_c) AS haber_c FROM cuenzo_asiento_lineas l " +
    "JOIN cuenzo_asientos a ON a.id = l.asiento_id WHERE a.estado IN ('mayorizado', 'revertido') " +
    "AND a.moneda = ? AND a.fecha >= ? AND a.fecha <= ? GROUP BY l.cuenta_id ORDER BY l.cuenta_id";

  it("gives the sums of the posted lines by their entries' currency and date, for any period", async () => {
    const periodos = [["2026-02-01", "2026-02-28"], [null, "2026-12-31"], ["2026-02-11", "2026-02-12"], ["2026-02-21", "2026-02-20"]] as const;
    for (const moneda of ["CRC", "USD", "EUR"]) {
      for (const [desde, hasta] of periodos) {
        const sumas = (await saldos_por_cuenta(moneda, desde, hasta))
          .map((s) => ({ id: s.id, debe_c: s.debe_c, haber_c: s.haber_c }))
          .sort((a, b) => (a.id < b.id ? -1 : 1));
        expect(sumas, `${moneda} ${desde} ${hasta}`).toEqual(await leer_filas(SEGUN_ASIENTOS, [moneda, desde ?? "", hasta]));
      }
    }
    expect(await saldos_por_cuenta("CRC", null, "2026-12-31")).toHaveLength(6);
  });

  it("reads the sums from the index by account alone: no sort for the grouping, no look-up or test of a line's entry", async () => {
    const plan = (await leer_filas<{ detail: string }>(`EXPLAIN QUERY PLAN ${SQL_SALDOS}`, ["CRC", "", "2026-12-31"]))
      .map((f) => f.detail);
    const borradores = plan.indexOf("MATERIALIZE d");
    expect(borradores).toBeGreaterThan(0);
    // The history: each account's range of lines, grouped as it comes, no entry read.
    expect(plan.slice(0, borradores)).toEqual([
      "CO-ROUTINE t",
      "SCAN c USING INDEX sqlite_autoindex_cuenzo_cuentas_contables_1",
      "SEARCH l USING COVERING INDEX cuenzo_asiento_lineas_cuenta (cuenta_id=? AND asiento_moneda=? AND asiento_fecha>? AND asiento_fecha<?)",
    ]);
    // The entries are read once, the drafts alone, from their own index.
    expect(plan.filter((d) => d.includes("cuenzo_asientos"))).toEqual(["SCAN b USING COVERING INDEX cuenzo_asientos_borradores"]);
  });

  it("gives the cash flow of February with the opening balance of January", async () => {
    expect(await flujo_efectivo("CRC", "2026-02-01", "2026-02-28")).toEqual({
      apertura_c: 500_000,
      entradas_c: 113_000,
      salidas_c: 40_000,
      traslados_c: 0,
      cierre_c: 573_000,
      porOrigen: [
        { origen: "cobro", entradas_c: 113_000, salidas_c: 0 },
        { origen: "gasto", entradas_c: 0, salidas_c: 40_000 },
      ],
    });
  });

  it("counts a posted entry and its void, which cancel in every statement", async () => {
    const antes = {
      resultados: await estado_resultados("CRC", "2026-01-01", "2026-12-31"),
      balance: await balance_general("CRC", "2026-12-31"),
    };
    const cobro = await asentar("2026-03-03", "cobro", [["1.1.02", 25_000, 0], ["4.2.03", 0, 25_000]]);
    await revertir(cobro, "2026-03-04", "cobro_anulado");
    const factura = await asentar("2026-03-05", "factura", [["1.1.03", 50_000, 0], ["4.1.02", 0, 50_000]]);
    await revertir(factura, "2026-03-06", "factura_anulada");

    expect(await estado_resultados("CRC", "2026-01-01", "2026-12-31")).toEqual(antes.resultados);
    expect(await balance_general("CRC", "2026-12-31")).toEqual(antes.balance);
    const marzo = await balance_comprobacion("CRC", "2026-03-01", "2026-03-31");
    expect(marzo.filas.map((f) => [f.codigo, f.debe_c, f.haber_c, f.saldo_c])).toEqual([
      ["1.1.02", 25_000, 25_000, 0],
      ["1.1.03", 50_000, 50_000, 0],
      ["4.1.02", 50_000, 50_000, 0],
      ["4.2.03", 25_000, 25_000, 0],
    ]);
    expect(marzo.cuadra).toBe(true);
    // The voided receipt is both inflow and outflow of its own group.
    expect(await flujo_efectivo("CRC", "2026-03-01", "2026-03-31")).toEqual({
      apertura_c: 573_000,
      entradas_c: 25_000,
      salidas_c: 25_000,
      traslados_c: 0,
      cierre_c: 573_000,
      porOrigen: [{ origen: "cobro", entradas_c: 25_000, salidas_c: 25_000 }],
    });
  });

  it("takes an opening balance inside the period as opening, and a card payment through its transfer net", async () => {
    await asentar("2026-02-15", "saldo_inicial", [["1.1.02", 10_000, 0], ["3.1", 0, 10_000]]);
    // A purchase on the card is no cash; paying the card from the bank is a transfer to a non-cash account.
    await asentar("2026-02-16", "gasto", [["5.2.08", 3_000, 0], ["2.1.08", 0, 3_000]]);
    await asentar("2026-02-17", "traslado", [["2.1.08", 3_000, 0], ["1.1.02", 0, 3_000]]);
    const f = await flujo_efectivo("CRC", "2026-02-01", "2026-02-28");
    expect([f.apertura_c, f.entradas_c, f.salidas_c, f.traslados_c, f.cierre_c]).toEqual([510_000, 113_000, 40_000, -3_000, 580_000]);
    // Every figure shown adds up: opening + in − out + transfers is the closing balance.
    expect(f.apertura_c + f.entradas_c - f.salidas_c + f.traslados_c).toBe(f.cierre_c);
    expect(f.porOrigen.map((g) => g.origen)).toEqual(["cobro", "gasto"]);
  });

  it("lists a currency whose only entries are drafts, and gives empty statements for it", async () => {
    await asentar("2026-02-13", "manual", [["1.1.02", 1_000, 0], ["3.1", 0, 1_000]], { moneda: "EUR", mayorizar: false });
    expect(await monedas_con_asientos()).toEqual(["CRC", "EUR", "USD"]);
    expect(await estado_resultados("EUR", "2026-01-01", "2026-12-31")).toEqual({
      ingresos: [], gastos: [], totalIngresos_c: 0, totalGastos_c: 0, resultado_c: 0,
    });
    const b = await balance_general("EUR", "2026-12-31");
    expect([b.activos, b.pasivos, b.patrimonio, b.resultadoAcumulado_c, b.diferencia_c]).toEqual([[], [], [], 0, 0]);
    expect(await balance_comprobacion("EUR", "2026-01-01", "2026-12-31")).toEqual({ filas: [], debe_c: 0, haber_c: 0, cuadra: true });
    expect(await flujo_efectivo("EUR", "2026-01-01", "2026-12-31")).toEqual({
      apertura_c: 0, entradas_c: 0, salidas_c: 0, traslados_c: 0, cierre_c: 0, porOrigen: [],
    });
  });
});

describe.skipIf(!listo)("the profitability", () => {
  // The fixtures write invoice and expense rows as these reads need them, without their lines and entries.
  usar_libros_prueba({ omitir: ["ventas", "gastos", "reportes"] });
  let ana = "";
  let beto = "";
  let obra = "";
  beforeAll(async () => {
    ana = await insertar_cliente("Ana");
    beto = await insertar_cliente("Beto (archivado)", true);
    obra = await insertar_proyecto("Obra");
    await insertar_documento({ cliente_id: ana, proyecto_id: obra, fecha: "2026-03-02", subtotal_c: 10_000_000, impuesto_c: 1_300_000 });
    await insertar_documento({ tipo: "nota_credito", cliente_id: ana, fecha: "2026-03-05", subtotal_c: 2_000_000 });
    await insertar_gasto({ cliente_id: ana, fecha: "2026-03-06", subtotal_c: 3_000_000 });
    await insertar_gasto({ fecha: "2026-03-07", subtotal_c: 400_000 });
    // Two equal invoices are two invoices.
    await insertar_documento({ cliente_id: beto, fecha: "2026-03-08", subtotal_c: 500_000 });
    await insertar_documento({ cliente_id: beto, fecha: "2026-03-09", subtotal_c: 500_000 });
    await insertar_documento({ cliente_id: beto, fecha: "2026-03-09", subtotal_c: 700_000, moneda: "USD" });
    // Outside the figures: a draft, a voided invoice, a quote, a voided expense, another period.
    await insertar_documento({ cliente_id: ana, fecha: "2026-03-10", subtotal_c: 1, estado: "borrador" });
    await insertar_documento({ cliente_id: ana, fecha: "2026-03-10", subtotal_c: 2, estado: "anulada" });
    await insertar_documento({ tipo: "cotizacion", cliente_id: ana, fecha: "2026-03-10", subtotal_c: 4, estado: "enviada" });
    await insertar_gasto({ cliente_id: ana, fecha: "2026-03-10", subtotal_c: 8, estado: "anulado" });
    await insertar_documento({ cliente_id: ana, fecha: "2026-04-01", subtotal_c: 16 });
  });

  it("gives one row per client and currency, with what is assigned to none in its own row", async () => {
    expect(await calcular_rentabilidad("cliente", "2026-03-01", "2026-03-31")).toEqual([
      { clave: ana, moneda: "CRC", ingresos_c: 8_000_000, gastos_c: 3_000_000, nombre: "Ana", resultado_c: 5_000_000 },
      { clave: beto, moneda: "CRC", ingresos_c: 1_000_000, gastos_c: 0, nombre: "Beto (archivado)", resultado_c: 1_000_000 },
      { clave: null, moneda: "CRC", ingresos_c: 0, gastos_c: 400_000, nombre: null, resultado_c: -400_000 },
      { clave: beto, moneda: "USD", ingresos_c: 700_000, gastos_c: 0, nombre: "Beto (archivado)", resultado_c: 700_000 },
    ]);
  });

  it("reads the period's acts from the indexes by date alone and names each group by its own key", async () => {
    for (const sql of [SQL_RENTABILIDAD.cliente, SQL_RENTABILIDAD.proyecto]) {
      const plan = (await leer_filas<{ detail: string }>(`EXPLAIN QUERY PLAN ${sql}`, ["2026-03-01", "2026-03-31"])).map((d) => d.detail);
      expect(plan).toContain("SEARCH d USING COVERING INDEX cuenzo_documentos_fiscales (fecha>? AND fecha<?)");
      expect(plan).toContain("SEARCH g USING COVERING INDEX cuenzo_gastos_fecha (fecha>? AND fecha<?)");
      expect(plan.filter((d) => d.startsWith("SCAN") && !d.includes("subquery") && d !== "SCAN s")).toEqual([]);
      expect(plan.some((d) => /^SEARCH n USING INDEX sqlite_autoindex_cuenzo_(clientes|proyectos)_1 \(id=\?\)/.test(d))).toBe(true);
    }
  });

  it("groups by project on the same documents", async () => {
    expect(await calcular_rentabilidad("proyecto", "2026-03-01", "2026-03-31")).toEqual([
      { clave: obra, moneda: "CRC", ingresos_c: 10_000_000, gastos_c: 0, nombre: "Obra", resultado_c: 10_000_000 },
      { clave: null, moneda: "CRC", ingresos_c: -1_000_000, gastos_c: 3_400_000, nombre: null, resultado_c: -4_400_000 },
      { clave: null, moneda: "USD", ingresos_c: 700_000, gastos_c: 0, nombre: null, resultado_c: 700_000 },
    ]);
  });
});
