-- Undoes migration 10: no index of the long lists. Kept with the migration and never run.
DROP INDEX IF EXISTS cuenzo_documentos_lista_estado;
DROP INDEX IF EXISTS cuenzo_documentos_lista;
