-- Migration 5, "asientos_por_numero": the index of entries by id with their number and description,
-- which an account's general ledger takes from each line's entry. Books made by the first form of
-- migration 4 lack it; books made by its later form already hold it, hence IF NOT EXISTS. The engine
-- records the same CREATE text either way, so both kinds of books end with the same schema.
CREATE INDEX IF NOT EXISTS cuenzo_asientos_id_numero ON cuenzo_asientos (id, numero, descripcion);
