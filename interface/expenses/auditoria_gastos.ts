// The checks of the books that concern expenses and their payments, run by `auditar_libros` beside
// those of the ledger: each finds the rows where the expense records and the journal drifted apart.

import { movimientos_de_rol, type Comprobacion } from "../ledger/comprobacion";

export const COMPROBACIONES_GASTOS: readonly Comprobacion[] = [
  {
    regla: "an expense's paid amount equals its standing payments",
    sql:
      "SELECT g.id, g.descripcion, g.pagado_c, coalesce(p.monto_c, 0) AS pagos_c FROM cuenzo_gastos g " +
      "LEFT JOIN (SELECT gasto_id, sum(monto_c) AS monto_c FROM cuenzo_pagos WHERE anulado IS NULL GROUP BY gasto_id) p " +
      "ON p.gasto_id = g.id WHERE g.pagado_c <> coalesce(p.monto_c, 0)",
  },
  {
    regla: "an expense's state follows its amounts: paid exactly when paid in full, nothing paid once voided",
    sql:
      "SELECT id, descripcion, estado, pagado_c, total_c FROM cuenzo_gastos WHERE " +
      "(estado = 'pendiente' AND pagado_c >= total_c) OR (estado = 'pagado' AND pagado_c <> total_c) " +
      "OR (estado = 'anulado' AND pagado_c <> 0) OR estado NOT IN ('pendiente', 'pagado', 'anulado')",
  },
  {
    regla: "a standing payment has one standing expense movement of its amount on its account; a void one has none",
    sql:
      "SELECT p.id FROM cuenzo_pagos p LEFT JOIN (SELECT origen_id, count(*) AS n, max(tipo) AS tipo, " +
      "max(monto_c) AS monto_c, max(cuenta_banco_id) AS cuenta, max(asiento_id) AS asiento_id FROM cuenzo_movimientos " +
      "WHERE origen = 'pago' AND anulado IS NULL GROUP BY origen_id) m ON m.origen_id = p.id " +
      "WHERE (p.anulado IS NOT NULL AND m.n IS NOT NULL) OR (p.anulado IS NULL AND (m.n IS NOT 1 " +
      "OR m.tipo <> 'egreso' OR m.monto_c <> p.monto_c OR m.cuenta <> p.cuenta_banco_id OR m.asiento_id IS NOT p.asiento_id))",
  },
  {
    regla: "payables in the books equal the open balances of the expenses, by currency",
    sql:
      `SELECT moneda, sum(monto_c) AS diferencia_c FROM (${movimientos_de_rol("cxp", "haber")} UNION ALL ` +
      "SELECT moneda, pagado_c - total_c FROM cuenzo_gastos WHERE estado <> 'anulado') " +
      "GROUP BY moneda HAVING diferencia_c <> 0",
  },
];
