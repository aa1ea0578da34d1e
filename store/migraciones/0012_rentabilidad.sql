-- Migration 12, "rentabilidad": the profitability by customer or project reads each period's invoices,
-- credit notes and expenses from an index by date alone. Two indexes by date grow to hold what it takes
-- of each row, the customer and the project, so no table row is read for an act that was not voided:
-- the documents the tax computations count (their reads keep every column they had, in the same
-- order), and the expenses by date (the alerts' read keeps its range by date). Single-quoted literals
-- only.

DROP INDEX cuenzo_documentos_fiscales;
CREATE INDEX cuenzo_documentos_fiscales ON cuenzo_documentos
  (fecha, tipo, estado, moneda, subtotal_c, impuesto_c, asiento_anulacion_id, id, cliente_id, proyecto_id)
  WHERE tipo IN ('factura', 'nota_credito');

DROP INDEX cuenzo_gastos_fecha;
CREATE INDEX cuenzo_gastos_fecha ON cuenzo_gastos
  (fecha, estado, moneda, subtotal_c, cliente_id, proyecto_id, asiento_anulacion_id);
