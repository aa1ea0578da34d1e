// The tax figures of books made through the program's own operations: a void counts in the month (and
// year) of the void, not of the document; taxed and exempt sales come from the invoice's lines; the
// income-tax estimate shows the movements it leaves out; a second balance in favour for a month is
// refused. The whole books audit, the IVA report held against the ledger included, runs after each.
import { describe, expect, it } from "vitest";

import { crear_cuenta_banco } from "../accounts/cuentas_banco";
import { anular_movimiento, registrar_movimiento } from "../accounts/movimientos";
import { anular_gasto, registrar_gasto } from "../expenses/gastos";
import { leer_filas } from "../ledger/datos";
import { libros_disponibles } from "../ledger/prueba_libros";
import { usar_libros_prueba } from "../audit/libros_auditados";
import { tablas_renta_por_defecto } from "../shell/ajustes";
import { guardar_cliente } from "../sales/clientes";
import { crear_proyecto } from "../sales/proyectos";
import { anular_factura, anular_nota_credito, emitir_factura, emitir_nota_credito, guardar_documento } from "../sales/documentos";
import { falla_de, renglon } from "../sales/prueba_ventas";
import { calcular_rentabilidad, estado_resultados } from "./estados";
import { cifras_iva_meses, iva_del_mes } from "./iva";
import { guardar_registro_fiscal } from "./registros_fiscales";
import { renta_del_anio } from "./renta";
import { guardar_tipo_cambio, leer_tipos_cambio } from "./tipos_cambio";

const listo = await libros_disponibles();
const persona = { contribuyente: "fisica" as const, hijos: 0, conyuge: false, tablas: tablas_renta_por_defecto };

/** An issued invoice of one line; gives its id. */
async function factura(cliente_id: string, fecha: string, moneda: string, lineas: ReturnType<typeof renglon>[]) {
  const id = await guardar_documento({ tipo: "factura", cliente_id, fecha, moneda, lineas });
  await emitir_factura(id);
  return id;
}

/** What the ledger's IVA accounts carry in a month, in a currency: débito's net credit, crédito's net debit. */
async function iva_del_libro(moneda: string, mes: string) {
  const filas = await leer_filas<{ rol: string; neto_c: number }>(
    "SELECT c.rol, sum(CASE WHEN c.rol = 'iva_debito' THEN l.haber_c - l.debe_c ELSE l.debe_c - l.haber_c END) AS neto_c " +
      "FROM cuenzo_asientos a JOIN cuenzo_asiento_lineas l ON l.asiento_id = a.id JOIN cuenzo_cuentas_contables c ON c.id = l.cuenta_id " +
      "WHERE c.rol IN ('iva_debito', 'iva_credito') AND a.moneda = ? AND substr(a.fecha, 1, 7) = ? GROUP BY c.rol",
    [moneda, mes],
  );
  const de = (rol: string) => filas.find((f) => f.rol === rol)?.neto_c ?? 0;
  return { debito_c: de("iva_debito"), credito_c: de("iva_credito") };
}

describe.skipIf(!listo)("the tax figures, each act in the month it happened", () => {
  usar_libros_prueba();
  const ajustes = { diaVenceIva: 15 };

  it.each([
    // 800,000.00 at 13 % and a creditable expense of 400,000.00 at 13 %: 104,000.00 less 52,000.00.
    ["colones", "2024", "CRC", 1, 80_000_000, 10_400_000, 0],
    // The same in dollars at 500 in January; the rate moves to 520 before the void, which still nets to 0.
    ["dollars", "2023", "USD", 500, 160_000, 20_800, 10_400_000],
  ])("keeps January as filed when its invoice and expense in %s are voided in March", async (_caso, a, moneda, tasa, precio_c, impuesto_c, debito_crc) => {
    if (moneda !== "CRC") {
      await guardar_tipo_cambio(moneda, "CRC", tasa, `${a}-01-01`);
      await guardar_tipo_cambio(moneda, "CRC", 520, `${a}-03-01`);
    }
    const cliente = await guardar_cliente({ nombre: `Cliente ${moneda}` });
    const fac = await factura(cliente, `${a}-01-20`, moneda, [renglon(null, precio_c)]);
    const gasto = await registrar_gasto({ descripcion: "Equipo", categoria_id: "cat-alquiler", fecha: `${a}-01-22`, moneda,
      subtotal_c: precio_c / 2, tasa: 13 });
    const enero_antes = (await cifras_iva_meses(`${a}-01-15`, `${a}-01-15`, await leer_tipos_cambio()))[0]!;
    const debito = moneda === "CRC" ? impuesto_c : debito_crc;
    expect([enero_antes.debito_c, enero_antes.credito_c, enero_antes.documentos]).toEqual([debito, debito / 2, 2]);

    await anular_factura(fac, "Se facturó por error", `${a}-03-10`);
    await anular_gasto(gasto, "Compra devuelta", `${a}-03-10`);
    const tasas = await leer_tipos_cambio();
    const enero = (await cifras_iva_meses(`${a}-01-15`, `${a}-01-15`, tasas))[0]!;
    const febrero = (await cifras_iva_meses(`${a}-02-15`, `${a}-02-15`, tasas))[0]!;
    const marzo = (await cifras_iva_meses(`${a}-03-15`, `${a}-03-15`, tasas))[0]!;
    expect(enero).toEqual(enero_antes);
    expect([febrero.debito_c, febrero.credito_c, febrero.documentos]).toEqual([0, 0, 0]);
    expect(marzo).toMatchObject({ debito_c: -debito, credito_c: -debito / 2, ventasGravadas_c: -enero.ventasGravadas_c, documentos: 2 });
    expect(enero.debito_c + marzo.debito_c).toBe(0);
    expect(enero.credito_c + marzo.credito_c).toBe(0);
    // The ledger's IVA accounts carry the same, month by month, in the document's currency.
    expect(await iva_del_libro(moneda, `${a}-01`)).toEqual({ debito_c: impuesto_c, credito_c: impuesto_c / 2 });
    expect(await iva_del_libro(moneda, `${a}-03`)).toEqual({ debito_c: -impuesto_c, credito_c: -impuesto_c / 2 });
    // March carries no payable: its negative net is a balance in favour for April.
    const iva_marzo = await iva_del_mes(`${a}-03-15`, ajustes);
    expect([iva_marzo.aPagar_c, iva_marzo.aFavor_c]).toEqual([0, debito / 2]);
  });

  it("drops a document voided in its own month from the figures and the count", async () => {
    const cliente = await guardar_cliente({ nombre: "Mismo mes" });
    const fac = await factura(cliente, "2026-05-03", "CRC", [renglon(null, 100_000)]);
    await anular_factura(fac, "Duplicada", "2026-05-20");
    const mayo = (await cifras_iva_meses("2026-05-01", "2026-05-01", []))[0]!;
    expect([mayo.debito_c, mayo.ventasGravadas_c, mayo.documentos]).toEqual([0, 0, 0]);
  });

  it("counts a credit note voided later in the month of its void, and the year's income tax likewise", async () => {
    const cliente = await guardar_cliente({ nombre: "Nota tardía" });
    const fac = await factura(cliente, "2025-12-02", "CRC", [renglon(null, 1_000_000)]);
    const nota = await guardar_documento({ tipo: "nota_credito", cliente_id: cliente, fecha: "2025-12-05", moneda: "CRC",
      referencia_id: fac, lineas: [renglon(null, 100_000)] });
    await emitir_nota_credito(nota);
    await anular_nota_credito(nota, "Mal emitida", "2026-01-08");
    const tasas = await leer_tipos_cambio();
    expect((await cifras_iva_meses("2025-12-01", "2025-12-01", tasas))[0]!.notas_c).toBe(13_000);
    expect((await cifras_iva_meses("2026-01-01", "2026-01-01", tasas))[0]!.notas_c).toBe(-13_000);
    expect((await renta_del_anio(2025, persona)).devoluciones_c).toBe(100_000);
    expect((await renta_del_anio(2026, persona)).devoluciones_c).toBe(-100_000);
  });

  it("counts an income-tax void in the later year it happened", async () => {
    const cliente = await guardar_cliente({ nombre: "Año siguiente" });
    const fac = await factura(cliente, "2021-11-10", "CRC", [renglon(null, 500_000, { tasa: 0, impuesto_id: "imp-0" })]);
    const gasto = await registrar_gasto({ descripcion: "Insumos", categoria_id: "cat-suministros", fecha: "2021-11-12", moneda: "CRC",
      subtotal_c: 200_000, tasa: 13 });
    await anular_factura(fac, "Se anuló en enero", "2022-01-05");
    await anular_gasto(gasto, "Se anuló en enero", "2022-01-05");
    const a2021 = await renta_del_anio(2021, persona);
    const a2022 = await renta_del_anio(2022, persona);
    expect([a2021.ingresos_c, a2021.deducibles_c]).toEqual([500_000, 200_000]);
    expect([a2022.ingresos_c, a2022.deducibles_c, a2022.base_c]).toEqual([-500_000, -200_000, 0]);
  });

  it("counts in the profitability a document and an expense voided later in their own month and their voids in the void's, as the income statement does", async () => {
    const cliente = await guardar_cliente({ nombre: "Rentable" });
    const proyecto = await crear_proyecto("Obra rentable", cliente);
    const fac = await guardar_documento({ tipo: "factura", cliente_id: cliente, proyecto_id: proyecto, fecha: "2028-01-20",
      moneda: "CRC", lineas: [renglon(null, 1_000_000)] });
    await emitir_factura(fac);
    const gasto = await registrar_gasto({ descripcion: "Materiales", categoria_id: "cat-suministros", fecha: "2028-01-22",
      moneda: "CRC", subtotal_c: 400_000, tasa: 13, cliente_id: cliente, proyecto_id: proyecto });
    // Voided in its own month: it counts nowhere.
    const misma = await factura(cliente, "2028-01-05", "CRC", [renglon(null, 70_000)]);
    await anular_factura(misma, "Duplicada", "2028-01-25");
    await anular_factura(fac, "Se facturó por error", "2028-03-10");
    await anular_gasto(gasto, "Compra devuelta", "2028-03-10");
    const fila = (ingresos_c: number, gastos_c: number, clave: string, nombre: string) =>
      [{ clave, moneda: "CRC", ingresos_c, gastos_c, nombre, resultado_c: ingresos_c - gastos_c }];
    const casos = [
      ["2028-01-01", "2028-01-31", 1_000_000, 400_000],
      ["2028-02-01", "2028-02-29", null, null],
      ["2028-03-01", "2028-03-31", -1_000_000, -400_000],
      ["2028-01-01", "2028-03-31", 0, 0],
    ] as const;
    for (const [desde, hasta, ingresos_c, gastos_c] of casos) {
      const [por_cliente, por_proyecto] = await Promise.all([
        calcular_rentabilidad("cliente", desde, hasta),
        calcular_rentabilidad("proyecto", desde, hasta),
      ]);
      expect(por_cliente, desde).toEqual(ingresos_c === null ? [] : fila(ingresos_c, gastos_c, cliente, "Rentable"));
      expect(por_proyecto, desde).toEqual(ingresos_c === null ? [] : fila(ingresos_c, gastos_c, proyecto, "Obra rentable"));
      // Month by month it adds up with the income statement of the same books.
      const estado = await estado_resultados("CRC", desde, hasta);
      expect([estado.totalIngresos_c, estado.totalGastos_c], desde).toEqual([ingresos_c ?? 0, gastos_c ?? 0]);
    }
  });

  it("puts a mixed invoice's lines under taxed and exempt sales by their own rates", async () => {
    const cliente = await guardar_cliente({ nombre: "Mixta" });
    await factura(cliente, "2026-06-10", "CRC", [
      renglon(null, 10_000_000),
      renglon(null, 90_000_000, { tasa: 0, impuesto_id: "imp-0" }),
      renglon(null, 5_000_000, { tasa: 4, impuesto_id: "imp-4" }),
    ]);
    // A line's discount comes off its subtotal before it is counted.
    await factura(cliente, "2026-06-11", "CRC", [renglon(null, 1_000_000, { tasa: 0, impuesto_id: "imp-0", descuento_pct: 10 })]);
    const junio = (await cifras_iva_meses("2026-06-01", "2026-06-01", []))[0]!;
    expect([junio.ventasGravadas_c, junio.ventasExentas_c, junio.debito_c]).toEqual([15_000_000, 90_900_000, 1_500_000]);
  });

  it("shows beside the income-tax estimate the income and costs recorded as movements, voids included, without counting them", async () => {
    const banco = await crear_cuenta_banco({ nombre: "Banco", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2020-01-01" });
    await registrar_movimiento({ cuenta_banco_id: banco, tipo: "ingreso", monto_c: 78_944_000, fecha: "2020-02-01", categoria_id: "cat-ventas" });
    await registrar_movimiento({ cuenta_banco_id: banco, tipo: "egreso", monto_c: 63_344_000, fecha: "2020-02-02", categoria_id: "cat-alquiler" });
    const anulado = await registrar_movimiento({ cuenta_banco_id: banco, tipo: "ingreso", monto_c: 1_000, fecha: "2020-02-03",
      categoria_id: "cat-ventas" });
    await anular_movimiento(anulado, "2020-02-04");
    const r = await renta_del_anio(2020, persona);
    expect([r.ingresosMovimientos_c, r.gastosMovimientos_c]).toEqual([78_944_000, 63_344_000]);
    expect([r.ingresos_c, r.deducibles_c, r.base_c]).toEqual([0, 0, 0]);
    expect((await renta_del_anio(2019, { ...persona, contribuyente: null })).ingresosMovimientos_c).toBe(0);
  });

  it("refuses a second IVA balance in favour for a month and keeps the other kinds and months", async () => {
    await guardar_registro_fiscal("iva", "saldo_favor", "2026-02-01", "2026-02-28", 50_000, "CRC", null, null, null);
    const antes = await leer_filas("SELECT * FROM cuenzo_registros_fiscales ORDER BY id");
    expect(await falla_de(guardar_registro_fiscal("iva", "saldo_favor", "2026-02-10", "2026-02-15", 49_990_000, "CRC", null, null, null)))
      .toBe("saldo_favor_repetido");
    expect(await leer_filas("SELECT * FROM cuenzo_registros_fiscales ORDER BY id")).toEqual(antes);
    // Another month, another tax, or several withholdings of one period are still kept.
    await guardar_registro_fiscal("iva", "saldo_favor", "2026-03-01", "2026-03-31", 1, "CRC", null, null, null);
    await guardar_registro_fiscal("renta", "saldo_favor", "2026-02-01", "2026-02-28", 1, "CRC", null, null, null);
    await guardar_registro_fiscal("renta", "retencion", "2026-02-01", "2026-02-28", 1, "CRC", null, null, null);
    await guardar_registro_fiscal("renta", "retencion", "2026-02-01", "2026-02-28", 1, "CRC", null, null, null);
    await guardar_registro_fiscal("iva", "pago", "2026-02-01", "2026-02-28", 1, "CRC", null, null, null);
    expect((await iva_del_mes("2026-03-10", ajustes)).saldoAnterior_c).toBe(50_000);
  });
});
