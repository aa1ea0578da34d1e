-- Migration 10, "listas": the indexes the long lists read their pages from. Each holds a list's own
-- order after the columns its filters compare for equality, so a page is a range of the index and a
-- count by a filter a count in it. Single-quoted literals only.
--
-- The documents of one type, newest issue (or creation, for one never issued) first, then newest date;
-- and the same order within each stored state, for the list filtered by a state.
CREATE INDEX cuenzo_documentos_lista ON cuenzo_documentos (tipo, coalesce(emitido, creado), fecha, id);
CREATE INDEX cuenzo_documentos_lista_estado ON cuenzo_documentos (tipo, estado, coalesce(emitido, creado), fecha, id);
