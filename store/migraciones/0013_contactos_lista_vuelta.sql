-- Undoes migration 13: the lists' indexes of customers, suppliers and catalogue items. The program never
-- runs it; the store's tests do.
DROP INDEX IF EXISTS cuenzo_productos_lista;
DROP INDEX IF EXISTS cuenzo_proveedores_lista;
DROP INDEX IF EXISTS cuenzo_clientes_lista;
