-- Migration 13, "contactos_lista": the lists of customers, suppliers and catalogue items read a page at
-- a time by name without regard to the case of ASCII letters, each page going on right after the last
-- row of the one before (a keyset). One index a list, in the list's order (the name, then the id that
-- tells two of one name apart) and holding what the list filters by (archived, or active and kind), so
-- a page is a range of the index, its filter is read from the index alone, and no read sorts.
CREATE INDEX cuenzo_clientes_lista ON cuenzo_clientes (nombre COLLATE NOCASE, id, archivado);
CREATE INDEX cuenzo_proveedores_lista ON cuenzo_proveedores (nombre COLLATE NOCASE, id, archivado);
CREATE INDEX cuenzo_productos_lista ON cuenzo_productos (nombre COLLATE NOCASE, id, activo, tipo);
