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
    ["an issued invoice due yesterday, unpaid", "vencida", { vence: "2026-03-14" }],
    ["an issued invoice due yesterday, partly paid", "vencida", { vence: "2026-03-14", aplicado_c: 400 }],
    ["an issued invoice due today", "emitida", { vence: HOY }],
    ["an issued invoice without a due date", "emitida", { vence: null }],
    ["an issued invoice partly paid, not yet due", "parcial", { vence: "2026-03-20", aplicado_c: 400 }],
    ["a paid invoice long past its due date", "pagada", { estado: "pagada", vence: "2026-01-01", aplicado_c: 1000 }],
    ["a voided invoice past its due date", "anulada", { estado: "anulada", vence: "2026-01-01" }],
    ["a draft quote that expired yesterday", "vencida", { tipo: "cotizacion", estado: "borrador", vence: "2026-03-14" }],
    ["a sent quote that expired yesterday", "vencida", { tipo: "cotizacion", estado: "enviada", vence: "2026-03-14" }],
    ["a sent quote that expires today", "enviada", { tipo: "cotizacion", estado: "enviada", vence: HOY }],
    ["an accepted quote past its date", "aceptada", { tipo: "cotizacion", estado: "aceptada", vence: "2026-03-14" }],
    ["an issued credit note past a date", "emitida", { tipo: "nota_credito", vence: "2026-03-14" }],
  ] as const)("shows %s as %s", (_caso, esperado, d) => {
    expect(estado_visible(documento(d as Partial<FilaDocumento>), HOY)).toBe(esperado);
  });
});
