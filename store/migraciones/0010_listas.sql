-- Migration 10, "listas": the indexes the long lists read their pages from. Each holds a list's own
-- order after the columns its filters compare for equality, so a page is a range of the index and a
-- count by a filter a count in it. Single-quoted literals only.
--
-- The documents of one type, newest issue (or creation, for one never issued) first, then newest date;
-- and the same order within each stored state, for the list filtered by a state.
CREATE INDEX cuenzo_documentos_lista ON cuenzo_documentos (tipo, coalesce(emitido, creado), fecha, id);
CREATE INDEX cuenzo_documentos_lista_estado ON cuenzo_documentos (tipo, estado, coalesce(emitido, creado), fecha, id);

-- The receipts, newest first.
CREATE INDEX cuenzo_cobros_lista ON cuenzo_cobros (fecha, creado, id);

-- The expenses, newest first, and the same order within each state and within each category.
CREATE INDEX cuenzo_gastos_lista ON cuenzo_gastos (fecha, creado, id);
CREATE INDEX cuenzo_gastos_lista_estado ON cuenzo_gastos (estado, fecha, creado, id);
CREATE INDEX cuenzo_gastos_lista_categoria ON cuenzo_gastos (categoria_id, fecha, creado, id);

-- The open invoices and the pending expenses by due date (the date when none): the receivables and
-- payables, whose sums by currency and due date the same indexes answer.
CREATE INDEX cuenzo_documentos_abiertas_lista ON cuenzo_documentos (coalesce(vence, fecha), fecha, id, moneda)
  WHERE tipo = 'factura' AND estado = 'emitida' AND total_c > aplicado_c;
CREATE INDEX cuenzo_gastos_pendientes_lista ON cuenzo_gastos (coalesce(vence, fecha), creado, id, moneda)
  WHERE estado = 'pendiente';
