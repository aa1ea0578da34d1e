-- Undoes migration 2: the plain indexes of migration 1 in place of the covering ones. Kept with the
-- migration and never run.
DROP INDEX IF EXISTS cuenzo_asientos_moneda_fecha;
DROP INDEX IF EXISTS cuenzo_asientos_id_moneda;
DROP INDEX IF EXISTS cuenzo_asiento_lineas_asiento;
CREATE INDEX cuenzo_asiento_lineas_asiento ON cuenzo_asiento_lineas (asiento_id);
DROP INDEX IF EXISTS cuenzo_asiento_lineas_cuenta;
CREATE INDEX cuenzo_asiento_lineas_cuenta ON cuenzo_asiento_lineas (cuenta_id);
