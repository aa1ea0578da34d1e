// The shown state of a document: overdue and partly paid invoices, expired quotes, and every state that
// is shown as stored.
import { describe, expect, it } from "vitest";

import { estado_visible, type FilaDocumento } from "./documento_fila";

const HOY = "2026-03-15";

const documento = (d: Partial<FilaDocumento>): FilaDocumento => ({
  id: "d", tipo: "factura", numero: "FAC-00001", cliente_id: "c", proyecto_id: null, fecha: "2026-02-01", vence: null, moneda: "CRC",
  tipo_cambio: 1, estado: "emitida", subtotal_c: 1000, descuento_c: 0, impuesto_c: 0, total_c: 1000, aplicado_c: 0,
  referencia_id: null, notas: null, terminos: null, motivo: null, recordatorio: null, emitido: null, cliente: "Ana", ...d,
});

describe("estado_visible", () => {
  it.each([
    ["an issued invoice due yesterday, unpaid", { vence: "2026-03-14" }, "vencida"],
    ["an issued invoice due yesterday, partly paid", { vence: "2026-03-14", aplicado_c: 400 }, "vencida"],
    ["an issued invoice due today", { vence: HOY }, "emitida"],
    ["an issued invoice without a due date", { vence: null }, "emitida"],
    ["an issued invoice partly paid, not yet due", { vence: "2026-03-20", aplicado_c: 400 }, "parcial"],
    ["a paid invoice long past its due date", { estado: "pagada", vence: "2026-01-01", aplicado_c: 1000 }, "pagada"],
    ["a voided invoice past its due date", { estado: "anulada", vence: "2026-01-01" }, "anulada"],
    ["a draft quote that expired yesterday", { tipo: "cotizacion", estado: "borrador", vence: "2026-03-14" }, "vencida"],
    ["a sent quote that expired yesterday", { tipo: "cotizacion", estado: "enviada", vence: "2026-03-14" }, "vencida"],
    ["a sent quote that expires today", { tipo: "cotizacion", estado: "enviada", vence: HOY }, "enviada"],
    ["an accepted quote past its date", { tipo: "cotizacion", estado: "aceptada", vence: "2026-03-14" }, "aceptada"],
    ["an issued credit note past a date", { tipo: "nota_credito", vence: "2026-03-14" }, "emitida"],
  ] as const)("shows %s as %s", (_caso, d, esperado) => {
    expect(estado_visible(documento(d as Partial<FilaDocumento>), HOY)).toBe(esperado);
  });
});
