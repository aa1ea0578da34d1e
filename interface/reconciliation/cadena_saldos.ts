// The proof a statement file carries when it has a balance column: the previous row's balance plus
// this row's signed amount is this row's balance, in the file's order (oldest first), or the other way
// round (newest first: this row's balance plus the previous row's amount is the previous row's
// balance). Among the readings a parse can give the figures, the one under which the most rows chain
// is the file's; under it, a row that breaks the chain cannot be trusted. Pure functions.

/** The order the file's rows run in. */
export type OrdenSaldos = "ascendente" | "descendente";

/** One row as the chain sees it: its balance and its amount under a reading (null when the cell does
 * not read), or a gap (a row whose fields are misplaced), across which nothing is checked. */
export type EslabonSaldo = { saldo: number | null; monto: number | null } | null;

export interface CadenaMedida {
  orden: OrdenSaldos;
  /** How many rows could be checked, and how many chained. */
  comprobadas: number;
  cuadran: number;
  /** For each row, whether it was checked and broke the chain. */
  rotas: boolean[];
}

/**
 * Measures the chain of one reading in one order. `sentido` is +1 when the balance grows with money
 * in (an account's own balance) and -1 when it grows with money out (a card's debt). A row is checked
 * against its neighbour (the row before it for `ascendente`, after it for `descendente`) when both
 * balances and its amount read and no gap lies between them.
 */
export function medir_cadena(eslabones: readonly EslabonSaldo[], orden: OrdenSaldos, sentido: 1 | -1): CadenaMedida {
  const rotas = eslabones.map(() => false);
  let comprobadas = 0;
  let cuadran = 0;
  for (let k = 1; k < eslabones.length; k++) {
    const antes = eslabones[k - 1];
    const ahora = eslabones[k];
    if (!antes || !ahora || antes.saldo === null || ahora.saldo === null) continue;
    const [fila, monto, diferencia] =
      orden === "ascendente" ? [k, ahora.monto, ahora.saldo - antes.saldo] : [k - 1, antes.monto, antes.saldo - ahora.saldo];
    if (monto === null) continue;
    comprobadas++;
    if (diferencia === sentido * monto) cuadran++;
    else rotas[fila] = true;
  }
  return { orden, comprobadas, cuadran, rotas };
}

/** The reading (by its index) and order under which the most rows chain; a tie keeps the earlier
 * reading, then the ascending order. Null when no row could be checked under any reading. */
export function mejor_cadena(lecturas: readonly (readonly EslabonSaldo[])[], sentido: 1 | -1): { lectura: number; medida: CadenaMedida } | null {
  let mejor: { lectura: number; medida: CadenaMedida } | null = null;
  lecturas.forEach((eslabones, lectura) => {
    for (const orden of ["ascendente", "descendente"] as const) {
      const medida = medir_cadena(eslabones, orden, sentido);
      if (medida.comprobadas === 0) continue;
      if (mejor === null || medida.cuadran > mejor.medida.cuadran) mejor = { lectura, medida };
    }
  });
  return mejor;
}
