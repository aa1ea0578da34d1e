-- Undoes migration 10: no index of the long lists. Kept with the migration and never run.
DROP INDEX IF EXISTS cuenzo_gastos_pendientes_lista;
DROP INDEX IF EXISTS cuenzo_documentos_abiertas_lista;
DROP INDEX IF EXISTS cuenzo_gastos_lista_categoria;
DROP INDEX IF EXISTS cuenzo_gastos_lista_estado;
DROP INDEX IF EXISTS cuenzo_gastos_lista;
DROP INDEX IF EXISTS cuenzo_cobros_lista;
DROP INDEX IF EXISTS cuenzo_documentos_lista_estado;
DROP INDEX IF EXISTS cuenzo_documentos_lista;
