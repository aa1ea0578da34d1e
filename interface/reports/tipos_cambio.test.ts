// Amounts converted at a rate: the exact product (or quotient, for an inverse rate) of the amount and
// the rate as typed, rounded once, half away from zero; checked against a big-integer reference.
import { describe, expect, it } from "vitest";

import { redondear } from "../ledger/valores";
import { a_colones, convertir_a_tasa, type TipoCambio } from "./tipos_cambio";

/** n ÷ d rounded half away from zero, on big integers (d > 0). */
function referencia(n: bigint, d: bigint): bigint {
  const absoluto = n < 0n ? -n : n;
  const q = (2n * absoluto + d) / (2n * d);
  return n < 0n ? -q : q;
}

const tasa = (de: string, a: string, valor: number, fecha = "2026-01-01"): TipoCambio => ({ de, a, tasa: valor, fecha });

describe("convertir_a_tasa", () => {
  it("converts 13.10 USD at 530.05 to ₡6,943.66, which the binary product rounds to ₡6,943.65", () => {
    expect(a_colones(1_310, "USD", "2026-03-01", [tasa("USD", "CRC", 530.05)])).toBe(694_366);
    expect(redondear(1_310 * 530.05)).toBe(694_365);
  });

  it("equals the exact result rounded once for every rate from 480.00 to 540.00 and every amount from 0.01 to 100.00", () => {
    let distintos = 0;
    let primero = "";
    for (let k = 48_000; k <= 54_000; k++) {
      const valor = k / 100;
      const cifras = BigInt(k);
      for (let monto = 1; monto <= 10_000; monto++) {
        const esperado = Number(referencia(BigInt(monto) * cifras, 100n));
        if (convertir_a_tasa(monto, valor) !== esperado) {
          distintos++;
          primero ||= `${monto} × ${valor}`;
        }
      }
    }
    expect({ distintos, primero }).toEqual({ distintos: 0, primero: "" });
  }, 300_000);

  it.each([
    // Voids convert with their sign: half away from zero on both sides.
    [-1_310, 530.05, false, -694_366n],
    [-1, 0.5, false, -1n],
    // Amounts whose product is past the safe integers.
    [9_007_199_254_740_991, 530.05, false, referencia(9_007_199_254_740_991n * 53_005n, 100n)],
    [123_456_789_012_345, 0.000123, false, referencia(123_456_789_012_345n * 123n, 1_000_000n)],
    // Inverse rates (colones to the other currency): the quotient rounded on the exact fraction.
    [694_366, 530.05, true, referencia(694_366n * 100n, 53_005n)],
    [1_000, 0.0019, true, referencia(1_000n * 10_000n, 19n)],
    [-265_025, 530.05, true, -500n],
    [265_025, 530.05, true, 500n],
    // Rates whose shortest text has an exponent.
    [100, 1e-7, false, 0n],
    [5_000_000, 1e-7, false, 1n],
    [3, 2.5e21, false, 7_500_000_000_000_000_000_000n],
  ])("converts %d at %d (inverse: %s) to %d", (monto, valor, inversa, esperado) => {
    expect(convertir_a_tasa(monto, valor, inversa)).toBe(Number(esperado));
  });

  it("takes the newest direct rate on or before the date, else the inverse one", () => {
    const tasas = [tasa("USD", "CRC", 540.01, "2026-04-01"), tasa("USD", "CRC", 530.05, "2026-03-01"), tasa("CRC", "EUR", 0.0017)];
    expect(a_colones(1_310, "USD", "2026-03-31", tasas)).toBe(694_366);
    expect(a_colones(1_000, "EUR", "2026-03-31", tasas)).toBe(Number(referencia(1_000n * 10_000n, 17n)));
    expect(a_colones(1_000, "USD", "2026-02-28", tasas)).toBeNull();
  });
});
