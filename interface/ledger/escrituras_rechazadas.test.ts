// What the writers refuse rather than change, through the real bridge: currencies that are not the
// program's, values that are not numbers, accounts that cannot take a line, rows named that do not
// exist (each with the code naming its field, never the store's bare refusal of the reference); and
// what they keep (the clamps, the fields a change leaves out, each date's opening balance). Each refusal
// writes nothing.
import { beforeAll, describe, expect, it } from "vitest";

import { crear_cuenta_banco } from "../accounts/cuentas_banco";
import { editar_gasto, registrar_gasto } from "../expenses/gastos";
import { guardar_presupuesto } from "../planning/presupuestos";
import { importar_lineas } from "../reconciliation/lineas_banco";
import { guardar_registro_fiscal } from "../reports/registros_fiscales";
import { guardar_tipo_cambio } from "../reports/tipos_cambio";
import { guardar_cliente } from "../sales/clientes";
import { crear_proyecto } from "../sales/proyectos";
import { cambiar_estado_cotizacion, convertir_cotizacion, guardar_documento, type DatosDocumento } from "../sales/documentos";
import type { LineaDocumento } from "../sales/lineas";
import { guardar_producto } from "../sales/productos";
import { fixtura_ventas, renglon } from "../sales/prueba_ventas";
import { guardar_ajuste } from "../shell/ajustes";
import { codigo_de_error, texto_codigo } from "../shell/errores";
import { leer_fila, leer_filas } from "./datos";
import { guardar_asiento_manual, guardar_saldos_iniciales, mayorizar_borrador, revertir_asiento } from "./libro";
import { crear_subcuenta } from "./plan_cuentas";
import { libros_disponibles } from "./prueba_libros";
import { usar_libros_prueba } from "../audit/libros_auditados";

const listo = await libros_disponibles();

const DIA = "2026-03-10";
const DOCUMENTOS = "cc-1.1.04";
const CAPITAL = "cc-3.1";

async function codigo_de(operacion: () => Promise<unknown>): Promise<string | null> {
  try {
    await operacion();
    return null;
  } catch (e) {
    return codigo_de_error(texto_codigo(e));
  }
}

/** How many rows each table a writer here fills holds: equal counts show that nothing was written. */
async function filas(): Promise<Record<string, number>> {
  const tablas = ["cuenzo_documentos", "cuenzo_gastos", "cuenzo_cuentas_banco", "cuenzo_asientos", "cuenzo_presupuestos",
    "cuenzo_productos", "cuenzo_clientes", "cuenzo_proyectos", "cuenzo_cuentas_contables", "cuenzo_lineas_banco",
    "cuenzo_tipos_cambio", "cuenzo_registros_fiscales"];
  const f = await leer_fila<Record<string, number>>(`SELECT ${tablas.map((t) => `(SELECT count(*) FROM ${t}) AS ${t}`).join(", ")}`);
  return f!;
}

describe.skipIf(!listo)("what the writers refuse", () => {
  usar_libros_prueba();
  let cliente = "";
  beforeAll(async () => {
    cliente = (await fixtura_ventas("Ana Mora")).cliente;
  });

  const linea = (extra: Partial<LineaDocumento> = {}) => renglon(null, 1_000, { tasa: 0, impuesto_id: "imp-0", ...extra });
  const documento = (extra: Partial<DatosDocumento> = {}) =>
    guardar_documento({ tipo: "factura", cliente_id: cliente, fecha: DIA, moneda: "CRC", lineas: [linea()], ...extra });
  const gasto = (extra: Record<string, unknown> = {}) =>
    registrar_gasto({ descripcion: "Luz", categoria_id: "cat-servicios", fecha: DIA, moneda: "CRC", subtotal_c: 1_000, tasa: 0, ...extra });
  const lineas_manual = (cuenta_id: string) => [
    { cuenta_id, debe_c: 100, haber_c: 0 },
    { cuenta_id: CAPITAL, debe_c: 0, haber_c: 100 },
  ];

  const ESCRITORES_DE_MONEDA: [string, (moneda: never) => Promise<unknown>, boolean][] = [
    ["a document", (moneda) => documento({ moneda }), false],
    ["an expense", (moneda) => gasto({ moneda }), false],
    ["a bank account", (moneda) => crear_cuenta_banco({ nombre: "Banco", tipo: "banco", moneda, saldo_inicial_c: 0, fecha_inicial: null }), false],
    ["a manual entry", (moneda) => guardar_asiento_manual({ fecha: DIA, descripcion: "Ajuste", moneda, lineas: lineas_manual(DOCUMENTOS) }), false],
    ["the opening balances", (moneda) => guardar_saldos_iniciales(DIA, moneda, [{ cuenta_id: DOCUMENTOS, monto_c: 100, tipo: "activo" }]), false],
    ["a budget", (moneda) => guardar_presupuesto({ nombre: "Luz", periodo: "mensual", desde: "2026-03-01", hasta: "2026-03-31", monto_c: 1_000, moneda, categoria_id: null }), false],
    ["a product", (moneda) => guardar_producto({ tipo: "servicio", nombre: "Asesoría", precio_c: 1_000, moneda }), false],
    // A customer may have no currency of its own.
    ["a customer", (moneda) => guardar_cliente({ nombre: "Beto", moneda }), true],
  ];

  it.each(ESCRITORES_DE_MONEDA)("%s refuses a currency that is not the program's, and takes one of the list", async (_nombre, escribir, sin_moneda) => {
    const antes = await filas();
    for (const mala of ["", "crc", "XXX", "CRCX", "C R", null, 840]) {
      if (sin_moneda && (mala === null || mala === "")) continue;
      expect(await codigo_de(() => escribir(mala as never)), JSON.stringify(mala)).toBe("moneda_invalida");
    }
    expect(await filas()).toEqual(antes);
    await escribir("USD" as never);
  });

  const RECHAZOS: [string, () => Promise<unknown>, string][] = [
    ["a line discount of NaN", () => documento({ lineas: [linea({ descuento_pct: Number.NaN })] }), "descuento_invalido"],
    ["a line discount of \"10\"", () => documento({ lineas: [linea({ descuento_pct: "10" as never })] }), "descuento_invalido"],
    ["a line rate of 101", () => documento({ lineas: [linea({ tasa: 101 })] }), "tasa_invalida"],
    ["a line rate of NaN", () => documento({ lineas: [linea({ tasa: Number.NaN })] }), "tasa_invalida"],
    ...[Number.NaN, 0, -100, "1250"].map((tipo_cambio): [string, () => Promise<unknown>, string] =>
      [`a document's exchange rate of ${String(tipo_cambio)}`, () => documento({ tipo_cambio: tipo_cambio as never }), "tipo_cambio_invalido"]),
    ...[Number.NaN, 0, -100, "1250"].map((tipo_cambio): [string, () => Promise<unknown>, string] =>
      [`an expense's exchange rate of ${String(tipo_cambio)}`, () => gasto({ tipo_cambio }), "tipo_cambio_invalido"]),
    ["days of credit of NaN", () => guardar_cliente({ nombre: "Beto", dias_credito: Number.NaN }), "dias_invalidos"],
    ...[Number.NaN, 12.5].map((alerta_minimo_c): [string, () => Promise<unknown>, string] =>
      [`an alert minimum of ${alerta_minimo_c}`, () => crear_cuenta_banco({ nombre: "Banco", tipo: "banco", moneda: "CRC",
        saldo_inicial_c: 0, fecha_inicial: null, alerta_minimo_c }), "monto_invalido"]),
    ["an opening balance of a liability sent as an asset",
      () => guardar_saldos_iniciales(DIA, "CRC", [{ cuenta_id: "cc-2.1.02", monto_c: 100, tipo: "activo" }]), "cuenta_sin_saldo_inicial"],
    ["an opening balance of an income account",
      () => guardar_saldos_iniciales(DIA, "CRC", [{ cuenta_id: "cc-4.2.03", monto_c: 100, tipo: "ingreso" as never }]), "cuenta_sin_saldo_inicial"],
    ["an opening balance of a heading",
      () => guardar_saldos_iniciales(DIA, "CRC", [{ cuenta_id: "cc-1.2", monto_c: 100, tipo: "activo" }]), "cuenta_no_imputable"],
    ["a manual entry on the heading \"1 Activos\"",
      () => guardar_asiento_manual({ fecha: DIA, descripcion: "Ajuste", moneda: "CRC", lineas: lineas_manual("cc-1") }), "cuenta_no_imputable"],
    ["a manual draft on a heading",
      () => guardar_asiento_manual({ fecha: DIA, descripcion: "Ajuste", moneda: "CRC", mayorizar: false, lineas: lineas_manual("cc-1.1") }), "cuenta_no_imputable"],
    // An amount given as text is not taken as cents.
    ...["1250", 12.5, Number.NaN, null].map((monto_c): [string, () => Promise<unknown>, string] =>
      [`an opening balance of ${JSON.stringify(monto_c)}`, () => guardar_saldos_iniciales(DIA, "CRC",
        [{ cuenta_id: DOCUMENTOS, monto_c: monto_c as never, tipo: "activo" }]), "saldo_inicial_invalido"]),
    ["a sub-account with a blank name", () => crear_subcuenta("cc-5.4.02", "   "), "nombre_requerido"],
    ["a sub-account with no name", () => crear_subcuenta("cc-5.4.02", null as never), "nombre_requerido"],
    ["a sub-account under a parent that does not exist", () => crear_subcuenta("cc-9.9", "Detalle"), "cuenta_padre_no_existe"],
    ["a budget on an income category",
      () => guardar_presupuesto({ nombre: "Ventas", periodo: "mensual", desde: "2026-03-01", hasta: "2026-03-31", monto_c: 1_000,
        moneda: "CRC", categoria_id: "cat-ventas" }), "categoria_requerida"],
    ["a budget on a category that does not exist",
      () => guardar_presupuesto({ nombre: "Luz", periodo: "mensual", desde: "2026-03-01", hasta: "2026-03-31", monto_c: 1_000,
        moneda: "CRC", categoria_id: "cat-no-existe" }), "categoria_requerida"],
    // Rows named that do not exist.
    ["a document for a customer that does not exist", () => documento({ cliente_id: "cli-no-existe" }), "cliente_no_existe"],
    ["a document on a project that does not exist", () => documento({ proyecto_id: "pro-no-existe" }), "proyecto_no_existe"],
    ["a line of a product that does not exist", () => documento({ lineas: [linea({ producto_id: "prod-no-existe" })] }), "producto_no_existe"],
    ["a line of a tax that does not exist", () => documento({ lineas: [linea({ impuesto_id: "imp-no-existe" })] }), "impuesto_no_existe"],
    ["a credit note naming a document that does not exist",
      () => documento({ tipo: "nota_credito", referencia_id: "doc-no-existe" }), "factura_no_valida"],
    ["an expense of a supplier that does not exist", () => gasto({ proveedor_id: "prov-no-existe" }), "proveedor_no_existe"],
    ["an expense on a project that does not exist", () => gasto({ proyecto_id: "pro-no-existe" }), "proyecto_no_existe"],
    ["an expense for a customer that does not exist", () => gasto({ cliente_id: "cli-no-existe" }), "cliente_no_existe"],
    ["an expense of a category that does not exist", () => gasto({ categoria_id: "cat-no-existe" }), "categoria_requerida"],
    ["a product of a tax that does not exist",
      () => guardar_producto({ tipo: "servicio", nombre: "Asesoría", precio_c: 1_000, moneda: "CRC", impuesto_id: "imp-no-existe" }),
      "impuesto_no_existe"],
    ["a project for a customer that does not exist", () => crear_proyecto("Remodelación", "cli-no-existe"), "cliente_no_existe"],
    ["statement lines of an account that does not exist",
      () => importar_lineas("banco-no-existe", "x.csv", [{ fila: 1, fecha: DIA, descripcion: "X", monto_c: 100, referencia: null } as never]),
      "cuenta_requerida"],
    // Exchange rates and fiscal records in a currency that is not three letters.
    ...[null, "", "US", "U$D", 840].map((moneda): [string, () => Promise<unknown>, string] =>
      [`an exchange rate from ${JSON.stringify(moneda)}`, () => guardar_tipo_cambio(moneda as never, "CRC", 530, DIA), "moneda_invalida"]),
    ["an exchange rate to null", () => guardar_tipo_cambio("USD", null as never, 530, DIA), "moneda_invalida"],
    ...[null, "", "CR", 188].map((moneda): [string, () => Promise<unknown>, string] =>
      [`a fiscal record in ${JSON.stringify(moneda)}`, () => guardar_registro_fiscal("iva", "saldo_favor", "2026-02-01", "2026-02-28",
        1_000, moneda as never, null, null, null), "moneda_invalida"]),
    ["a budget whose id matches none",
      () => guardar_presupuesto({ id: "no-existe", nombre: "Luz", periodo: "mensual", desde: "2026-03-01", hasta: "2026-03-31",
        monto_c: 1_000, moneda: "CRC", categoria_id: null }), "dato_cambiado"],
  ];

  it.each(RECHAZOS)("%s is refused with %s, writing nothing", async (_nombre, escribir, codigo) => {
    const antes = await filas();
    expect(await codigo_de(escribir)).toBe(codigo);
    expect(await filas()).toEqual(antes);
  });

  it("refuses an expense's change naming a project or customer that does not exist", async () => {
    const id = await gasto();
    expect(await codigo_de(() => editar_gasto(id, { proyecto_id: "pro-no-existe" }))).toBe("proyecto_no_existe");
    expect(await codigo_de(() => editar_gasto(id, { cliente_id: "cli-no-existe" }))).toBe("cliente_no_existe");
    expect(await leer_fila("SELECT proyecto_id, cliente_id FROM cuenzo_gastos WHERE id = ?", [id])).toEqual({ proyecto_id: null, cliente_id: null });
  });

  it("stores the currencies of rates and fiscal records upper-cased", async () => {
    await guardar_tipo_cambio(" usd ", "crc", 530.05, "2026-03-01");
    await guardar_registro_fiscal("iva", "saldo_favor", "2026-01-01", "2026-01-31", 1_000, "crc", null, null, null);
    expect(await leer_filas("SELECT de, a FROM cuenzo_tipos_cambio WHERE fecha = '2026-03-01'")).toEqual([{ de: "USD", a: "CRC" }]);
    expect(await leer_filas("SELECT moneda FROM cuenzo_registros_fiscales WHERE desde = '2026-01-01'")).toEqual([{ moneda: "CRC" }]);
  });

  it("refuses to post a draft whose account became a heading after it was saved", async () => {
    const borrador = await guardar_asiento_manual({ fecha: DIA, descripcion: "Ajuste", moneda: "CRC", mayorizar: false,
      lineas: lineas_manual("cc-5.4.02") });
    await crear_subcuenta("cc-5.4.02", "Detalle");
    expect(await codigo_de(() => mayorizar_borrador(borrador))).toBe("cuenta_no_imputable");
    expect((await leer_fila<{ estado: string }>("SELECT estado FROM cuenzo_asientos WHERE id = ?", [borrador]))!.estado).toBe("borrador");
  });

  it.each<[string, Partial<LineaDocumento>, number]>([
    ["a discount of -5 %", { descuento_pct: -5 }, 0],
    ["a discount of 150 %", { descuento_pct: 150 }, 100],
    ["no discount", { descuento_pct: null }, 0],
  ])("keeps the bounds of %s", async (_nombre, extra, pct) => {
    const id = await documento({ lineas: [linea(extra)] });
    const l = await leer_fila<{ descuento_pct: number }>("SELECT descuento_pct FROM cuenzo_documento_lineas WHERE documento_id = ?", [id]);
    expect(l!.descuento_pct).toBe(pct);
  });

  it("keeps days of credit below 0 at 0 and an absent exchange rate at 1", async () => {
    const c = await guardar_cliente({ nombre: "Carla", dias_credito: -100 });
    expect((await leer_fila<{ d: number }>("SELECT dias_credito AS d FROM cuenzo_clientes WHERE id = ?", [c]))!.d).toBe(0);
    const d = await documento({ tipo_cambio: null });
    const g = await gasto();
    expect((await leer_fila<{ t: number }>("SELECT tipo_cambio AS t FROM cuenzo_documentos WHERE id = ?", [d]))!.t).toBe(1);
    expect((await leer_fila<{ t: number }>("SELECT tipo_cambio AS t FROM cuenzo_gastos WHERE id = ?", [g]))!.t).toBe(1);
  });

  it("keeps the fields an expense's change leaves out, and clears those given as null or blank", async () => {
    const id = await gasto({ numero: "A-1", notas: "marzo", cliente_id: cliente, vence: "2026-04-10" });
    const leer = () => leer_fila("SELECT numero, notas, cliente_id, proyecto_id, vence, descripcion FROM cuenzo_gastos WHERE id = ?", [id]);
    await editar_gasto(id, { notas: "abril" });
    expect(await leer()).toEqual({ numero: "A-1", notas: "abril", cliente_id: cliente, proyecto_id: null, vence: "2026-04-10", descripcion: "Luz" });
    await editar_gasto(id, { numero: "", cliente_id: null, vence: null });
    expect(await leer()).toEqual({ numero: null, notas: "abril", cliente_id: null, proyecto_id: null, vence: null, descripcion: "Luz" });
  });
});

describe.skipIf(!listo)("a currency taken out of the settings", () => {
  usar_libros_prueba();

  it("lets the records stored in it be saved again, takes no new one in it, and takes them all once it is back", async () => {
    const { cliente } = await fixtura_ventas("Cliente en euros");
    const eur = { moneda: "EUR" };
    const cliente_eur = await guardar_cliente({ nombre: "Éric", ...eur });
    const linea = renglon(null, 1_000, { tasa: 0, impuesto_id: "imp-0" });
    const borrador = await guardar_documento({ tipo: "factura", cliente_id: cliente, fecha: DIA, lineas: [linea], ...eur });
    const cotizacion = await guardar_documento({ tipo: "cotizacion", cliente_id: cliente, fecha: DIA, lineas: [linea], ...eur });
    const producto = await guardar_producto({ tipo: "servicio", nombre: "Consulta", precio_c: 1_000, ...eur });
    const presupuesto = { nombre: "Viajes", periodo: "mensual" as const, desde: "2026-03-01", hasta: "2026-03-31", monto_c: 1_000,
      categoria_id: null, ...eur };
    const presupuesto_id = await guardar_presupuesto(presupuesto);
    const gasto_eur = await registrar_gasto({ descripcion: "Hotel", categoria_id: "cat-otros-gastos", fecha: DIA, subtotal_c: 1_000,
      tasa: 0, ...eur });

    await guardar_ajuste("monedas", ["CRC", "USD"]);
    try {
      // Saved again in the currency they are stored with.
      await guardar_cliente({ id: cliente_eur, nombre: "Éric Dupont", ...eur });
      await guardar_documento({ id: borrador, tipo: "factura", cliente_id: cliente, fecha: DIA, lineas: [linea, linea], ...eur });
      await guardar_documento({ id: cotizacion, tipo: "cotizacion", cliente_id: cliente, fecha: DIA, lineas: [linea, linea], ...eur });
      await guardar_producto({ id: producto, tipo: "servicio", nombre: "Consulta larga", precio_c: 2_000, ...eur });
      await guardar_presupuesto({ ...presupuesto, id: presupuesto_id, monto_c: 2_000 });
      await editar_gasto(gasto_eur, { notas: "Reserva" });
      expect(await leer_fila("SELECT total_c, moneda FROM cuenzo_documentos WHERE id = ?", [borrador])).toEqual({ total_c: 2_000, moneda: "EUR" });
      // An edit does not move a record into a currency out of the list, nor a new record take one.
      const antes = await filas();
      for (const [nombre, escribir] of [
        ["a customer moved to JPY", () => guardar_cliente({ id: cliente_eur, nombre: "Éric", moneda: "JPY" })],
        ["a new customer", () => guardar_cliente({ nombre: "Otro", ...eur })],
        ["a new document", () => guardar_documento({ tipo: "factura", cliente_id: cliente, fecha: DIA, lineas: [linea], ...eur })],
        ["a new product", () => guardar_producto({ tipo: "servicio", nombre: "Otra", precio_c: 1_000, ...eur })],
        ["a new budget", () => guardar_presupuesto(presupuesto)],
        ["a new expense", () => registrar_gasto({ descripcion: "Taxi", categoria_id: "cat-otros-gastos", fecha: DIA, subtotal_c: 1_000,
          tasa: 0, ...eur })],
      ] as [string, () => Promise<unknown>][]) {
        expect(await codigo_de(escribir), nombre).toBe("moneda_invalida");
      }
      expect(await filas()).toEqual(antes);
      // The invoice a quote becomes takes the quote's currency.
      await cambiar_estado_cotizacion(cotizacion, "aceptada");
      const convertida = await convertir_cotizacion(cotizacion, DIA);
      expect(await leer_fila("SELECT moneda, total_c FROM cuenzo_documentos WHERE id = ?", [convertida])).toEqual({ moneda: "EUR", total_c: 2_000 });
    } finally {
      await guardar_ajuste("monedas", ["CRC", "USD", "EUR"]);
    }
    // Put back, it is taken by new records again.
    await guardar_cliente({ nombre: "Otro", ...eur });
  });
});

describe.skipIf(!listo)("opening balances and bank sub-accounts", () => {
  usar_libros_prueba();

  const saldo_al = async (cuenta_id: string, fecha: string) =>
    (await leer_fila<{ s: number }>(
      "SELECT coalesce(sum(l.debe_c - l.haber_c), 0) AS s FROM cuenzo_asiento_lineas l JOIN cuenzo_asientos a ON a.id = l.asiento_id " +
        "WHERE l.cuenta_id = ? AND a.moneda = 'CRC' AND a.estado IN ('mayorizado', 'revertido') AND a.fecha <= ?",
      [cuenta_id, fecha],
    ))!.s;

  it("keeps every month-end balance when the opening balances are saved again with an earlier date", async () => {
    await guardar_saldos_iniciales("2026-03-01", "CRC", [{ cuenta_id: DOCUMENTOS, monto_c: 100_000_000, tipo: "activo" }]);
    await guardar_saldos_iniciales("2026-01-01", "CRC", [{ cuenta_id: DOCUMENTOS, monto_c: 100_000_000, tipo: "activo" }]);
    const fines = ["2025-12-31", "2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30"];
    expect(await Promise.all(fines.map((f) => saldo_al(DOCUMENTOS, f)))).toEqual([0, 100_000_000, 100_000_000, 100_000_000, 100_000_000]);
  });

  it("lets a manual entry on a bank's sub-account and the reversal of its opening entry pass the books audit", async () => {
    const banco = await crear_cuenta_banco({ nombre: "BCR", tipo: "banco", moneda: "CRC", saldo_inicial_c: 50_000, fecha_inicial: "2026-01-01" });
    const { sub, apertura } = (await leer_fila<{ sub: string; apertura: string }>(
      "SELECT b.cuenta_contable_id AS sub, m.asiento_id AS apertura FROM cuenzo_cuentas_banco b " +
        "JOIN cuenzo_movimientos m ON m.cuenta_banco_id = b.id AND m.origen = 'apertura' WHERE b.id = ?",
      [banco],
    ))!;
    await guardar_asiento_manual({ fecha: DIA, descripcion: "Ajuste de conciliación", moneda: "CRC", lineas: lineas_de(sub, 700) });
    await revertir_asiento(apertura, DIA, "Saldo mal digitado");
    expect(await saldo_al(sub, "2026-12-31")).toBe(700);
    // The audit after this test runs every rule, the bank's among them.
    expect(await leer_filas("SELECT 1 FROM cuenzo_movimientos WHERE cuenta_banco_id = ? AND anulado IS NULL", [banco])).toHaveLength(1);
  });
});

function lineas_de(cuenta_id: string, monto_c: number) {
  return [
    { cuenta_id, debe_c: monto_c, haber_c: 0 },
    { cuenta_id: CAPITAL, debe_c: 0, haber_c: monto_c },
  ];
}
