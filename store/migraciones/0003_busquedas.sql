-- Migration 3, "busquedas": indexes that make each read cost what its answer is, not what the history
-- is. Single-quoted literals only: the engine is built to refuse double-quoted ones.
--
--   * lines by account also carry their order in the entry, so an account's general ledger (every
--     line of the account, by date, number and order) reads no line row; it replaces the index of
--     migration 2 on the account, so writes keep the same number of indexes on the lines;
--   * the statement matching looks up candidates by account and amount on every branch: the open
--     movements of an account by direction, amount and date; the issued invoices and the pending
--     expenses of a currency by their open balance (partial indexes: only what can still be matched,
--     never every document ever issued); a movement's statement lines by the movement;
--   * an account's statement lines by state and date (the reconciliation list and its pending count);
--   * expenses by category, currency and date (the unusual-expense alert averages a category's recent
--     expenses).

DROP INDEX cuenzo_asiento_lineas_cuenta;
CREATE INDEX cuenzo_asiento_lineas_cuenta ON cuenzo_asiento_lineas (cuenta_id, asiento_id, debe_c, haber_c, orden);

CREATE INDEX cuenzo_movimientos_abiertos ON cuenzo_movimientos (cuenta_banco_id, tipo, monto_c, fecha)
  WHERE conciliado = 0 AND anulado IS NULL;
CREATE INDEX cuenzo_documentos_por_cobrar ON cuenzo_documentos (moneda, (total_c - aplicado_c))
  WHERE tipo = 'factura' AND estado = 'emitida';
CREATE INDEX cuenzo_gastos_por_pagar ON cuenzo_gastos (moneda, (total_c - pagado_c))
  WHERE estado = 'pendiente';
CREATE INDEX cuenzo_lineas_banco_movimiento ON cuenzo_lineas_banco (movimiento_id, estado)
  WHERE movimiento_id IS NOT NULL;
CREATE INDEX cuenzo_lineas_banco_cuenta ON cuenzo_lineas_banco (cuenta_banco_id, estado, fecha);
CREATE INDEX cuenzo_gastos_categoria ON cuenzo_gastos (categoria_id, moneda, fecha);
