-- Undoes migration 12: the documents' index the tax computations count and the expenses' index by date
-- as migrations 7 and 1 made them. The program never runs it; the store's tests do.
DROP INDEX IF EXISTS cuenzo_gastos_fecha;
CREATE INDEX cuenzo_gastos_fecha ON cuenzo_gastos (fecha);
DROP INDEX IF EXISTS cuenzo_documentos_fiscales;
CREATE INDEX cuenzo_documentos_fiscales ON cuenzo_documentos
  (fecha, tipo, estado, moneda, subtotal_c, impuesto_c, asiento_anulacion_id, id)
  WHERE tipo IN ('factura', 'nota_credito');
