import { describe, expect, it } from "vitest";

import { estado_vencimiento_iva, type RegistroDePago } from "./vencimiento_iva";

const registro = (tipo: RegistroDePago["tipo"], hasta: string, pagado: string | null = null, impuesto: RegistroDePago["impuesto"] = "iva"): RegistroDePago => ({
  impuesto,
  tipo,
  hasta,
  pagado,
});

describe("estado_vencimiento_iva", () => {
  // November's IVA, due on 15 December.
  it.each<[string, string, number, RegistroDePago[], string]>([
    ["the day after the due date, something to pay, nothing paid", "2026-12-16", 2_762_559, [], "vencido"],
    ["on the due date itself", "2026-12-15", 2_762_559, [], "por_vencer"],
    ["before the due date", "2026-12-01", 2_762_559, [], "por_vencer"],
    ["past, but nothing to pay", "2026-12-17", 0, [], "por_vencer"],
    ["past, paid by a record of kind pago", "2026-12-17", 2_762_559, [registro("pago", "2026-11-30")], "por_vencer"],
    ["past, a declaration with a payment date", "2026-12-17", 2_762_559, [registro("declaracion", "2026-11-30", "2026-12-14")], "por_vencer"],
    ["past, only a declaration without payment", "2026-12-17", 2_762_559, [registro("declaracion", "2026-11-30")], "vencido"],
    ["past, the payment is October's", "2026-12-17", 2_762_559, [registro("pago", "2026-10-31")], "vencido"],
    ["past, the payment is of the income tax", "2026-12-17", 2_762_559, [registro("pago", "2026-11-30", "2026-12-10", "renta")], "vencido"],
    ["past, a payment whose period ends in November though it starts earlier", "2026-12-17", 100, [registro("pago", "2026-11-15")], "por_vencer"],
  ])("%s: %s", (_caso, hoy, a_pagar, registros, esperado) => {
    expect(estado_vencimiento_iva("2026-11", "2026-12-15", hoy, a_pagar, registros)).toBe(esperado);
  });
});
