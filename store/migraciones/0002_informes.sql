-- Migration 2, "informes": covering indexes for the grouped reads of the reports.
-- Single-quoted literals only: the engine is built to refuse double-quoted ones.
--
-- The statements start from the entries of one currency in a period and add their lines by account.
-- With only the plain indexes the engine walked the entries by date and, for each, fetched its lines
-- from the table through an index keyed by random text, decrypting the same pages again and again.
-- These indexes hold every column those reads use, so no table row is fetched:
--   * entries by currency and date, with their state and id (which lines to take, for a short period);
--   * entries by id, with currency, date and state (whether a line counts, when a long period or the
--     whole history is read line by line in account order, which needs no sort for the grouping);
--   * lines by entry, with account and amounts (the sums of a period), replacing the plain index on
--     the entry: it answers the same lookups, so writes keep the same number of indexes;
--   * lines by account, with entry and amounts (the cash flow and an account's ledger start from a few
--     accounts), replacing the plain index on the account likewise.

CREATE INDEX cuenzo_asientos_moneda_fecha ON cuenzo_asientos (moneda, fecha, estado, id);
CREATE INDEX cuenzo_asientos_id_moneda ON cuenzo_asientos (id, moneda, fecha, estado);

DROP INDEX cuenzo_asiento_lineas_asiento;
CREATE INDEX cuenzo_asiento_lineas_asiento ON cuenzo_asiento_lineas (asiento_id, cuenta_id, debe_c, haber_c);

DROP INDEX cuenzo_asiento_lineas_cuenta;
CREATE INDEX cuenzo_asiento_lineas_cuenta ON cuenzo_asiento_lineas (cuenta_id, asiento_id, debe_c, haber_c);
