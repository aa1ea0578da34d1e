// Expenses and payments against a real database through the bridge: the postings with and without
// creditable IVA, payments in parts and in full, voids, the refusals before anything is written, and
// the guards of batches built on a stale read. The books audit, with the bank checks, runs after each.
import { beforeAll, describe, expect, it } from "vitest";

import { crear_cuenta_banco, editar_cuenta_banco } from "../accounts";
import { falla_de, cuentas_de_filas } from "../accounts/prueba_cuentas";
import { usar_libros_prueba } from "../audit/libros_auditados";
import { escribir_lote, leer_fila, leer_filas } from "../ledger/datos";
import { libros_disponibles, lote_de } from "../ledger/prueba_libros";
import {
  anular_gasto,
  anular_pago,
  editar_gasto,
  consulta_gastos,
  type FilaGasto,
  leer_pagos,
  pagar_gasto,
  pago_desde_conciliacion,
  registrar_gasto,
  tope_impuesto_gasto,
  type DatosGasto,
} from "./gastos";
import { guardar_proveedor } from "./proveedores";
import { deshacer_conciliacion } from "../reconciliation/acciones";
import { conciliar_movimiento } from "../reconciliation/prueba_conciliacion";

import { filas_todas } from "../shell/kit";
const listo = await libros_disponibles();

const lineas_de = (asiento_id: string) =>
  leer_filas<{ codigo: string; debe_c: number; haber_c: number }>(
    "SELECT cc.codigo, l.debe_c, l.haber_c FROM cuenzo_asiento_lineas l JOIN cuenzo_cuentas_contables cc ON cc.id = l.cuenta_id " +
      "WHERE l.asiento_id = ? ORDER BY l.orden",
    [asiento_id],
  );

const gasto = (id: string) =>
  leer_fila<Record<string, unknown> & { asiento_id: string; estado: string; pagado_c: number }>(
    "SELECT * FROM cuenzo_gastos WHERE id = ?",
    [id],
  );

const asiento = (id: string) =>
  leer_fila<{ descripcion: string; origen: string; estado: string }>(
    "SELECT descripcion, origen, estado FROM cuenzo_asientos WHERE id = ?",
    [id],
  );

const movimiento_de_pago = async (pago_id: string) =>
  (await leer_fila<{ id: string }>("SELECT id FROM cuenzo_movimientos WHERE origen = 'pago' AND origen_id = ?", [pago_id]))!.id;

const luz = (extra: Partial<DatosGasto> = {}): DatosGasto => ({
  descripcion: "Luz",
  categoria_id: "cat-servicios",
  fecha: "2026-03-01",
  moneda: "CRC",
  subtotal_c: 1_000_000,
  tasa: 13,
  ...extra,
});

describe.skipIf(!listo)("expenses and payments", () => {
  usar_libros_prueba();
  let bcr = "";
  let dolares = "";
  let cerrada = "";
  beforeAll(async () => {
    const nueva = (nombre: string, moneda: string) =>
      crear_cuenta_banco({ nombre, tipo: "banco", moneda, saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
    bcr = await nueva("BCR", "CRC");
    dolares = await nueva("Dólares", "USD");
    cerrada = await nueva("Cerrada", "CRC");
    await editar_cuenta_banco(cerrada, { nombre: "Cerrada", activa: false });
  });

  it.each([
    { caso: "creditable", datos: {}, lineas: [["5.2.04", 1_000_000, 0], ["1.1.07", 130_000, 0], ["2.1.01", 0, 1_130_000]], impuesto: 130_000 },
    { caso: "not creditable", datos: { iva_acreditable: false }, lineas: [["5.2.04", 1_130_000, 0], ["2.1.01", 0, 1_130_000]], impuesto: 130_000 },
    { caso: "untaxed", datos: { tasa: 0 }, lineas: [["5.2.04", 1_000_000, 0], ["2.1.01", 0, 1_000_000]], impuesto: 0 },
    { caso: "tax typed as 0 at 13 %", datos: { impuesto_c: 0 }, lineas: [["5.2.04", 1_000_000, 0], ["2.1.01", 0, 1_000_000]], impuesto: 0 },
    { caso: "rounded tax", datos: { subtotal_c: 12_345 }, lineas: [["5.2.04", 12_345, 0], ["1.1.07", 1_605, 0], ["2.1.01", 0, 13_950]], impuesto: 1_605 },
  ])("posts a $caso expense as a payable", async ({ datos, lineas, impuesto }) => {
    const id = await registrar_gasto(luz(datos));
    const g = (await gasto(id))!;
    expect([g.estado, g.impuesto_c, g.total_c, g.pagado_c]).toEqual(["pendiente", impuesto, lineas.at(-1)![2], 0]);
    expect(g.iva_acreditable).toBe(datos.iva_acreditable === false ? 0 : 1);
    expect(await asiento(g.asiento_id)).toEqual({ descripcion: "Luz", origen: "gasto", estado: "mayorizado" });
    expect((await lineas_de(g.asiento_id)).map((l) => [l.codigo, l.debe_c, l.haber_c])).toEqual(lineas);
  });

  it("names the supplier in the entry and keeps optional texts trimmed or NULL", async () => {
    const proveedor = await guardar_proveedor({ nombre: "CNFL" });
    const id = await registrar_gasto(luz({ proveedor_id: proveedor, numero: "  ", notas: " marzo ", deducible: false, tipo_cambio: null }));
    const g = (await gasto(id))!;
    expect([g.numero, g.notas, g.deducible, g.tipo_cambio, g.proveedor_id]).toEqual([null, "marzo", 0, 1, proveedor]);
    expect((await asiento(g.asiento_id))!.descripcion).toBe("Luz · CNFL");
    const fila = ((await filas_todas(consulta_gastos("todos", ""))) as FilaGasto[]).find((x) => x.id === id)!;
    expect([fila.proveedor, fila.categoria, fila.adjuntos]).toEqual(["CNFL", "Servicios públicos", 0]);
  });

  it("registers an expense paid at once with its payment and movement in one batch", async () => {
    const id = await registrar_gasto(luz({ pagado: { cuenta_banco_id: bcr, metodo: "Pagado al registrar" } }));
    const g = (await gasto(id))!;
    expect([g.estado, g.pagado_c]).toEqual(["pagado", 1_130_000]);
    const [pago] = await leer_filas<{ id: string; asiento_id: string; metodo: string; monto_c: number }>(
      "SELECT * FROM cuenzo_pagos WHERE gasto_id = ?",
      [id],
    );
    expect([pago!.metodo, pago!.monto_c]).toEqual(["Pagado al registrar", 1_130_000]);
    expect(await asiento(pago!.asiento_id)).toEqual({ descripcion: "Pago: Luz", origen: "pago", estado: "mayorizado" });
    const lineas = await lineas_de(pago!.asiento_id);
    expect(lineas.map((l) => [l.debe_c, l.haber_c])).toEqual([[1_130_000, 0], [0, 1_130_000]]);
    expect(lineas[0]!.codigo).toBe("2.1.01");
    const movimiento = await leer_fila("SELECT tipo, monto_c, categoria_id, origen, conciliado, descripcion FROM cuenzo_movimientos WHERE origen_id = ?", [pago!.id]);
    expect(movimiento).toEqual({ tipo: "egreso", monto_c: 1_130_000, categoria_id: "cat-servicios", origen: "pago", conciliado: 0, descripcion: "Luz" });
  });

  it("refuses bad expenses before writing anything", async () => {
    const antes = await cuentas_de_filas();
    for (const [datos, codigo] of [
      [{ descripcion: "  " }, "descripcion_requerida"],
      [{ subtotal_c: 0 }, "monto_invalido"],
      [{ subtotal_c: 10.5 }, "monto_invalido"],
      [{ impuesto_c: -1 }, "monto_invalido"],
      // The tax stays within the rate of the amount, rounded up to the next whole colón.
      [{ subtotal_c: 1_000_000, tasa: 13, impuesto_c: 1_300_000 }, "monto_invalido"],
      [{ subtotal_c: 1_000_050, tasa: 13, impuesto_c: 130_101 }, "monto_invalido"],
      [{ tasa: 1250 }, "tasa_invalida"],
      [{ tasa: -1 }, "tasa_invalida"],
      [{ tasa: Number.NaN }, "tasa_invalida"],
      [{ tasa: "13" as unknown as number }, "tasa_invalida"],
      [{ categoria_id: "cat-ventas" }, "categoria_requerida"],
      [{ categoria_id: "no-existe" }, "categoria_requerida"],
      [{ pagado: { cuenta_banco_id: dolares, metodo: "x" } }, "moneda_distinta"],
      [{ pagado: { cuenta_banco_id: cerrada, metodo: "x" } }, "cuenta_requerida"],
    ] as [Partial<DatosGasto>, string][]) {
      expect(await falla_de(registrar_gasto(luz(datos))), codigo).toBe(codigo);
    }
    expect(await cuentas_de_filas()).toEqual(antes);
  });

  it("takes a typed tax up to the rate's amount rounded up to the whole colón, and the rates 0 and 100", async () => {
    for (const [datos, impuesto] of [
      [{ subtotal_c: 1_000_050, tasa: 13, impuesto_c: 130_100 }, 130_100],
      [{ subtotal_c: 1_000_000, tasa: 0, impuesto_c: 0 }, 0],
      [{ subtotal_c: 1_000_000, tasa: 100 }, 1_000_000],
    ] as [Partial<DatosGasto>, number][]) {
      const id = await registrar_gasto(luz(datos));
      expect((await gasto(id))!.impuesto_c).toBe(impuesto);
    }
  });

  it("caps a typed tax in another currency at the rate's amount plus one cent", async () => {
    // USD 10.00 at 13 % computes USD 1.30: a supplier's rounding takes USD 1.31, never USD 2.00.
    const dolares_luz = (impuesto_c: number) => luz({ moneda: "USD", tipo_cambio: 530, subtotal_c: 1_000, tasa: 13, impuesto_c });
    expect(await falla_de(registrar_gasto(dolares_luz(200)))).toBe("monto_invalido");
    expect(await falla_de(registrar_gasto(dolares_luz(132)))).toBe("monto_invalido");
    expect((await gasto(await registrar_gasto(dolares_luz(131))))!.impuesto_c).toBe(131);
    expect(tope_impuesto_gasto(1_000, 13, "USD")).toBe(131);
    expect(tope_impuesto_gasto(1_000, 13, "CRC")).toBe(200);
    expect(tope_impuesto_gasto(1_000_000, 13, "EUR")).toBe(130_001);
    expect(tope_impuesto_gasto(1_000_000, 13, "CRC")).toBe(130_000);
  });

  it("pays in parts, voids a payment and then the expense", async () => {
    const id = await registrar_gasto(luz());
    const primero = await pagar_gasto(id, { fecha: "2026-03-05", monto_c: 500_000, cuenta_banco_id: bcr, referencia: "T-1" });
    expect((await gasto(id))!.estado).toBe("pendiente");
    const segundo = await pagar_gasto(id, { fecha: "2026-03-06", monto_c: 630_000, cuenta_banco_id: bcr, referencia: "T-2" });
    expect([(await gasto(id))!.estado, (await gasto(id))!.pagado_c]).toEqual(["pagado", 1_130_000]);
    expect(await falla_de(pagar_gasto(id, { fecha: "2026-03-07", monto_c: 1, cuenta_banco_id: bcr, referencia: "x" }))).toBe("gasto_no_pagable");
    expect(await falla_de(anular_gasto(id, "error de carga"))).toBe("tiene_pagos");

    await anular_pago(segundo, "2026-03-08");
    expect([(await gasto(id))!.estado, (await gasto(id))!.pagado_c]).toEqual(["pendiente", 500_000]);
    const p = (await leer_fila<{ anulado: string | null; asiento_id: string; asiento_anulacion_id: string }>(
      "SELECT anulado, asiento_id, asiento_anulacion_id FROM cuenzo_pagos WHERE id = ?",
      [segundo],
    ))!;
    expect(p.anulado).not.toBeNull();
    expect((await asiento(p.asiento_id))!.estado).toBe("revertido");
    expect(await asiento(p.asiento_anulacion_id)).toEqual({ descripcion: "Pago anulado", origen: "pago_anulado", estado: "mayorizado" });
    const m = await leer_fila<{ anulado: string | null; asiento_anulacion_id: string }>(
      "SELECT anulado, asiento_anulacion_id FROM cuenzo_movimientos WHERE origen = 'pago' AND origen_id = ?",
      [segundo],
    );
    expect(m!.anulado).not.toBeNull();
    expect(m!.asiento_anulacion_id).toBe(p.asiento_anulacion_id);
    expect((await leer_pagos(id)).map((x) => [x.referencia, x.cuenta, x.anulado !== null])).toEqual([["T-1", "BCR", false], ["T-2", "BCR", true]]);
    // Voiding a void payment changes nothing.
    const antes = await cuentas_de_filas();
    await anular_pago(segundo);
    expect(await cuentas_de_filas()).toEqual(antes);

    await anular_pago(primero);
    await anular_gasto(id, "  error de carga ");
    const g = (await gasto(id))!;
    expect([g.estado, g.motivo, g.pagado_c]).toEqual(["anulado", "error de carga", 0]);
    expect((await asiento(g.asiento_id))!.estado).toBe("revertido");
    expect((await asiento(g.asiento_anulacion_id as string))!.descripcion).toBe("Gasto anulado: error de carga");
    // Void again: nothing; edits of a void expense change nothing.
    await anular_gasto(id, "otra vez");
    await editar_gasto(id, { notas: "no cambia" });
    expect((await gasto(id))!.notas).toBeNull();
  });

  it("refuses bad payments before writing anything", async () => {
    const id = await registrar_gasto(luz());
    const antes = await cuentas_de_filas();
    const pago = (extra: object) => ({ fecha: "2026-03-05", monto_c: 1_000, cuenta_banco_id: bcr, referencia: "x", ...extra });
    expect(await falla_de(pagar_gasto(id, pago({ cuenta_banco_id: dolares })))).toBe("moneda_distinta");
    expect(await falla_de(pagar_gasto(id, pago({ cuenta_banco_id: cerrada })))).toBe("cuenta_requerida");
    expect(await falla_de(pagar_gasto(id, pago({ monto_c: 1_130_001 })))).toBe("monto_mayor_que_saldo");
    expect(await falla_de(pagar_gasto(id, pago({ monto_c: 0 })))).toBe("monto_invalido");
    expect(await falla_de(pagar_gasto(id, pago({ referencia: " ", metodo: "" })))).toBe("pago_sin_referencia");
    expect(await falla_de(pagar_gasto("no-existe", pago({})))).toBe("gasto_no_pagable");
    expect(await falla_de(anular_gasto("no-existe", "abcd"))).toBe("motivo_corto");
    expect(await cuentas_de_filas()).toEqual(antes);

    // A payment whose movement is reconciled is not voided.
    const pagado = await pagar_gasto(id, pago({}));
    const linea = await conciliar_movimiento(await movimiento_de_pago(pagado));
    expect(await falla_de(anular_pago(pagado))).toBe("movimiento_conciliado");
    await deshacer_conciliacion(linea);
  });

  it("edits only the fields outside the books, keeping the description when the new one is blank", async () => {
    const id = await registrar_gasto(luz());
    await editar_gasto(id, { vence: "2026-04-01", numero: " F-9 ", notas: "", descripcion: "  " });
    const g = (await gasto(id))!;
    expect([g.vence, g.numero, g.notas, g.descripcion, g.total_c]).toEqual(["2026-04-01", "F-9", null, "Luz", 1_130_000]);
    await editar_gasto(id, { descripcion: "Luz de marzo" });
    expect((await gasto(id))!.descripcion).toBe("Luz de marzo");
  });

  it("gives reconciliation the statements of a payment with its movement id and method", async () => {
    const id = await registrar_gasto(luz());
    const sentencias = await pago_desde_conciliacion(id, { fecha: "2026-03-10", monto_c: 1_130_000, cuenta_banco_id: bcr }, "mov-conciliacion-1");
    await escribir_lote(sentencias);
    const p = await leer_fila("SELECT p.metodo, m.id AS movimiento FROM cuenzo_pagos p JOIN cuenzo_movimientos m ON m.origen_id = p.id WHERE p.gasto_id = ?", [id]);
    expect(p).toEqual({ metodo: "Conciliación bancaria", movimiento: "mov-conciliacion-1" });
    expect((await gasto(id))!.estado).toBe("pagado");
  });

  describe("a batch built on a stale read is refused whole", () => {
    it.each([
      {
        caso: "two payments of the same balance",
        armar: (id: string) => pagar_gasto(id, { fecha: "2026-03-05", monto_c: 600_000, cuenta_banco_id: bcr, referencia: "x" }),
      },
      {
        caso: "two full payments",
        armar: (id: string) => pagar_gasto(id, { fecha: "2026-03-05", monto_c: 1_130_000, cuenta_banco_id: bcr, referencia: "x" }),
      },
      { caso: "two voids of the expense", armar: (id: string) => anular_gasto(id, "error de carga") },
    ])("$caso", async ({ armar }) => {
      const id = await registrar_gasto(luz());
      const primero = await lote_de(() => armar(id));
      const segundo = await lote_de(() => armar(id));
      await escribir_lote(primero);
      const antes = await cuentas_de_filas();
      expect(await falla_de(escribir_lote(segundo))).toMatch(/dato_cambiado/);
      expect(await cuentas_de_filas()).toEqual(antes);
    });

    it("two voids of the same payment", async () => {
      const id = await registrar_gasto(luz());
      const pago = await pagar_gasto(id, { fecha: "2026-03-05", monto_c: 500_000, cuenta_banco_id: bcr, referencia: "x" });
      const primero = await lote_de(() => anular_pago(pago));
      const segundo = await lote_de(() => anular_pago(pago));
      await escribir_lote(primero);
      const antes = await cuentas_de_filas();
      expect(await falla_de(escribir_lote(segundo))).toMatch(/dato_cambiado/);
      expect(await cuentas_de_filas()).toEqual(antes);
      expect((await gasto(id))!.pagado_c).toBe(0);
    });

    it("a void of a payment whose movement was reconciled meanwhile", async () => {
      const id = await registrar_gasto(luz());
      const pago = await pagar_gasto(id, { fecha: "2026-03-05", monto_c: 500_000, cuenta_banco_id: bcr, referencia: "x" });
      const anulacion = await lote_de(() => anular_pago(pago));
      await conciliar_movimiento(await movimiento_de_pago(pago));
      expect(await falla_de(escribir_lote(anulacion))).toMatch(/dato_cambiado/);
      expect((await gasto(id))!.pagado_c).toBe(500_000);
    });
  });
});
