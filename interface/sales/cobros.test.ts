// Receipts, their voids and credit applications against a real database: the batch and its postings,
// partial then full payment, the refusals before anything is written, a receipt whose movement is
// reconciled, each guarded action sent twice from the same read, and the books audit with the bank
// checks after every test.
import { beforeAll, describe, expect, it } from "vitest";

import { crear_cuenta_banco, editar_cuenta_banco } from "../accounts/cuentas_banco";
import { cuentas_de_filas } from "../accounts/prueba_cuentas";
import { usar_libros_prueba } from "../audit/libros_auditados";
import { escribir_lote, leer_fila, leer_filas } from "../ledger/datos";
import { nuevo_id } from "../ledger/ids";
import { libros_disponibles, lote_de } from "../ledger/prueba_libros";
import { conciliar_movimiento } from "../reconciliation/prueba_conciliacion";
import {
  anular_cobro,
  aplicar_saldo_a_favor,
  armar_cobro,
  CONSULTA_COBROS,
  type FilaCobro,
  leer_saldos_a_favor,
  registrar_cobro,
  type DatosCobro,
} from "./cobros";
import { anular_factura, emitir_factura, emitir_nota_credito, guardar_documento } from "./documentos";
import { fila_documento, fixtura_ventas, lineas_de_asiento, renglon, falla_de } from "./prueba_ventas";

import { filas_todas } from "../shell/kit";
const listo = await libros_disponibles();

/** Every receipt as the list of receipts reads them. */
const leer_cobros = () => filas_todas(CONSULTA_COBROS) as Promise<FilaCobro[]>;

/** An issued invoice of `total_c` (no tax) for the client, in the currency. */
async function factura(cliente: string, total_c: number, moneda = "CRC"): Promise<string> {
  const id = await guardar_documento({
    tipo: "factura",
    cliente_id: cliente,
    fecha: "2026-03-01",
    moneda,
    lineas: [renglon(null, total_c, { tasa: 0, impuesto_id: "imp-0", descripcion: "Servicio" })],
  });
  await emitir_factura(id);
  return id;
}

async function nota_credito(cliente: string, total_c: number): Promise<string> {
  const id = await guardar_documento({
    tipo: "nota_credito",
    cliente_id: cliente,
    fecha: "2026-03-02",
    moneda: "CRC",
    motivo: "Devolución",
    lineas: [renglon(null, total_c, { tasa: 0, impuesto_id: "imp-0", descripcion: "Devolución" })],
  });
  await emitir_nota_credito(id);
  return id;
}

const movimiento_de = (cobro: string) =>
  leer_fila<Record<string, unknown>>(
    "SELECT id, cuenta_banco_id, tipo, monto_c, descripcion, referencia, categoria_id, origen, conciliado, asiento_id, " +
      "asiento_anulacion_id, anulado FROM cuenzo_movimientos WHERE origen = 'cobro' AND origen_id = ?",
    [cobro],
  );

describe.skipIf(!listo)("receipts", () => {
  usar_libros_prueba();
  let cliente = "";
  let bcr = "";
  let dolares = "";
  let cerrada = "";
  const cobro = (documento_id: string, monto_c: number, extra: Partial<DatosCobro> = {}): DatosCobro => ({
    documento_id,
    fecha: "2026-03-10",
    monto_c,
    cuenta_banco_id: bcr,
    metodo: "Transferencia",
    referencia: " TRF-1 ",
    notas: "",
    confirmado: true,
    ...extra,
  });

  beforeAll(async () => {
    cliente = (await fixtura_ventas("Ana & Co")).cliente;
    bcr = await crear_cuenta_banco({ nombre: "BCR", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
    dolares = await crear_cuenta_banco({ nombre: "USD", tipo: "banco", moneda: "USD", saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
    cerrada = await crear_cuenta_banco({ nombre: "Cerrada", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
    await editar_cuenta_banco(cerrada, { nombre: "Cerrada", activa: false });
  });

  it("posts a receipt, stores it with its application and movement, and pays the invoice in two parts", async () => {
    const fac = await factura(cliente, 100_000);
    const numero = (await fila_documento(fac))!.numero!;
    const primero = await registrar_cobro(cobro(fac, 40_000));
    expect(await fila_documento(fac)).toMatchObject({ estado: "emitida", aplicado_c: 40_000 });
    const c = await leer_fila<Record<string, unknown>>(
      "SELECT cliente_id, fecha, monto_c, moneda, tipo_cambio, metodo, referencia, notas, cuenta_banco_id, asiento_id, anulado " +
        "FROM cuenzo_cobros WHERE id = ?",
      [primero],
    );
    expect(c).toMatchObject({ cliente_id: cliente, monto_c: 40_000, moneda: "CRC", tipo_cambio: 1, metodo: "Transferencia", referencia: "TRF-1", notas: null, cuenta_banco_id: bcr, anulado: null });
    const asiento = await leer_fila("SELECT descripcion, origen, origen_id, estado, moneda FROM cuenzo_asientos WHERE id = ?", [c!["asiento_id"] as string]);
    expect(asiento).toEqual({ descripcion: `Cobro de ${numero} · Ana & Co`, origen: "cobro", origen_id: primero, estado: "mayorizado", moneda: "CRC" });
    const lineas = await lineas_de_asiento(c!["asiento_id"] as string);
    expect(lineas.map((l) => [l.codigo, l.debe_c, l.haber_c])).toEqual([
      ["1.1.02.01", 40_000, 0],
      ["1.1.03", 0, 40_000],
    ]);
    expect(await movimiento_de(primero)).toMatchObject({
      cuenta_banco_id: bcr,
      tipo: "ingreso",
      monto_c: 40_000,
      descripcion: `Cobro ${numero} · Ana & Co`,
      referencia: "TRF-1",
      categoria_id: "cat-ventas",
      conciliado: 0,
      asiento_id: c!["asiento_id"],
    });
    const apl = await leer_filas("SELECT documento_id, origen, monto_c, asiento_id FROM cuenzo_aplicaciones WHERE origen_id = ?", [primero]);
    expect(apl).toEqual([{ documento_id: fac, origen: "cobro", monto_c: 40_000, asiento_id: c!["asiento_id"] }]);

    // The rest, with a blank method and a reference: the invoice is paid.
    await registrar_cobro(cobro(fac, 60_000, { metodo: "  ", referencia: "DEP-2" }));
    expect(await fila_documento(fac)).toMatchObject({ estado: "pagada", aplicado_c: 100_000 });
    const lista = await leer_cobros();
    expect(lista.filter((x) => x.documento_id === fac).map((x) => [x.factura, x.metodo, x.monto_c, x.cuenta, x.cliente])).toEqual([
      [numero, "", 60_000, "BCR", "Ana & Co"],
      [numero, "Transferencia", 40_000, "BCR", "Ana & Co"],
    ]);
  });

  it("takes the movement's id from its caller", async () => {
    const fac = await factura(cliente, 5_000);
    const mov = nuevo_id();
    const lote = await armar_cobro(cobro(fac, 5_000), mov);
    expect(lote.movimientoId).toBe(mov);
    await escribir_lote(lote.sentencias);
    expect(await movimiento_de(lote.cobroId)).toMatchObject({ id: mov });
  });

  it("refuses bad input with its code before writing anything", async () => {
    const fac = await factura(cliente, 10_000);
    const borrador = await guardar_documento({
      tipo: "factura",
      cliente_id: cliente,
      fecha: "2026-03-01",
      moneda: "CRC",
      lineas: [renglon(null, 10_000, { tasa: 0, impuesto_id: "imp-0" })],
    });
    const anulada = await factura(cliente, 10_000);
    await anular_factura(anulada, "Emitida por error");
    const casos: [string, DatosCobro, string][] = [
      ["not confirmed", cobro(fac, 100, { confirmado: false }), "cobro_sin_confirmar"],
      ["zero", cobro(fac, 0), "monto_invalido"],
      ["negative", cobro(fac, -100), "monto_invalido"],
      ["fractional", cobro(fac, 10.5), "monto_invalido"],
      ["no method, reference or notes", cobro(fac, 100, { metodo: " ", referencia: "", notas: null }), "cobro_sin_referencia"],
      ["a draft", cobro(borrador, 100), "factura_no_cobrable"],
      ["a voided invoice", cobro(anulada, 100), "factura_no_cobrable"],
      ["no invoice", cobro("no-hay", 100), "factura_no_cobrable"],
      ["one cent above the balance", cobro(fac, 10_001), "monto_mayor_que_saldo"],
      ["an account of another currency", cobro(fac, 100, { cuenta_banco_id: dolares }), "moneda_distinta"],
      ["an inactive account", cobro(fac, 100, { cuenta_banco_id: cerrada }), "cuenta_requerida"],
      ["no account", cobro(fac, 100, { cuenta_banco_id: "" }), "cuenta_requerida"],
    ];
    const antes = await cuentas_de_filas();
    for (const [caso, datos, codigo] of casos) expect(await falla_de(registrar_cobro(datos)), caso).toBe(codigo);
    expect(await cuentas_de_filas()).toEqual(antes);
    expect(await fila_documento(fac)).toMatchObject({ estado: "emitida", aplicado_c: 0 });
  });

  it("sends a receipt built twice from the same read once: the second fails with dato_cambiado and writes nothing", async () => {
    const fac = await factura(cliente, 30_000);
    const primera = await lote_de(() => registrar_cobro(cobro(fac, 30_000)));
    const segunda = await lote_de(() => registrar_cobro(cobro(fac, 30_000)));
    await escribir_lote(primera);
    const antes = await cuentas_de_filas();
    expect(await falla_de(escribir_lote(segunda))).toMatch(/dato_cambiado/);
    expect(await cuentas_de_filas()).toEqual(antes);
    expect(await fila_documento(fac)).toMatchObject({ estado: "pagada", aplicado_c: 30_000 });
  });

  it("voids a receipt: mirror entry, receipt, movement and application stamped, the invoice open again", async () => {
    const fac = await factura(cliente, 20_000);
    const id = await registrar_cobro(cobro(fac, 20_000));
    expect((await fila_documento(fac))!.estado).toBe("pagada");
    await anular_cobro(id, "2026-03-20");
    const c = await leer_fila<{ anulado: string | null; asiento_id: string; asiento_anulacion_id: string }>(
      "SELECT anulado, asiento_id, asiento_anulacion_id FROM cuenzo_cobros WHERE id = ?",
      [id],
    );
    expect(c!.anulado).not.toBeNull();
    expect(await leer_fila("SELECT fecha, descripcion, origen, origen_id, revierte_id FROM cuenzo_asientos WHERE id = ?", [c!.asiento_anulacion_id])).toEqual({
      fecha: "2026-03-20",
      descripcion: "Cobro anulado",
      origen: "cobro_anulado",
      origen_id: id,
      revierte_id: c!.asiento_id,
    });
    expect(await movimiento_de(id)).toMatchObject({ asiento_anulacion_id: c!.asiento_anulacion_id });
    expect((await movimiento_de(id))!["anulado"]).not.toBeNull();
    expect((await leer_fila<{ anulado: string | null }>("SELECT anulado FROM cuenzo_aplicaciones WHERE origen_id = ?", [id]))!.anulado).not.toBeNull();
    expect(await fila_documento(fac)).toMatchObject({ estado: "emitida", aplicado_c: 0 });
    expect((await leer_cobros()).find((x) => x.id === id)).toMatchObject({ factura: (await fila_documento(fac))!.numero });
    // A second void does nothing.
    const antes = await cuentas_de_filas();
    await anular_cobro(id);
    await anular_cobro("no-hay");
    expect(await cuentas_de_filas()).toEqual(antes);
  });

  it("refuses to void a receipt whose movement is reconciled, also in a void built before the reconciliation", async () => {
    const fac = await factura(cliente, 8_000);
    const id = await registrar_cobro(cobro(fac, 8_000));
    const temprano = await lote_de(() => anular_cobro(id));
    await conciliar_movimiento(
      (await leer_fila<{ id: string }>("SELECT id FROM cuenzo_movimientos WHERE origen = 'cobro' AND origen_id = ?", [id]))!.id,
    );
    const antes = await cuentas_de_filas();
    expect(await falla_de(anular_cobro(id))).toBe("movimiento_conciliado");
    expect(await falla_de(escribir_lote(temprano))).toMatch(/dato_cambiado/);
    expect(await cuentas_de_filas()).toEqual(antes);
    expect(await fila_documento(fac)).toMatchObject({ estado: "pagada" });
  });

  it("sends a void built twice from the same read once", async () => {
    const fac = await factura(cliente, 9_000);
    const id = await registrar_cobro(cobro(fac, 9_000));
    const primera = await lote_de(() => anular_cobro(id));
    const segunda = await lote_de(() => anular_cobro(id));
    await escribir_lote(primera);
    const antes = await cuentas_de_filas();
    expect(await falla_de(escribir_lote(segunda))).toMatch(/dato_cambiado/);
    expect(await cuentas_de_filas()).toEqual(antes);
    expect(await fila_documento(fac)).toMatchObject({ estado: "emitida", aplicado_c: 0 });
  });
});

describe.skipIf(!listo)("credit balances", () => {
  usar_libros_prueba();
  let cliente = "";
  let otro = "";
  beforeAll(async () => {
    cliente = (await fixtura_ventas("Bruno")).cliente;
    otro = (await fixtura_ventas("Carla")).cliente;
  });

  it("applies a balance of 20.00 to 50.00 open and then 5.00 to 5.00 open, leaving 15.00", async () => {
    const grande = await factura(cliente, 5_000);
    const chica = await factura(cliente, 500);
    const nc20 = await nota_credito(cliente, 2_000);
    await aplicar_saldo_a_favor(nc20, grande, "2026-03-05");
    expect(await fila_documento(nc20)).toMatchObject({ aplicado_c: 2_000, estado: "emitida" });
    expect(await fila_documento(grande)).toMatchObject({ aplicado_c: 2_000, estado: "emitida" });
    expect((await leer_saldos_a_favor()).some((s) => s.nota_id === nc20)).toBe(false);
    const apl = await leer_fila<{ origen: string; monto_c: number; asiento_id: string }>(
      "SELECT origen, monto_c, asiento_id FROM cuenzo_aplicaciones WHERE origen_id = ? AND documento_id = ?",
      [nc20, grande],
    );
    expect(apl).toMatchObject({ origen: "nota_credito", monto_c: 2_000 });
    const asiento = await leer_fila("SELECT descripcion, origen, origen_id FROM cuenzo_asientos WHERE id = ?", [apl!.asiento_id]);
    expect(asiento).toEqual({
      descripcion: `Saldo a favor de ${(await fila_documento(nc20))!.numero} aplicado a ${(await fila_documento(grande))!.numero}`,
      origen: "saldo_favor",
      origen_id: nc20,
    });
    expect((await lineas_de_asiento(apl!.asiento_id)).map((l) => [l.codigo, l.debe_c, l.haber_c])).toEqual([
      ["2.1.07", 2_000, 0],
      ["1.1.03", 0, 2_000],
    ]);

    const nc_otra = await nota_credito(cliente, 2_000);
    await aplicar_saldo_a_favor(nc_otra, chica, "2026-03-06");
    expect(await fila_documento(chica)).toMatchObject({ aplicado_c: 500, estado: "pagada" });
    expect((await leer_saldos_a_favor()).find((s) => s.nota_id === nc_otra)).toMatchObject({ disponible_c: 1_500, original_c: 2_000, cliente: "Bruno" });
  });

  it("refuses what cannot be applied, writing nothing", async () => {
    const nc = await nota_credito(cliente, 1_000);
    const de_otro = await factura(otro, 1_000);
    const pagada = await factura(cliente, 300);
    await aplicar_saldo_a_favor(nc, pagada);
    const dolares = await factura(cliente, 1_000, "USD");
    const vacia = await nota_credito(cliente, 300);
    const abierta = await factura(cliente, 300);
    await aplicar_saldo_a_favor(vacia, abierta);
    const otra_abierta = await factura(cliente, 300);
    const antes = await cuentas_de_filas();
    const casos: [string, string, string, string][] = [
      ["not a credit note", de_otro, de_otro, "no_existe"],
      ["a paid invoice", nc, pagada, "factura_no_cobrable"],
      ["another client", nc, de_otro, "cliente_distinto"],
      ["another currency", nc, dolares, "moneda_distinta"],
      ["a used-up note", vacia, otra_abierta, "sin_saldo"],
    ];
    for (const [caso, nota, fac, codigo] of casos) expect(await falla_de(aplicar_saldo_a_favor(nota, fac)), caso).toBe(codigo);
    expect(await cuentas_de_filas()).toEqual(antes);
  });

  it("sends an application built twice from the same read once", async () => {
    const nc = await nota_credito(cliente, 700);
    const fac = await factura(cliente, 700);
    const primera = await lote_de(() => aplicar_saldo_a_favor(nc, fac));
    const segunda = await lote_de(() => aplicar_saldo_a_favor(nc, fac));
    await escribir_lote(primera);
    const antes = await cuentas_de_filas();
    expect(await falla_de(escribir_lote(segunda))).toMatch(/dato_cambiado/);
    expect(await cuentas_de_filas()).toEqual(antes);
  });
});
