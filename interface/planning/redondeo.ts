// Shown ratios (a budget's share, the forecast's daily average, the unusual-expense factor) are rounded
// with halves upward, toward positive infinity, in exact integer arithmetic: no binary fraction decides
// a half.

/** n ÷ d rounded to the nearest whole number, halves upward (−2.5 gives −2); d must be above 0. */
export function cociente_mitad_arriba(n: number, d: number): number {
  if (!Number.isSafeInteger(n) || !Number.isSafeInteger(d) || d <= 0) {
    throw new RangeError(`cociente_mitad_arriba: ${n} ÷ ${d}`);
  }
  // floor((2n + d) / 2d), with BigInt so that large cents stay exact; BigInt division truncates, so
  // negative quotients are floored by hand.
  const a = 2n * BigInt(n) + BigInt(d);
  const b = 2n * BigInt(d);
  let q = a / b;
  if (a % b !== 0n && a < 0n) q -= 1n;
  const r = Number(q);
  return r === 0 ? 0 : r;
}

/** A budget's share in whole per cent: spent ÷ planned × 100, halves upward. */
export function porcentaje_usado(gastado_c: number, monto_c: number): number {
  return cociente_mitad_arriba(gastado_c * 100, monto_c);
}
