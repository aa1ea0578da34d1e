-- Undoes migration 10: no index of the long lists. The program never runs it; the store's tests do.
DROP INDEX IF EXISTS cuenzo_gastos_pendientes_lista;
DROP INDEX IF EXISTS cuenzo_documentos_abiertas_lista;
DROP INDEX IF EXISTS cuenzo_gastos_lista_categoria;
DROP INDEX IF EXISTS cuenzo_gastos_lista_estado;
DROP INDEX IF EXISTS cuenzo_gastos_lista;
DROP INDEX IF EXISTS cuenzo_cobros_lista;
DROP INDEX IF EXISTS cuenzo_documentos_lista_estado;
DROP INDEX IF EXISTS cuenzo_documentos_lista;
