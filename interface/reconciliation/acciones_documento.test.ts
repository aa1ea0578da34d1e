// A statement line turned into the receipt of an invoice or the payment of an expense, against a real
// database: the receipt or payment, its entry, its movement and the pairing in one batch, the same turn
// twice from one read writing one, and a reconciled receipt or payment kept from being voided until the
// pairing is undone.
import { describe, expect, it } from "vitest";

import { cuentas_de_filas, falla_de } from "../accounts/prueba_cuentas";
import { usar_libros_prueba } from "../audit/libros_auditados";
import { anular_pago, leer_pagos, registrar_gasto } from "../expenses";
import { escribir_lote, leer_fila } from "../ledger/datos";
import { anular_cobro, CONSULTA_COBROS, type FilaCobro } from "../sales/cobros";
import { emitir_factura, guardar_documento } from "../sales/documentos";
import { fixtura_ventas, renglon } from "../sales/prueba_ventas";
import { libros_disponibles, lote_de } from "../ledger/prueba_libros";
import { conciliar_con_documento, deshacer_conciliacion } from "./acciones";
import { buscar_coincidencias } from "./coincidencias";
import { crear_cuenta_prueba, linea_prueba } from "./prueba_conciliacion";

import { filas_todas } from "../shell/kit";
const listo = await libros_disponibles();

/** Every receipt as the list of receipts reads them. */
const leer_cobros = () => filas_todas(CONSULTA_COBROS) as Promise<FilaCobro[]>;

const gasto_pendiente = (descripcion: string, subtotal_c: number) =>
  registrar_gasto({ descripcion, categoria_id: "cat-servicios", fecha: "2026-02-20", moneda: "CRC", subtotal_c, tasa: 0 });

const estado_gasto = (id: string) =>
  leer_fila<{ estado: string; pagado_c: number }>("SELECT estado, pagado_c FROM cuenzo_gastos WHERE id = ?", [id]);

describe.skipIf(!listo)("a line turned into an expense payment", () => {
  usar_libros_prueba();

  it("registers the payment from the line and pairs the line with its movement; a reconciled payment is voided only after undo", async () => {
    const cuenta = await crear_cuenta_prueba("Cuenta pagos");
    const gasto = await gasto_pendiente("Internet de marzo", 2_500_000);
    const linea = await linea_prueba(cuenta, "2026-03-10", -2_500_000, "PAGO KOLBI", "");
    const { lista } = await buscar_coincidencias(linea);
    expect(lista.map((c) => [c.clase, c.id])).toEqual([["gasto", gasto]]);

    await conciliar_con_documento(linea, "gasto", gasto);
    expect(await estado_gasto(gasto)).toEqual({ estado: "pagado", pagado_c: 2_500_000 });
    const [pago] = await leer_pagos(gasto);
    expect(pago).toMatchObject({ fecha: "2026-03-10", monto_c: 2_500_000, metodo: "Conciliación bancaria", referencia: "PAGO KOLBI" });
    const par = await leer_fila<Record<string, unknown>>(
      "SELECT l.estado, m.conciliado, m.origen, m.origen_id, m.cuenta_banco_id, m.tipo, m.monto_c FROM cuenzo_lineas_banco l " +
        "JOIN cuenzo_movimientos m ON m.id = l.movimiento_id WHERE l.id = ?",
      [linea.id],
    );
    expect(par).toEqual({ estado: "conciliada", conciliado: 1, origen: "pago", origen_id: pago!.id, cuenta_banco_id: cuenta,
      tipo: "egreso", monto_c: 2_500_000 });

    await expect(anular_pago(pago!.id, "2026-03-11")).rejects.toMatchObject({ codigo: "movimiento_conciliado" });
    await deshacer_conciliacion(linea.id);
    await anular_pago(pago!.id, "2026-03-11");
    expect(await estado_gasto(gasto)).toEqual({ estado: "pendiente", pagado_c: 0 });
  });

  it("passes the line's reference on when it has one", async () => {
    const cuenta = await crear_cuenta_prueba("Cuenta referencia");
    const gasto = await gasto_pendiente("Agua", 80_000);
    const linea = await linea_prueba(cuenta, "2026-03-10", -80_000, "AyA", "TRX-55");
    await conciliar_con_documento(linea, "gasto", gasto);
    expect((await leer_pagos(gasto))[0]).toMatchObject({ referencia: "TRX-55" });
  });

  it("the same turn twice from one read writes one payment", async () => {
    const cuenta = await crear_cuenta_prueba("Cuenta doble pago");
    const gasto = await gasto_pendiente("Alquiler", 30_000);
    const linea = await linea_prueba(cuenta, "2026-03-10", -10_000);
    // The expense stays pending after a partial payment, so only the line's guard stops the second batch.
    const primero = await lote_de(() => conciliar_con_documento(linea, "gasto", gasto));
    const segundo = await lote_de(() => conciliar_con_documento(linea, "gasto", gasto));
    await escribir_lote(primero);
    const antes = await cuentas_de_filas();
    expect(await falla_de(escribir_lote(segundo))).toMatch(/dato_cambiado/);
    expect(await cuentas_de_filas()).toEqual(antes);
    expect(await leer_pagos(gasto)).toHaveLength(1);
    expect(await estado_gasto(gasto)).toEqual({ estado: "pendiente", pagado_c: 10_000 });
  });

  it.each([
    ["an expense already paid", "gasto_no_pagable", -5_000, true],
    ["an amount above the open balance", "monto_mayor_que_saldo", -6_000, false],
  ])("refuses %s before writing", async (_caso, codigo, monto_c, pagado) => {
    const cuenta = await crear_cuenta_prueba(`Cuenta ${codigo}`);
    const gasto = await gasto_pendiente(`Gasto ${codigo}`, 5_000);
    if (pagado) await conciliar_con_documento(await linea_prueba(cuenta, "2026-03-01", -5_000, "primera"), "gasto", gasto);
    const linea = await linea_prueba(cuenta, "2026-03-10", monto_c, "segunda");
    const antes = await cuentas_de_filas();
    await expect(conciliar_con_documento(linea, "gasto", gasto)).rejects.toMatchObject({ codigo });
    expect(await cuentas_de_filas()).toEqual(antes);
    expect(await leer_fila("SELECT estado FROM cuenzo_lineas_banco WHERE id = ?", [linea.id])).toEqual({ estado: "pendiente" });
  });
});

/** An issued invoice of `total_c` without tax. */
async function factura_emitida(cliente: string, total_c: number, moneda = "CRC"): Promise<string> {
  const id = await guardar_documento({
    tipo: "factura",
    cliente_id: cliente,
    fecha: "2026-02-01",
    moneda,
    lineas: [renglon(null, total_c, { tasa: 0, impuesto_id: "imp-0", descripcion: "Servicio" })],
  });
  await emitir_factura(id);
  return id;
}

const estado_factura = (id: string) =>
  leer_fila<{ estado: string; aplicado_c: number }>("SELECT estado, aplicado_c FROM cuenzo_documentos WHERE id = ?", [id]);

describe.skipIf(!listo)("a line turned into an invoice receipt", () => {
  usar_libros_prueba();

  it("registers the receipt by transfer and pairs the line with its movement; a reconciled receipt is voided only after undo", async () => {
    const cuenta = await crear_cuenta_prueba("Cuenta cobros");
    const { cliente } = await fixtura_ventas("Beto Solís");
    const factura = await factura_emitida(cliente, 10_000);
    const linea = await linea_prueba(cuenta, "2026-03-10", 10_000, "SINPE BETO SOLIS", "");
    const { lista } = await buscar_coincidencias(linea);
    expect(lista.map((c) => [c.clase, c.id, c.texto])).toEqual([["factura", factura, expect.stringMatching(/ · Beto Solís$/)]]);

    await conciliar_con_documento(linea, "factura", factura);
    expect(await estado_factura(factura)).toEqual({ estado: "pagada", aplicado_c: 10_000 });
    const cobro = (await leer_cobros()).find((c) => c.documento_id === factura)!;
    expect(cobro).toMatchObject({ fecha: "2026-03-10", monto_c: 10_000, metodo: "Transferencia", referencia: "SINPE BETO SOLIS" });
    const par = await leer_fila<Record<string, unknown>>(
      "SELECT l.estado, m.conciliado, m.origen, m.origen_id, m.tipo FROM cuenzo_lineas_banco l " +
        "JOIN cuenzo_movimientos m ON m.id = l.movimiento_id WHERE l.id = ?",
      [linea.id],
    );
    expect(par).toEqual({ estado: "conciliada", conciliado: 1, origen: "cobro", origen_id: cobro.id, tipo: "ingreso" });

    await expect(anular_cobro(cobro.id, "2026-03-11")).rejects.toMatchObject({ codigo: "movimiento_conciliado" });
    await deshacer_conciliacion(linea.id);
    await anular_cobro(cobro.id, "2026-03-11");
    expect(await estado_factura(factura)).toEqual({ estado: "emitida", aplicado_c: 0 });
  });

  it("the same turn twice from one read writes one receipt", async () => {
    const cuenta = await crear_cuenta_prueba("Cuenta cobro doble");
    const { cliente } = await fixtura_ventas("Carla Vega");
    const factura = await factura_emitida(cliente, 50_000);
    const linea = await linea_prueba(cuenta, "2026-03-10", 20_000);
    const primero = await lote_de(() => conciliar_con_documento(linea, "factura", factura));
    const segundo = await lote_de(() => conciliar_con_documento(linea, "factura", factura));
    await escribir_lote(primero);
    const antes = await cuentas_de_filas();
    expect(await falla_de(escribir_lote(segundo))).toMatch(/dato_cambiado/);
    expect(await cuentas_de_filas()).toEqual(antes);
    expect((await leer_cobros()).filter((c) => c.documento_id === factura)).toHaveLength(1);
    expect(await estado_factura(factura)).toEqual({ estado: "emitida", aplicado_c: 20_000 });
  });

  it.each([
    ["an invoice already paid", "factura_no_cobrable", "CRC", true],
    ["an invoice of another currency", "moneda_distinta", "USD", false],
  ])("refuses %s before writing", async (_caso, codigo, moneda, pagada) => {
    const cuenta = await crear_cuenta_prueba(`Cuenta ${codigo}`);
    const { cliente } = await fixtura_ventas(`Cliente ${codigo}`);
    const factura = await factura_emitida(cliente, 7_000, moneda);
    if (pagada) await conciliar_con_documento(await linea_prueba(cuenta, "2026-03-01", 7_000, "primera"), "factura", factura);
    const linea = await linea_prueba(cuenta, "2026-03-10", 7_000, "segunda");
    const antes = await cuentas_de_filas();
    await expect(conciliar_con_documento(linea, "factura", factura)).rejects.toMatchObject({ codigo });
    expect(await cuentas_de_filas()).toEqual(antes);
    expect(await leer_fila("SELECT estado FROM cuenzo_lineas_banco WHERE id = ?", [linea.id])).toEqual({ estado: "pendiente" });
  });
});

describe.skipIf(!listo)("a line turned into a document of the other direction", () => {
  usar_libros_prueba();

  it.each([
    ["an outflow into an invoice's receipt", "factura", -7_000],
    ["an inflow into an expense's payment", "gasto", 7_000],
  ] as const)("refuses %s and writes nothing", async (_caso, clase, monto_c) => {
    const cuenta = await crear_cuenta_prueba(`Cuenta ${clase} al revés`);
    const { cliente } = await fixtura_ventas(`Cliente ${clase} al revés`);
    const documento = clase === "factura" ? await factura_emitida(cliente, 7_000) : await gasto_pendiente("Alquiler", 7_000);
    const linea = await linea_prueba(cuenta, "2026-03-10", monto_c);
    const antes = await cuentas_de_filas();
    expect(await falla_de(conciliar_con_documento(linea, clase, documento))).toMatch(/conciliacion_distinta/);
    expect(await cuentas_de_filas()).toEqual(antes);
    expect(await leer_fila("SELECT estado FROM cuenzo_lineas_banco WHERE id = ?", [linea.id])).toEqual({ estado: "pendiente" });
  });
});
