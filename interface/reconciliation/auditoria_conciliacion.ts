// The checks of the books that concern statement lines and their pairing with the accounts' movements,
// run by `auditar_libros` beside those of the ledger.

import type { Comprobacion } from "../ledger/comprobacion";

export const COMPROBACIONES_CONCILIACION: readonly Comprobacion[] = [
  {
    regla: "a reconciled line points at one standing movement of its account, sign and amount; any other line at none",
    sql:
      "SELECT l.id, l.estado, l.monto_c, m.tipo, m.monto_c AS movimiento_c FROM cuenzo_lineas_banco l " +
      "LEFT JOIN cuenzo_movimientos m ON m.id = l.movimiento_id " +
      "WHERE (l.estado <> 'conciliada' AND l.movimiento_id IS NOT NULL) OR (l.estado = 'conciliada' AND (m.id IS NULL " +
      "OR m.anulado IS NOT NULL OR m.cuenta_banco_id <> l.cuenta_banco_id " +
      "OR m.tipo <> (CASE WHEN l.monto_c > 0 THEN 'ingreso' ELSE 'egreso' END) OR m.monto_c <> abs(l.monto_c)))",
  },
  {
    regla: "no movement is the pairing of two reconciled lines",
    sql:
      "SELECT movimiento_id, count(*) AS lineas FROM cuenzo_lineas_banco WHERE estado = 'conciliada' " +
      "GROUP BY movimiento_id HAVING count(*) > 1",
  },
  {
    regla: "a movement other than an opening balance is marked reconciled exactly when a reconciled line points at it",
    sql:
      "SELECT m.id, m.conciliado FROM cuenzo_movimientos m WHERE m.origen <> 'apertura' AND (m.conciliado <> 0) <> " +
      "EXISTS (SELECT 1 FROM cuenzo_lineas_banco l WHERE l.movimiento_id = m.id AND l.estado = 'conciliada')",
  },
];
