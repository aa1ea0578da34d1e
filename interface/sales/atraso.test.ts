import { describe, expect, it } from "vitest";

import { dias_entre } from "../ledger/fechas";
import { TRAMOS, totales_por_tramo, tramo_de_atraso } from "./atraso";

describe("tramo_de_atraso", () => {
  it.each([
    [-15, "al_dia"],
    [0, "al_dia"],
    [1, "d1_30"],
    [30, "d1_30"],
    [31, "d31_60"],
    [60, "d31_60"],
    [61, "d61_90"],
    [90, "d61_90"],
    [91, "mas_90"],
    [400, "mas_90"],
  ])("%i days overdue fall in %s", (dias, tramo) => {
    expect(tramo_de_atraso(dias)).toBe(tramo);
  });

  it.each([
    ["2026-03-31", 0, "al_dia"],
    ["2026-03-30", 1, "d1_30"],
    ["2026-03-01", 30, "d1_30"],
    ["2026-02-28", 31, "d31_60"],
    ["2025-12-31", 90, "d61_90"],
    ["2025-12-30", 91, "mas_90"],
    ["2026-04-10", 0, "al_dia"],
  ])("an invoice due %s is %i days overdue on 2026-03-31, bucket %s", (vence, dias, tramo) => {
    const atraso = Math.max(0, dias_entre(vence, "2026-03-31"));
    expect(atraso).toBe(dias);
    expect(tramo_de_atraso(atraso)).toBe(tramo);
  });

  it("keeps the buckets in the order they are shown", () => {
    expect(TRAMOS).toEqual(["al_dia", "d1_30", "d31_60", "d61_90", "mas_90"]);
  });
});

describe("totales_por_tramo", () => {
  it("sums per currency in the order each currency first occurs, never mixing them", () => {
    const totales = totales_por_tramo([
      { tramo: "d1_30", saldo_c: 1000, moneda: "USD" },
      { tramo: "al_dia", saldo_c: 500, moneda: "CRC" },
      { tramo: "d1_30", saldo_c: 250, moneda: "USD" },
      { tramo: "mas_90", saldo_c: 7, moneda: "CRC" },
    ]);
    expect([...totales.keys()]).toEqual(["USD", "CRC"]);
    expect(totales.get("USD")).toEqual({ al_dia: 0, d1_30: 1250, d31_60: 0, d61_90: 0, mas_90: 0 });
    expect(totales.get("CRC")).toEqual({ al_dia: 500, d1_30: 0, d31_60: 0, d61_90: 0, mas_90: 7 });
  });

  it("gives no currency for no rows", () => {
    expect(totales_por_tramo([]).size).toBe(0);
  });
});
