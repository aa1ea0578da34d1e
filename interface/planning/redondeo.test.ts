import { describe, expect, it } from "vitest";

import { cociente_mitad_arriba, porcentaje_usado } from "./redondeo";

describe("rounding of shown ratios, halves upward", () => {
  it.each<[number, number, number]>([
    [200000, 61, 3279],
    [5, 2, 3],
    [-5, 2, -2],
    [-7, 2, -3],
    [7, 2, 4],
    [1, 3, 0],
    [2, 3, 1],
    [-1, 3, 0],
    [-2, 3, -1],
    [0, 7, 0],
    [9007199254740991, 2, 4503599627370496],
  ])("%d ÷ %d → %d", (n, d, q) => {
    expect(cociente_mitad_arriba(n, d)).toBe(q);
  });

  it("refuses a divisor that is not above 0 and amounts that are not whole", () => {
    expect(() => cociente_mitad_arriba(1, 0)).toThrow(RangeError);
    expect(() => cociente_mitad_arriba(1.5, 2)).toThrow(RangeError);
  });

  it.each<[number, number, number]>([
    [9100000, 10000000, 91],
    [10000000, 10000000, 100],
    [12000000, 10000000, 120],
    [8950000, 10000000, 90], // 89.5 → 90
    [8949999, 10000000, 89],
    [1, 3, 33],
    [1, 200, 1], // 0.5 → 1
    [0, 500, 0],
  ])("budget share %d of %d → %d %%", (gastado, monto, pct) => {
    expect(porcentaje_usado(gastado, monto)).toBe(pct);
  });
});
