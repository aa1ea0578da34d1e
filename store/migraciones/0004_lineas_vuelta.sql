-- Undoes migration 4: the lines without their entry's currency and date, and the indexes of migration 3.
-- Kept with the migration and never run.
DROP INDEX IF EXISTS cuenzo_gastos_categoria;
CREATE INDEX cuenzo_gastos_categoria ON cuenzo_gastos (categoria_id, moneda, fecha);
DROP INDEX IF EXISTS cuenzo_asientos_borradores;
DROP INDEX IF EXISTS cuenzo_asiento_lineas_cuenta;
CREATE INDEX cuenzo_asiento_lineas_cuenta ON cuenzo_asiento_lineas (cuenta_id, asiento_id, debe_c, haber_c, orden);
DROP INDEX IF EXISTS cuenzo_asientos_id_numero;
CREATE INDEX cuenzo_asientos_id_moneda ON cuenzo_asientos (id, moneda, fecha, estado);
DROP TRIGGER IF EXISTS cuenzo_asiento_copia_lineas;
DROP TRIGGER IF EXISTS cuenzo_lineas_copia_cambio;
DROP TRIGGER IF EXISTS cuenzo_lineas_copia_completa;
DROP TRIGGER IF EXISTS cuenzo_lineas_copia_alta;
ALTER TABLE cuenzo_asiento_lineas DROP COLUMN asiento_fecha;
ALTER TABLE cuenzo_asiento_lineas DROP COLUMN asiento_moneda;
