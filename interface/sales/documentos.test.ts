// Invoices, quotes and credit notes against a real database: numbering, postings, voids, conversions,
// the refusals of bad input, and that a batch built on a stale read (a double click) fails whole.
// The books audit runs after every case.
import { describe, expect, it } from "vitest";

import { armar_asiento, cuenta_por_rol } from "../ledger/asientos";
import { guardar_contador } from "../ledger/contadores";
import { leer_fila, leer_filas } from "../ledger/datos";
import { hoy, sumar_dias } from "../ledger/fechas";
import { lote_de, libros_disponibles } from "../ledger/prueba_libros";
import { usar_libros_prueba } from "../audit/libros_auditados";
import { guardar_ajuste } from "../shell/ajustes";
import { guardar_cliente } from "./clientes";
import { aplicar_saldo_a_favor } from "./cobros";
import { facturas_pendientes, leer_documento, leer_lineas_documento } from "./documento_fila";
import {
  anular_factura,
  anular_nota_credito,
  borrar_documento,
  cambiar_estado_cotizacion,
  convertir_cotizacion,
  emitir_factura,
  emitir_nota_credito,
  guardar_documento,
  type DatosDocumento,
} from "./documentos";
import {
  contador,
  escribir_lote,
  falla_de,
  fila_documento,
  fixtura_ventas,
  huella,
  lineas_de_asiento,
  renglon,
  type FixturaVentas,
} from "./prueba_ventas";

const listo = await libros_disponibles();

let f: FixturaVentas;

const borrador = (tipo: DatosDocumento["tipo"], lineas = [renglon(null, 10000)], extra: Partial<DatosDocumento> = {}) =>
  guardar_documento({ tipo, cliente_id: f.cliente, fecha: "2026-03-01", moneda: "CRC", lineas, ...extra });

async function factura_emitida(lineas = [renglon(null, 10000, { tasa: 0, impuesto_id: "imp-0" })]) {
  const id = await borrador("factura", lineas);
  await emitir_factura(id);
  return id;
}

/**
 * Pays part of an invoice with the customer's credit from a note that names no invoice, so the invoice's
 * open balance is below its total while no note names it.
 */
async function abonar(factura: string, monto_c: number) {
  const nota = await borrador("nota_credito", [renglon(null, monto_c, { tasa: 0, impuesto_id: "imp-0" })]);
  await emitir_nota_credito(nota);
  await aplicar_saldo_a_favor(nota, factura, "2026-03-01");
}

describe.skipIf(!listo)("sales documents in a real database", () => {
  usar_libros_prueba();

  it("numbers invoices and credit notes at issue and quotes at creation, and a failed batch spends none", async () => {
    f = await fixtura_ventas();
    const cot = await borrador("cotizacion");
    expect((await fila_documento(cot))!.numero).toBe("COT-00001");
    const fac = await borrador("factura");
    expect((await fila_documento(fac))!.numero).toBeNull();
    // A batch that fails after taking the number rolls the number back with everything else.
    const lote = await lote_de(() => emitir_factura(fac));
    const antes = await huella();
    expect(await falla_de(escribir_lote([...lote, { sql: "SELECT 'sin_espacio'", params: [] }]))).toContain("sin_espacio");
    expect(await huella()).toEqual(antes);
    await emitir_factura(fac);
    expect((await fila_documento(fac))!.numero).toBe("FAC-00001");
    const nc = await borrador("nota_credito");
    await emitir_nota_credito(nc);
    expect((await fila_documento(nc))!.numero).toBe("NC-00001");
    // A quote deleted as a draft leaves a gap.
    await borrar_documento(cot);
    expect((await fila_documento(await borrador("cotizacion")))!.numero).toBe("COT-00002");
    await guardar_contador("factura", "FAC-", 123456);
    const grande = await borrador("factura");
    await emitir_factura(grande);
    expect((await fila_documento(grande))!.numero).toBe("FAC-123456");
  });

  it("posts an invoice of goods and a discounted service with IVA, due 30 days after its date", async () => {
    const id = await borrador("factura", [
      renglon(f.bien, 10000),
      renglon(f.servicio, 5000, { descuento_pct: 20 }),
    ]);
    expect(await leer_documento(id)).toMatchObject({ subtotal_c: 14000, descuento_c: 1000, impuesto_c: 1820, total_c: 15820 });
    await emitir_factura(id);
    const d = (await fila_documento(id))!;
    expect(d).toMatchObject({ estado: "emitida", vence: "2026-03-31" });
    const asiento = await leer_fila("SELECT descripcion, origen, origen_id, estado, fecha FROM cuenzo_asientos WHERE id = ?", [
      d.asiento_id,
    ]);
    expect(asiento).toEqual({ descripcion: "Factura a Ana Mora", origen: "factura", origen_id: id, estado: "mayorizado", fecha: "2026-03-01" });
    expect(await lineas_de_asiento(d.asiento_id)).toEqual([
      { codigo: "1.1.03", debe_c: 15820, haber_c: 0, detalle: null },
      { codigo: "4.1.03", debe_c: 1000, haber_c: 0, detalle: "Descuentos" },
      { codigo: "4.1.01", debe_c: 0, haber_c: 10000, detalle: null },
      { codigo: "4.1.02", debe_c: 0, haber_c: 5000, detalle: null },
      { codigo: "2.1.03", debe_c: 0, haber_c: 1820, detalle: null },
    ]);
  });

  it("dates an issued invoice without a due date 30 days after its date, whatever the payment term setting", async () => {
    await guardar_ajuste("plazoPago", 45);
    try {
      const id = await borrador("factura", [renglon(null, 5000)], { fecha: "2026-04-10" });
      await emitir_factura(id);
      expect((await fila_documento(id))!.vence).toBe("2026-05-10");
    } finally {
      await escribir_lote([{ sql: "DELETE FROM cuenzo_ajustes WHERE clave = 'plazoPago'", params: [] }]);
    }
  });

  it("drops the empty lines of the entry and keeps an invoice's own due date", async () => {
    const tres = await borrador("factura", [renglon(null, 5000)], { vence: "2026-03-10" });
    await emitir_factura(tres);
    const d = (await fila_documento(tres))!;
    expect(d.vence).toBe("2026-03-10");
    expect((await lineas_de_asiento(d.asiento_id)).map((l) => l.codigo)).toEqual(["1.1.03", "4.1.02", "2.1.03"]);
    const dos = await factura_emitida();
    expect((await lineas_de_asiento((await fila_documento(dos))!.asiento_id)).map((l) => l.codigo)).toEqual(["1.1.03", "4.1.02"]);
  });

  it("refuses bad input with nothing written and no number spent", async () => {
    const antes = await huella();
    expect(await falla_de(borrador("factura", []))).toBe("sin_lineas");
    expect(await falla_de(borrador("factura", [renglon(null, -5)]))).toBe("monto_invalido");
    expect(await falla_de(borrador("factura", [renglon(null, 100, { cantidad: Number.NaN })]))).toBe("cantidad_invalida");
    expect(await falla_de(borrador("factura", [renglon(null, 2 ** 53)]))).toBe("monto_invalido");
    expect(await falla_de(guardar_documento({ tipo: "factura", cliente_id: null, fecha: "2026-03-01", moneda: "CRC", lineas: [renglon(null, 1)] }))).toBe(
      "cliente_requerido",
    );
    const cero = await borrador("factura", [renglon(null, 0)]);
    expect(await falla_de(emitir_factura(cero))).toBe("total_cero");
    await borrar_documento(cero);
    expect(await huella()).toEqual(antes);
    const emitida = await factura_emitida();
    const despues = await huella();
    expect(await falla_de(borrador("factura", [renglon(null, 1)], { id: emitida }))).toBe("documento_emitido");
    expect(await falla_de(emitir_factura(emitida))).toBe("documento_emitido");
    expect(await falla_de(borrador("factura", [renglon(null, 1)], { id: "no-hay" }))).toBe("no_existe");
    // The schema refuses a changed amount of an issued invoice, while its reminder date may change.
    expect(await falla_de(escribir_lote([{ sql: "UPDATE cuenzo_documentos SET total_c = 1 WHERE id = ?", params: [emitida] }]))).toContain(
      "documento_emitido",
    );
    await escribir_lote([{ sql: "UPDATE cuenzo_documentos SET recordatorio = '2026-03-05' WHERE id = ?", params: [emitida] }]);
    await borrar_documento(emitida);
    expect((await fila_documento(emitida))!.estado).toBe("emitida");
    expect({ ...(await huella()) }).toEqual(despues);
  });

  it("issues a draft once when the issue is sent twice from the same read", async () => {
    const id = await borrador("factura");
    const primero = await lote_de(() => emitir_factura(id));
    const segundo = await lote_de(() => emitir_factura(id));
    await escribir_lote(primero);
    const antes = await huella();
    expect(await falla_de(escribir_lote(segundo))).toContain("dato_cambiado");
    expect(await huella()).toEqual(antes);
  });

  it("voids an issued invoice with a mirror entry, once, and refuses one with something applied", async () => {
    const id = await factura_emitida();
    const primero = await lote_de(() => anular_factura(id, "  Error de precio  ", "2026-03-05"));
    const segundo = await lote_de(() => anular_factura(id, "otra vez", "2026-03-05"));
    await escribir_lote(primero);
    const antes = await huella();
    expect(await falla_de(escribir_lote(segundo))).toContain("dato_cambiado");
    expect(await huella()).toEqual(antes);
    const d = (await fila_documento(id))!;
    expect(d).toMatchObject({ estado: "anulada", motivo: "Error de precio" });
    const rev = await leer_fila("SELECT descripcion, origen, origen_id, fecha FROM cuenzo_asientos WHERE id = ?", [d.asiento_anulacion_id]);
    expect(rev).toEqual({ descripcion: "Anulación: Error de precio", origen: "factura_anulada", origen_id: id, fecha: "2026-03-05" });
    expect(await lineas_de_asiento(d.asiento_anulacion_id)).toEqual([
      { codigo: "1.1.03", debe_c: 0, haber_c: 10000, detalle: null },
      { codigo: "4.1.02", debe_c: 10000, haber_c: 0, detalle: null },
    ]);
    expect(await leer_fila("SELECT estado FROM cuenzo_asientos WHERE id = ?", [d.asiento_id])).toEqual({ estado: "revertido" });
    expect(await falla_de(anular_factura(id, ""))).toBe("no_se_puede_anular");
    // A draft is deleted instead.
    const b = await borrador("factura");
    await anular_factura(b, "");
    expect(await fila_documento(b)).toBeNull();
  });

  it("applies a credit note within the invoice's balance and sends the rest to the customer's credit", async () => {
    const fac = await factura_emitida([renglon(null, 5000, { tasa: 0 })]);
    await abonar(fac, 2000);
    const nc = await borrador("nota_credito", [renglon(null, 5000, { tasa: 0 })], { referencia_id: fac, motivo: "Devolución" });
    const primero = await lote_de(() => emitir_nota_credito(nc));
    const segundo = await lote_de(() => emitir_nota_credito(nc));
    await escribir_lote(primero);
    const antes = await huella();
    expect(await falla_de(escribir_lote(segundo))).toContain("dato_cambiado");
    expect(await huella()).toEqual(antes);
    const n = (await fila_documento(nc))!;
    expect(n).toMatchObject({ estado: "emitida", aplicado_c: 3000 });
    expect(await fila_documento(fac)).toMatchObject({ estado: "pagada", aplicado_c: 5000 });
    expect(await lineas_de_asiento(n.asiento_id)).toEqual([
      { codigo: "4.1.03", debe_c: 5000, haber_c: 0, detalle: null },
      { codigo: "1.1.03", debe_c: 0, haber_c: 3000, detalle: null },
      { codigo: "2.1.07", debe_c: 0, haber_c: 2000, detalle: "Saldo a favor del cliente" },
    ]);
    expect(
      await leer_fila("SELECT documento_id, origen, monto_c, asiento_id FROM cuenzo_aplicaciones WHERE origen_id = ?", [nc]),
    ).toEqual({ documento_id: fac, origen: "nota_credito", monto_c: 3000, asiento_id: n.asiento_id });
    // The invoice's whole total is credited: a further note is refused.
    const otra = await borrador("nota_credito", [renglon(null, 1000, { tasa: 0 })], { referencia_id: fac });
    expect(await falla_de(emitir_nota_credito(otra))).toBe("nota_excede_factura");
    // Voiding the first note gives the invoice its balance back, once.
    const v1 = await lote_de(() => anular_nota_credito(nc, "", "2026-03-09"));
    const v2 = await lote_de(() => anular_nota_credito(nc, "", "2026-03-09"));
    await escribir_lote(v1);
    const tras = await huella();
    expect(await falla_de(escribir_lote(v2))).toContain("dato_cambiado");
    expect(await huella()).toEqual(tras);
    expect(await fila_documento(nc)).toMatchObject({ estado: "anulada", aplicado_c: 0 });
    expect(await fila_documento(fac)).toMatchObject({ estado: "emitida", aplicado_c: 2000 });
    expect(await leer_fila("SELECT anulado IS NOT NULL AS anulada FROM cuenzo_aplicaciones WHERE origen_id = ?", [nc])).toEqual({ anulada: 1 });
    expect(await leer_fila("SELECT descripcion FROM cuenzo_asientos WHERE id = ?", [(await fila_documento(nc))!.asiento_anulacion_id])).toEqual({
      descripcion: "Anulación: nota de crédito anulada",
    });
    expect((await facturas_pendientes()).map((d) => d.id)).toContain(fac);
  });

  it("refuses a credit note against another customer's, another currency's, a draft or a voided invoice", async () => {
    const fac = await factura_emitida();
    const anulada = await factura_emitida();
    const otro = await guardar_cliente({ nombre: "Otro" });
    const casos: [Partial<DatosDocumento>, string][] = [
      [{ cliente_id: otro }, "cliente_distinto"],
      [{ moneda: "USD" }, "moneda_distinta"],
      [{ referencia_id: anulada }, "factura_no_valida"],
    ];
    for (const [extra, codigo] of casos) {
      const nc = await borrador("nota_credito", [renglon(null, 100)], { referencia_id: fac, ...extra });
      // A note saved on an invoice that was voided after.
      if (extra.referencia_id === anulada) await anular_factura(anulada, "Se facturó por error", "2026-03-02");
      const antes = await huella();
      expect(await falla_de(emitir_nota_credito(nc))).toBe(codigo);
      expect(await huella()).toEqual(antes);
    }
    // A note is not even saved on a draft or a voided invoice: a draft it named could not be deleted.
    for (const referencia_id of [await borrador("factura"), anulada]) {
      const previa = await huella();
      expect(await falla_de(borrador("nota_credito", [renglon(null, 100)], { referencia_id }))).toBe("factura_no_valida");
      expect(await huella()).toEqual(previa);
    }
  });

  it("moves quotes only from their allowed states and converts an accepted one into one invoice draft", async () => {
    const sin_dias = await guardar_cliente({ nombre: "Sin días", dias_credito: 0 });
    const q = await guardar_documento({
      tipo: "cotizacion",
      cliente_id: sin_dias,
      fecha: "2026-03-01",
      vence: "2026-03-20",
      moneda: "USD",
      notas: "Gracias",
      lineas: [renglon(f.bien, 2500, { cantidad: 2, tasa: 4, impuesto_id: "imp-4" })],
    });
    await cambiar_estado_cotizacion(q, "aceptada");
    await cambiar_estado_cotizacion(q, "enviada");
    expect((await fila_documento(q))!.estado).toBe("aceptada");
    // An accepted quote may still be edited and stays accepted.
    await guardar_documento({ id: q, tipo: "cotizacion", cliente_id: sin_dias, fecha: "2026-03-02", vence: "2026-03-20", moneda: "USD",
      notas: "Gracias", lineas: [renglon(f.bien, 2500, { cantidad: 2, tasa: 4, impuesto_id: "imp-4" })] });
    expect((await fila_documento(q))!.estado).toBe("aceptada");
    // The rate's value changes later; the invoice keeps the quote's stored rate.
    await escribir_lote([{ sql: "UPDATE cuenzo_impuestos SET tasa = 5 WHERE id = 'imp-4'", params: [] }]);
    const primero = await lote_de(() => convertir_cotizacion(q));
    const segundo = await lote_de(() => convertir_cotizacion(q));
    await escribir_lote(primero);
    const antes = await huella();
    expect(await falla_de(escribir_lote(segundo))).toContain("dato_cambiado");
    expect(await huella()).toEqual(antes);
    await escribir_lote([{ sql: "UPDATE cuenzo_impuestos SET tasa = 4 WHERE id = 'imp-4'", params: [] }]);
    expect((await fila_documento(q))!.estado).toBe("facturada");
    const fac = await leer_fila<{ id: string }>("SELECT id FROM cuenzo_documentos WHERE referencia_id = ? AND tipo = 'factura'", [q]);
    const d = (await leer_documento(fac!.id))!;
    expect(d).toMatchObject({ estado: "borrador", numero: null, moneda: "USD", fecha: hoy(), vence: sumar_dias(hoy(), 30), notas: "Gracias", total_c: 5200 });
    expect((await leer_lineas_documento(d.id)).map((l) => [l.tasa, l.tipo])).toEqual([[4, "producto"]]);
    expect(await falla_de(convertir_cotizacion(q))).toBe("no_se_puede_convertir");
    expect(await falla_de(borrador("cotizacion", [renglon(null, 1)], { id: q }))).toBe("documento_emitido");
  });

  it("voids a credit note used at issue and later against a second invoice: both get their amounts back, each entry reversed once", async () => {
    const primera = await factura_emitida([renglon(null, 5000, { tasa: 0 })]);
    await abonar(primera, 2000);
    const segunda = await factura_emitida([renglon(null, 4000, { tasa: 0 })]);
    const nc = await borrador("nota_credito", [renglon(null, 5000, { tasa: 0 })], { referencia_id: primera });
    await emitir_nota_credito(nc);
    // The credit balance of 2,000 used later against the second invoice, as a credit application does.
    const uso = armar_asiento({
      fecha: "2026-03-10",
      descripcion: "Saldo a favor aplicado",
      origen: "saldo_favor",
      origen_id: nc,
      moneda: "CRC",
      lineas: [
        { cuenta_id: await cuenta_por_rol("anticipos"), debe_c: 2000, haber_c: 0 },
        { cuenta_id: await cuenta_por_rol("cxc"), debe_c: 0, haber_c: 2000 },
      ],
    });
    await escribir_lote([
      ...uso.sentencias,
      {
        sql:
          "INSERT INTO cuenzo_aplicaciones (id, cliente_id, documento_id, origen, origen_id, monto_c, fecha, asiento_id) " +
          "VALUES ('ap-later', ?, ?, 'nota_credito', ?, 2000, '2026-03-10', ?)",
        params: [f.cliente, segunda, nc, uso.id],
      },
      { sql: "UPDATE cuenzo_documentos SET aplicado_c = aplicado_c + 2000 WHERE id IN (?, ?)", params: [segunda, nc] },
    ]);
    await anular_nota_credito(nc, "Error", "2026-03-12");
    expect(await fila_documento(primera)).toMatchObject({ estado: "emitida", aplicado_c: 2000 });
    expect(await fila_documento(segunda)).toMatchObject({ estado: "emitida", aplicado_c: 0 });
    expect(await fila_documento(nc)).toMatchObject({ estado: "anulada", aplicado_c: 0, motivo: "Error" });
    expect(await leer_fila("SELECT count(*) AS n FROM cuenzo_aplicaciones WHERE origen_id = ? AND anulado IS NULL", [nc])).toEqual({ n: 0 });
    const reversiones = await leer_filas<{ descripcion: string; revierte_id: string }>(
      "SELECT descripcion, revierte_id FROM cuenzo_asientos WHERE origen = 'nota_credito_anulada' AND origen_id = ? ORDER BY numero",
      [nc],
    );
    expect(reversiones).toEqual([
      { descripcion: "Anulación de nota de crédito", revierte_id: uso.id },
      { descripcion: "Anulación: Error", revierte_id: (await fila_documento(nc))!.asiento_id },
    ]);
  });

  it("refuses an edit built before the draft was issued elsewhere, with nothing changed", async () => {
    const id = await borrador("factura");
    const edicion = await lote_de(() => borrador("factura", [renglon(null, 99999)], { id }));
    await emitir_factura(id);
    const antes = await huella();
    expect(await falla_de(escribir_lote(edicion))).toContain("dato_cambiado");
    expect(await huella()).toEqual(antes);
    expect((await leer_documento(id))!.total_c).toBe(11300);
  });
});
