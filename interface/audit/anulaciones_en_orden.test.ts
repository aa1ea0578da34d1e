// The void of an invoice against a real database: an invoice that a standing credit note names is not
// voided until the note is. The whole books audit runs after each test.
import { describe, expect, it } from "vitest";

import { crear_cuenta_banco } from "../accounts/cuentas_banco";
import { anular_movimiento } from "../accounts/movimientos";
import { anular_gasto, anular_pago, pagar_gasto, registrar_gasto } from "../expenses/gastos";
import { escribir_lote, leer_fila } from "../ledger/datos";
import { libros_disponibles, lote_de } from "../ledger/prueba_libros";
import { conciliar_con_categoria, conciliar_con_documento, deshacer_conciliacion } from "../reconciliation/acciones";
import { linea_prueba } from "../reconciliation/prueba_conciliacion";
import { cifras_iva_mes } from "../reports/iva";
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
    const febrero = await cifras_iva_mes("2025-02-15", await leer_tipos_cambio());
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
});
