-- Migration 9, "notas_referencia": an issued credit note keeps the invoice it names. The note's ceiling,
-- the invoice's void and the books audit all read which invoice a note takes back from; a note pointed
-- at another invoice after its issue would escape them all. So once a credit note has left the states
-- in which a document may still change, its `referencia_id` joins what the issued-document trigger keeps
-- (a note issued without a reference keeps having none). Single-quoted literals only.
--
-- Two indexes for the reads of what acted on a document before its void: the documents that name
-- another (a credit note its invoice, an invoice its quote), and the payments of an expense.

DROP TRIGGER cuenzo_documento_inmutable;
CREATE TRIGGER cuenzo_documento_inmutable
BEFORE UPDATE ON cuenzo_documentos FOR EACH ROW
WHEN OLD.estado NOT IN ('borrador','enviada','aceptada','rechazada')
  AND OLD.tipo IN ('factura','nota_credito')
  AND (NEW.numero IS NOT OLD.numero OR NEW.cliente_id IS NOT OLD.cliente_id
    OR NEW.fecha IS NOT OLD.fecha OR NEW.moneda IS NOT OLD.moneda
    OR NEW.tipo_cambio IS NOT OLD.tipo_cambio OR NEW.total_c IS NOT OLD.total_c
    OR NEW.subtotal_c IS NOT OLD.subtotal_c OR NEW.impuesto_c IS NOT OLD.impuesto_c
    OR NEW.descuento_c IS NOT OLD.descuento_c
    OR (OLD.tipo = 'nota_credito' AND NEW.referencia_id IS NOT OLD.referencia_id))
BEGIN
  SELECT RAISE(ABORT, 'documento_emitido');
END;

CREATE INDEX cuenzo_documentos_referencia ON cuenzo_documentos (referencia_id) WHERE referencia_id IS NOT NULL;
CREATE INDEX cuenzo_pagos_gasto ON cuenzo_pagos (gasto_id);
