-- Undoes migration 5: the books as the first form of migration 4 left them. Kept with the migration
-- and never run.
DROP INDEX IF EXISTS cuenzo_asientos_id_numero;
