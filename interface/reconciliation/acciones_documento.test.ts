// A statement line turned into the payment of an expense, against a real database: the payment, its
// entry, its movement and the pairing in one batch, the same turn twice from one read writing one
// payment, and the reconciled payment kept from being voided until the pairing is undone.
import { describe, expect, it } from "vitest";

import { cuentas_de_filas, falla_de, usar_bancos_prueba } from "../accounts/prueba_cuentas";
import { anular_pago, leer_pagos, registrar_gasto } from "../expenses";
import { escribir_lote, leer_fila } from "../ledger/datos";
import { libros_disponibles, lote_de } from "../ledger/prueba_libros";
import { conciliar_con_documento, deshacer_conciliacion } from "./acciones";
import { buscar_coincidencias } from "./coincidencias";
import { crear_cuenta_prueba, linea_prueba } from "./prueba_conciliacion";

const listo = await libros_disponibles();

const gasto_pendiente = (descripcion: string, subtotal_c: number) =>
  registrar_gasto({ descripcion, categoria_id: "cat-servicios", fecha: "2026-02-20", moneda: "CRC", subtotal_c, tasa: 0 });

const estado_gasto = (id: string) =>
  leer_fila<{ estado: string; pagado_c: number }>("SELECT estado, pagado_c FROM cuenzo_gastos WHERE id = ?", [id]);

describe.skipIf(!listo)("a line turned into an expense payment", () => {
  usar_bancos_prueba();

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
