-- Migration 4, "lineas": every journal line carries its entry's currency and date, so each sum of the
-- reports, the accounts' balances and an account's general ledger reads only the lines of the accounts
-- it needs, in the period it needs, from one covering index. Before, every line looked its entry up by
-- a random text key, a cost that grew faster than the book. Single-quoted literals only: the engine is
-- built to refuse double-quoted ones.
--
-- The entry stays the one source of its currency and date: the journal engine writes the same values
-- on its lines, a line written without them gets them here, a line whose copy differs from its entry is
-- refused, and a draft's new date or currency goes on to its lines. A posted entry's date and currency
-- cannot change (its lines are frozen), so neither can its lines' copies. No figure is stored: every sum
-- is still added from the lines at each read.
--
--   * `asiento_moneda` and `asiento_fecha` on the lines, filled in for the lines already there;
--   * the lines by account, then currency and date, with the entry, the order and the amounts: the sums of
--     each account for a currency and period are one range of the index, and an account's general ledger
--     comes in date order; it replaces the index of migration 3 on the account, so writes keep the same
--     number of indexes on the lines;
--   * the drafts, by id (partial: a handful of rows): a line counts unless its entry is a draft, the one
--     state that does not count, so the reads never look at the entry of a line that counts;
--   * the index of entries by id of migration 2 served the look-up of each line's entry that these
--     reads no longer make; in its place, entries by id with their number and description, all that an
--     account's general ledger takes from each line's entry (a dense index instead of the table's rows,
--     and one that posting does not touch again, as it holds no state);
--   * expenses by category, currency and date also hold the state and the total, so the unusual-expense
--     alert adds a category's recent expenses from the index alone.

ALTER TABLE cuenzo_asiento_lineas ADD COLUMN asiento_moneda TEXT;
ALTER TABLE cuenzo_asiento_lineas ADD COLUMN asiento_fecha TEXT;

-- The lines already posted are frozen by this trigger; it is made again, the same, once they are filled.
DROP TRIGGER cuenzo_lineas_cambio_inmutable;
UPDATE cuenzo_asiento_lineas SET (asiento_moneda, asiento_fecha) =
  (SELECT a.moneda, a.fecha FROM cuenzo_asientos a WHERE a.id = cuenzo_asiento_lineas.asiento_id);
CREATE TRIGGER cuenzo_lineas_cambio_inmutable
BEFORE UPDATE ON cuenzo_asiento_lineas FOR EACH ROW
WHEN (SELECT estado FROM cuenzo_asientos WHERE id = OLD.asiento_id) <> 'borrador'
BEGIN
  SELECT RAISE(ABORT, 'asiento_mayorizado');
END;

-- A line written with a currency and date other than its entry's is refused.
CREATE TRIGGER cuenzo_lineas_copia_alta
BEFORE INSERT ON cuenzo_asiento_lineas FOR EACH ROW
WHEN NEW.asiento_fecha IS NOT NULL AND EXISTS (SELECT 1 FROM cuenzo_asientos a WHERE a.id = NEW.asiento_id
  AND (a.fecha IS NOT NEW.asiento_fecha OR a.moneda IS NOT NEW.asiento_moneda))
BEGIN
  SELECT RAISE(ABORT, 'linea_distinta_del_asiento');
END;

-- A line written without them gets its entry's.
CREATE TRIGGER cuenzo_lineas_copia_completa
AFTER INSERT ON cuenzo_asiento_lineas FOR EACH ROW
WHEN NEW.asiento_fecha IS NULL
BEGIN
  UPDATE cuenzo_asiento_lineas SET (asiento_moneda, asiento_fecha) =
    (SELECT a.moneda, a.fecha FROM cuenzo_asientos a WHERE a.id = NEW.asiento_id)
  WHERE rowid = NEW.rowid;
END;

-- No change leaves a line with another currency or date than its entry's.
CREATE TRIGGER cuenzo_lineas_copia_cambio
BEFORE UPDATE ON cuenzo_asiento_lineas FOR EACH ROW
WHEN EXISTS (SELECT 1 FROM cuenzo_asientos a WHERE a.id = NEW.asiento_id
  AND (a.fecha IS NOT NEW.asiento_fecha OR a.moneda IS NOT NEW.asiento_moneda))
BEGIN
  SELECT RAISE(ABORT, 'linea_distinta_del_asiento');
END;

-- A draft's new date or currency goes on to its lines (a posted entry's lines refuse the change).
CREATE TRIGGER cuenzo_asiento_copia_lineas
AFTER UPDATE OF fecha, moneda ON cuenzo_asientos FOR EACH ROW
WHEN NEW.fecha IS NOT OLD.fecha OR NEW.moneda IS NOT OLD.moneda
BEGIN
  UPDATE cuenzo_asiento_lineas SET asiento_moneda = NEW.moneda, asiento_fecha = NEW.fecha WHERE asiento_id = NEW.id;
END;

DROP INDEX cuenzo_asiento_lineas_cuenta;
CREATE INDEX cuenzo_asiento_lineas_cuenta ON cuenzo_asiento_lineas
  (cuenta_id, asiento_moneda, asiento_fecha, asiento_id, orden, debe_c, haber_c);
CREATE INDEX cuenzo_asientos_borradores ON cuenzo_asientos (id) WHERE estado = 'borrador';
DROP INDEX cuenzo_asientos_id_moneda;
CREATE INDEX cuenzo_asientos_id_numero ON cuenzo_asientos (id, numero, descripcion);

DROP INDEX cuenzo_gastos_categoria;
CREATE INDEX cuenzo_gastos_categoria ON cuenzo_gastos (categoria_id, moneda, fecha, estado, total_c);
