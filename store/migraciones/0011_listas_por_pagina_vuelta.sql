-- Undoes migration 11: the lists' indexes of pages go. The program never runs it; the store's tests do.
DROP INDEX IF EXISTS cuenzo_registros_fiscales_orden;
DROP INDEX IF EXISTS cuenzo_tipos_cambio_orden;
DROP INDEX IF EXISTS cuenzo_lineas_banco_orden;
DROP INDEX IF EXISTS cuenzo_lineas_banco_estado_orden;
DROP INDEX IF EXISTS cuenzo_movimientos_cuenta_orden;
DROP INDEX IF EXISTS cuenzo_movimientos_orden;
DROP INDEX IF EXISTS cuenzo_asientos_moneda_numero;
