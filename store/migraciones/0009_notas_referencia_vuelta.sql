-- Undoes migration 9: the issued-document trigger of migration 1, without the note's reference, and
-- no index of references or of an expense's payments. Kept with the migration and never run.
DROP INDEX IF EXISTS cuenzo_pagos_gasto;
DROP INDEX IF EXISTS cuenzo_documentos_referencia;
DROP TRIGGER IF EXISTS cuenzo_documento_inmutable;
CREATE TRIGGER cuenzo_documento_inmutable
BEFORE UPDATE ON cuenzo_documentos FOR EACH ROW
WHEN OLD.estado NOT IN ('borrador','enviada','aceptada','rechazada')
  AND OLD.tipo IN ('factura','nota_credito')
  AND (NEW.numero IS NOT OLD.numero OR NEW.cliente_id IS NOT OLD.cliente_id
    OR NEW.fecha IS NOT OLD.fecha OR NEW.moneda IS NOT OLD.moneda
    OR NEW.tipo_cambio IS NOT OLD.tipo_cambio OR NEW.total_c IS NOT OLD.total_c
    OR NEW.subtotal_c IS NOT OLD.subtotal_c OR NEW.impuesto_c IS NOT OLD.impuesto_c
    OR NEW.descuento_c IS NOT OLD.descuento_c)
BEGIN
  SELECT RAISE(ABORT, 'documento_emitido');
END;
