import { describe, expect, it } from "vitest";

import {
  cifras_gasto,
  defectos_perfil,
  estado_visto,
  faltas_gasto,
  puede_guardar_gasto,
  puede_pagar,
  vence_por_proveedor,
} from "./formulario_gasto";

describe("the new-expense form", () => {
  it.each([
    ["personal", 0, false],
    ["individual", 13, true],
    ["empresa", 13, true],
    [null, 13, true],
  ] as const)("profile %s starts at %i %% (tax boxes shown: %s)", (perfil, tasa, casillas) => {
    expect(defectos_perfil(perfil)).toEqual({ tasa, casillas });
  });

  it("computes the tax unless typed by hand, and totals what reads", () => {
    expect(cifras_gasto("10.000,00", 13, null)).toEqual({ monto_c: 1_000_000, impuesto_c: 130_000, total_c: 1_130_000, tope_c: 130_000 });
    expect(cifras_gasto("123.45", 13, null)).toEqual({ monto_c: 12_345, impuesto_c: 1_605, total_c: 13_950, tope_c: 1_700 });
    expect(cifras_gasto("100", 13, "0")).toEqual({ monto_c: 10_000, impuesto_c: 0, total_c: 10_000, tope_c: 1_300 });
    expect(cifras_gasto("abc", 13, null)).toEqual({ monto_c: null, impuesto_c: 0, total_c: 0, tope_c: 0 });
    expect(cifras_gasto("100", 13, "x").total_c).toBe(10_000);
    expect(cifras_gasto("₡10 000,00", 13, "₡1 300,00", "CRC")).toEqual({ monto_c: 1_000_000, impuesto_c: 130_000, total_c: 1_130_000, tope_c: 130_000 });
    expect(cifras_gasto("USD 100", 13, null, "CRC").monto_c).toBeNull();
    // In another currency the ceiling is the computed tax and one cent.
    expect(cifras_gasto("10.00", 13, null, "USD")).toEqual({ monto_c: 1_000, impuesto_c: 130, total_c: 1_130, tope_c: 131 });
  });

  it("takes the due date from a supplier's days to pay, only when above 0", () => {
    expect(vence_por_proveedor("2026-03-01", 30, "")).toBe("2026-03-31");
    expect(vence_por_proveedor("2026-03-01", 0, "2026-03-15")).toBe("2026-03-15");
    expect(vence_por_proveedor("2026-03-01", null, "")).toBe("");
  });

  it("blocks a save until description, amount, tax and account are there", () => {
    const bien = { descripcion: "Luz", cifras: cifras_gasto("100", 13, null), ya_pagado: true, hay_cuenta: true };
    expect(puede_guardar_gasto(faltas_gasto(bien))).toBe(true);
    expect(faltas_gasto({ ...bien, descripcion: " " }).descripcion).toBe(true);
    expect(faltas_gasto({ ...bien, cifras: cifras_gasto("0", 13, null) }).monto).toBe(true);
    expect(faltas_gasto({ ...bien, cifras: cifras_gasto("100", 13, "-1") }).impuesto).toBe(true);
    expect(faltas_gasto({ ...bien, cifras: cifras_gasto("100", 13, "13.01") }).impuesto).toBe(true);
    expect(faltas_gasto({ ...bien, cifras: cifras_gasto("100", 13, "13") }).impuesto).toBe(false);
    expect(faltas_gasto({ ...bien, hay_cuenta: false }).cuenta).toBe(true);
    expect(puede_guardar_gasto(faltas_gasto({ ...bien, hay_cuenta: false, ya_pagado: false }))).toBe(true);
  });

  it("enables a payment only within the balance, with an account and a reference", () => {
    const bien = { monto_texto: "100", saldo_c: 10_000, hay_cuenta: true, referencia: "T-1" };
    expect(puede_pagar(bien)).toBe(true);
    expect(puede_pagar({ ...bien, monto_texto: "100.01" })).toBe(false);
    expect(puede_pagar({ ...bien, monto_texto: "0" })).toBe(false);
    expect(puede_pagar({ ...bien, monto_texto: "₡100,00", moneda: "CRC" })).toBe(true);
    expect(puede_pagar({ ...bien, monto_texto: "€100,00", moneda: "CRC" })).toBe(false);
    expect(puede_pagar({ ...bien, hay_cuenta: false })).toBe(false);
    expect(puede_pagar({ ...bien, referencia: "  " })).toBe(false);
  });

  it("shows a pending expense due before today as overdue, one due today as pending", () => {
    expect(estado_visto({ estado: "pendiente", vence: "2026-03-09" }, "2026-03-10")).toBe("vencido");
    expect(estado_visto({ estado: "pendiente", vence: "2026-03-10" }, "2026-03-10")).toBe("pendiente");
    expect(estado_visto({ estado: "pendiente", vence: null }, "2026-03-10")).toBe("pendiente");
    expect(estado_visto({ estado: "pagado", vence: "2026-01-01" }, "2026-03-10")).toBe("pagado");
  });
});
