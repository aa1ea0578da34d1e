// The void of an invoice, a credit note or an expense against a real database: dated on or after its
// document and every receipt, payment, credit application and credit note that acted on it, those voided
// since included (and their voids); those that reconciliation made from statement lines too. An invoice
// that a standing credit note names is not voided until the note is. The whole books audit runs after
// each test.
import { describe, expect, it } from "vitest";

import { crear_cuenta_banco } from "../accounts/cuentas_banco";
import { anular_movimiento } from "../accounts/movimientos";
import { anular_gasto, anular_pago, pagar_gasto, registrar_gasto } from "../expenses/gastos";
import { escribir_lote, leer_fila } from "../ledger/datos";
import { libros_disponibles, lote_de } from "../ledger/prueba_libros";
import { conciliar_con_categoria, conciliar_con_documento, deshacer_conciliacion } from "../reconciliation/acciones";
import { linea_prueba } from "../reconciliation/prueba_conciliacion";
import { cifras_iva_meses } from "../reports/iva";
import { leer_tipos_cambio } from "../reports/tipos_cambio";
import { anular_cobro, aplicar_saldo_a_favor, leer_saldos_a_favor, registrar_cobro } from "../sales/cobros";
import { anular_factura, anular_nota_credito, emitir_factura, emitir_nota_credito, guardar_documento } from "../sales/documentos";
import { falla_de, fila_documento, fixtura_ventas, huella, renglon } from "../sales/prueba_ventas";
import { usar_libros_prueba } from "./libros_auditados";

const listo = await libros_disponibles();

/** The code of a refusal and the date it names (`fecha_anterior`: the day to follow). */
async function rechazo(p: Promise<unknown>): Promise<[string, string | undefined] | null> {
  try {
    await p;
    return null;
  } catch (e) {
    const { codigo, fecha } = e as { codigo?: string; fecha?: string };
    return [codigo ?? (e as Error).message, fecha];
  }
}

describe.skipIf(!listo)("voids against what acted on their documents", () => {
  usar_libros_prueba();
  let banco = "";
  let cliente = "";
  const cuenta = async () => {
    banco ||= await crear_cuenta_banco({ nombre: "Banco", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
    cliente ||= (await fixtura_ventas("Clienta de anulaciones")).cliente;
    return { banco, cliente };
  };
  const factura = async (fecha: string, precio_c: number, tasa = 0) => {
    const { cliente } = await cuenta();
    const id = await guardar_documento({ tipo: "factura", cliente_id: cliente, fecha, moneda: "CRC",
      lineas: [renglon(null, precio_c, tasa === 0 ? { tasa: 0, impuesto_id: "imp-0" } : {})] });
    await emitir_factura(id);
    return id;
  };
  const nota = async (fecha: string, total_c: number, referencia_id: string | null, tasa = 0) => {
    const { cliente } = await cuenta();
    const id = await guardar_documento({ tipo: "nota_credito", cliente_id: cliente, fecha, moneda: "CRC", referencia_id,
      motivo: "Devolución", lineas: [renglon(null, total_c, tasa === 0 ? { tasa: 0, impuesto_id: "imp-0" } : {})] });
    await emitir_nota_credito(id);
    return id;
  };
  const cobro = async (documento_id: string, fecha: string, monto_c: number) =>
    registrar_cobro({ documento_id, fecha, monto_c, cuenta_banco_id: (await cuenta()).banco, metodo: "Transferencia", confirmado: true });
  const gasto = (fecha: string, subtotal_c: number) =>
    registrar_gasto({ descripcion: "Papelería", categoria_id: "cat-otros-gastos", fecha, moneda: "CRC", subtotal_c, tasa: 0 });
  const pago = async (gasto_id: string, fecha: string, monto_c: number) =>
    pagar_gasto(gasto_id, { fecha, monto_c, cuenta_banco_id: (await cuenta()).banco, metodo: "Transferencia" });

  it("refuses to void an invoice that a standing credit note names, until the note is voided", async () => {
    // ₡113,000 on 10 February, paid on the 15th, a note for all of it on the 20th (to the customer's
    // credit), the receipt voided on the 25th: the invoice's void on the 26th would leave the note's
    // tax and credit standing for a sale that no longer exists.
    const f = await factura("2025-02-10", 10_000_000, 13);
    const c = await cobro(f, "2025-02-15", 11_300_000);
    const n = await nota("2025-02-20", 10_000_000, f, 13);
    await anular_cobro(c, "2025-02-25");
    const antes = await huella();
    expect(await rechazo(anular_factura(f, "Se facturó por error", "2025-02-26"))).toEqual(["factura_con_nota", undefined]);
    expect(await huella()).toEqual(antes);
    expect((await fila_documento(f))!.estado).toBe("emitida");

    // A void built before a note was issued on the invoice fails whole at the store.
    const g = await factura("2025-02-10", 50_000);
    const anulacion = await lote_de(() => anular_factura(g, "Se facturó por error", "2025-02-26"));
    await nota("2025-02-21", 20_000, g);
    await expect(escribir_lote(anulacion)).rejects.toThrow(/dato_cambiado|factura_con_nota/);
    expect((await fila_documento(g))!.asiento_anulacion_id).toBeNull();

    // The note voided first (on or after its own day), the invoice follows; February nets to nothing.
    expect(await rechazo(anular_nota_credito(n, "Devolución anulada", "2025-02-19"))).toEqual(["fecha_anterior", "2025-02-20"]);
    await anular_nota_credito(n, "Devolución anulada", "2025-02-26");
    await anular_factura(f, "Se facturó por error", "2025-02-26");
    const febrero = (await cifras_iva_meses("2025-02-15", "2025-02-15", await leer_tipos_cambio()))[0]!;
    expect([febrero.debito_c, febrero.notas_c]).toEqual([0, 0]);
    // Before the note's void it held ₡113,000 of customer credit; none is left.
    expect((await leer_saldos_a_favor()).filter((s) => s.nota_id === n)).toEqual([]);
  });

  it("keeps allowing a credit note issued without naming an invoice, and its invoice's void", async () => {
    const f = await factura("2025-03-02", 20_000);
    await nota("2025-03-03", 5_000, null);
    await anular_factura(f, "Se facturó por error", "2025-03-04");
    expect((await fila_documento(f))!.estado).toBe("anulada");
  });

  // Each case: what acted on the document, voided on 5 March; the document's void on the 4th is refused
  // naming the 5th, and on the 5th it is kept.
  it.each([
    ["an invoice after its receipt's void", async () => {
      const f = await factura("2025-03-01", 10_000);
      await anular_cobro(await cobro(f, "2025-03-02", 10_000), "2025-03-05");
      return (fecha: string) => anular_factura(f, "Se facturó por error", fecha);
    }],
    ["an invoice after the void of the credit note applied to it at issue", async () => {
      const f = await factura("2025-03-01", 10_000);
      const n = await nota("2025-03-02", 4_000, f);
      await anular_nota_credito(n, "Devolución anulada", "2025-03-05");
      return (fecha: string) => anular_factura(f, "Se facturó por error", fecha);
    }],
    ["an invoice after the void of a credit balance applied to it", async () => {
      const f = await factura("2025-03-01", 10_000);
      const n = await nota("2025-03-01", 4_000, null);
      await aplicar_saldo_a_favor(n, f, "2025-03-03");
      await anular_nota_credito(n, "Devolución anulada", "2025-03-05");
      return (fecha: string) => anular_factura(f, "Se facturó por error", fecha);
    }],
    ["an expense after its payment's void", async () => {
      const g = await gasto("2025-03-01", 10_000);
      await anular_pago(await pago(g, "2025-03-02", 10_000), "2025-03-05");
      return (fecha: string) => anular_gasto(g, "Registrado dos veces", fecha);
    }],
    ["an invoice after the void of the receipt a statement line made", async () => {
      const f = await factura("2025-03-01", 10_000);
      const linea = await linea_prueba((await cuenta()).banco, "2025-03-02", 10_000, "SINPE");
      await conciliar_con_documento(linea, "factura", f);
      await deshacer_conciliacion(linea.id);
      const c = (await leer_fila<{ origen_id: string }>(
        "SELECT origen_id FROM cuenzo_aplicaciones WHERE documento_id = ? AND origen = 'cobro'", [f]))!.origen_id;
      await anular_cobro(c, "2025-03-05");
      return (fecha: string) => anular_factura(f, "Se facturó por error", fecha);
    }],
    ["an expense after the void of the payment a statement line made", async () => {
      const g = await gasto("2025-03-01", 10_000);
      const linea = await linea_prueba((await cuenta()).banco, "2025-03-02", -10_000, "PAPELERIA");
      await conciliar_con_documento(linea, "gasto", g);
      await deshacer_conciliacion(linea.id);
      const p = (await leer_fila<{ id: string }>("SELECT id FROM cuenzo_pagos WHERE gasto_id = ?", [g]))!.id;
      await anular_pago(p, "2025-03-05");
      return (fecha: string) => anular_gasto(g, "Registrado dos veces", fecha);
    }],
    ["a movement a statement line made, after its own day", async () => {
      const linea = await linea_prueba((await cuenta()).banco, "2025-03-05", -2_000, "COMISION");
      await conciliar_con_categoria(linea, "cat-comisiones");
      await deshacer_conciliacion(linea.id);
      const m = (await leer_fila<{ id: string }>(
        "SELECT id FROM cuenzo_movimientos WHERE fecha = '2025-03-05' AND descripcion = 'COMISION'"))!.id;
      return (fecha: string) => anular_movimiento(m, fecha);
    }],
  ])("voids %s on or after that day", async (_caso, preparar) => {
    const anular = await preparar();
    const antes = await huella();
    expect(await rechazo(anular("2025-03-04"))).toEqual(["fecha_anterior", "2025-03-05"]);
    expect(await huella()).toEqual(antes);
    await anular("2025-03-05");
  });

  it("dates an undated void on the latest day of what acted on its document, when that is after today", async () => {
    const f = await factura("2999-01-01", 10_000);
    await anular_cobro(await cobro(f, "2999-01-02", 10_000), "2999-01-09");
    await anular_factura(f, "Se facturó por error");
    const d = await leer_fila<{ fecha: string }>(
      "SELECT a.fecha FROM cuenzo_documentos d JOIN cuenzo_asientos a ON a.id = d.asiento_anulacion_id WHERE d.id = ?", [f]);
    expect(d).toEqual({ fecha: "2999-01-09" });
  });

  it("refuses a void built before a later act on the document was written", async () => {
    const g = await gasto("2025-04-01", 10_000);
    await anular_pago(await pago(g, "2025-04-02", 10_000), "2025-04-03");
    const anulacion = await lote_de(() => anular_gasto(g, "Registrado dos veces", "2025-04-03"));
    // Meanwhile the expense is paid again and that payment voided on the 9th: the expense stands as it
    // was read, and only the date of what acted on it moved.
    await anular_pago(await pago(g, "2025-04-04", 10_000), "2025-04-09");
    await expect(escribir_lote(anulacion)).rejects.toThrow(/fecha_anterior 2025-04-09/);
    expect((await leer_fila<{ estado: string }>("SELECT estado FROM cuenzo_gastos WHERE id = ?", [g]))!.estado).toBe("pendiente");
  });
});
