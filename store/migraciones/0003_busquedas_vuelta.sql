-- Undoes migration 3: the indexes of migration 2 alone. Kept with the migration and never run.
DROP INDEX IF EXISTS cuenzo_gastos_categoria;
DROP INDEX IF EXISTS cuenzo_lineas_banco_cuenta;
DROP INDEX IF EXISTS cuenzo_lineas_banco_movimiento;
DROP INDEX IF EXISTS cuenzo_gastos_por_pagar;
DROP INDEX IF EXISTS cuenzo_documentos_por_cobrar;
DROP INDEX IF EXISTS cuenzo_movimientos_abiertos;
DROP INDEX IF EXISTS cuenzo_asiento_lineas_cuenta;
CREATE INDEX cuenzo_asiento_lineas_cuenta ON cuenzo_asiento_lineas (cuenta_id, asiento_id, debe_c, haber_c);
