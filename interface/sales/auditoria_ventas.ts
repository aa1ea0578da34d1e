// The checks of the books that concern sales documents, receipts and credit applications, run by
// `auditar_libros` beside those of the ledger: each finds the rows where the sales records and the
// journal have drifted apart.
// Like every check of the audit, these spell out the rules they test on their own (see comprobacion.ts).

import { asientos_sin_su_fila, movimientos_de_rol, type Comprobacion } from "../ledger/comprobacion";

/** Per entry, what it moves on each account the sales documents post to, on each account's own side. */
const SUMAS_POR_ASIENTO =
  "SELECT l.asiento_id, " +
  "sum(CASE WHEN c.rol = 'cxc' THEN l.debe_c - l.haber_c ELSE 0 END) AS cxc, " +
  "sum(CASE WHEN c.rol = 'anticipos' THEN l.haber_c - l.debe_c ELSE 0 END) AS anticipos, " +
  "sum(CASE WHEN c.rol = 'devoluciones' THEN l.debe_c - l.haber_c ELSE 0 END) AS devoluciones, " +
  "sum(CASE WHEN c.rol IN ('ventas_bienes', 'ventas_servicios') THEN l.haber_c - l.debe_c ELSE 0 END) AS ventas, " +
  "sum(CASE WHEN c.rol = 'iva_debito' THEN l.haber_c - l.debe_c ELSE 0 END) AS iva, " +
  "sum(c.rol IS NULL OR c.rol NOT IN ('cxc', 'anticipos', 'devoluciones', 'ventas_bienes', 'ventas_servicios', 'iva_debito')) AS otras " +
  "FROM cuenzo_asiento_lineas l JOIN cuenzo_cuentas_contables c ON c.id = l.cuenta_id GROUP BY l.asiento_id";

export const COMPROBACIONES_VENTAS: readonly Comprobacion[] = [
  {
    regla: "a document's totals are the sums of its lines, and each line's total is its subtotal plus its tax",
    sql:
      "SELECT d.tipo, d.numero, d.id FROM cuenzo_documentos d LEFT JOIN (SELECT documento_id, sum(subtotal_c) AS s, " +
      "sum(descuento_c) AS de, sum(impuesto_c) AS i, sum(total_c) AS t, sum(total_c <> subtotal_c + impuesto_c) AS malas " +
      "FROM cuenzo_documento_lineas GROUP BY documento_id) x ON x.documento_id = d.id " +
      "WHERE x.documento_id IS NULL OR x.malas > 0 OR d.subtotal_c <> x.s OR d.descuento_c <> x.de " +
      "OR d.impuesto_c <> x.i OR d.total_c <> x.t OR d.total_c <> d.subtotal_c + d.impuesto_c",
  },
  {
    regla: "an issued invoice or credit note has a number and its posted entry: same date, currency and amounts",
    sql:
      "SELECT d.tipo, d.numero, d.id FROM cuenzo_documentos d LEFT JOIN cuenzo_asientos a ON a.id = d.asiento_id " +
      `LEFT JOIN (${SUMAS_POR_ASIENTO}) s ON s.asiento_id = a.id ` +
      "WHERE d.tipo IN ('factura', 'nota_credito') AND d.estado IN ('emitida', 'pagada', 'anulada') AND (" +
      "d.numero IS NULL OR a.id IS NULL OR a.origen IS NOT d.tipo OR a.origen_id IS NOT d.id " +
      "OR a.moneda IS NOT d.moneda OR a.fecha IS NOT d.fecha " +
      "OR a.estado IS NOT (CASE d.estado WHEN 'anulada' THEN 'revertido' ELSE 'mayorizado' END) OR s.otras <> 0 " +
      "OR (d.tipo = 'factura' AND (s.cxc <> d.total_c OR s.devoluciones <> d.descuento_c " +
      "OR s.ventas <> d.subtotal_c + d.descuento_c OR s.iva <> d.impuesto_c OR s.anticipos <> 0)) " +
      "OR (d.tipo = 'nota_credito' AND (s.devoluciones <> d.total_c - d.impuesto_c OR s.iva <> -d.impuesto_c " +
      "OR s.ventas <> 0 OR s.cxc > 0 OR s.anticipos < 0 OR s.anticipos - s.cxc <> d.total_c)))",
  },
  {
    regla: "a document is voided exactly when its entry is reversed by the mirror it points at",
    sql:
      "SELECT d.tipo, d.numero, d.id FROM cuenzo_documentos d WHERE d.tipo IN ('factura', 'nota_credito') " +
      "AND ((d.estado = 'anulada' AND d.asiento_id IS NOT NULL) <> (d.asiento_anulacion_id IS NOT NULL) " +
      "OR (d.asiento_anulacion_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM cuenzo_asientos x " +
      "WHERE x.id = d.asiento_anulacion_id AND x.revierte_id = d.asiento_id)))",
  },
  {
    regla: "a posted entry of an invoice or a credit note is the entry of that document",
    sql:
      "SELECT a.numero FROM cuenzo_asientos a WHERE a.origen IN ('factura', 'nota_credito') AND a.revierte_id IS NULL " +
      "AND NOT EXISTS (SELECT 1 FROM cuenzo_documentos d WHERE d.asiento_id = a.id AND d.id = a.origen_id)",
  },
  {
    regla: "an entry of a receipt, or of its void, is that receipt's entry or its void's",
    sql: asientos_sin_su_fila([["cobro", "cuenzo_cobros"]]),
  },
  {
    regla: "a standing credit note names no invoice, or an issued invoice (never a voided or draft one)",
    sql:
      "SELECT n.numero, f.numero AS factura, f.estado FROM cuenzo_documentos n LEFT JOIN cuenzo_documentos f " +
      "ON f.id = n.referencia_id WHERE n.tipo = 'nota_credito' AND n.estado IN ('emitida', 'pagada') " +
      "AND n.referencia_id IS NOT NULL AND (f.id IS NULL OR f.tipo <> 'factura' OR f.estado NOT IN ('emitida', 'pagada'))",
  },
  {
    regla: "a document's applied amount equals its standing receipts and credit applications",
    sql:
      "SELECT d.tipo, d.numero, d.id, d.aplicado_c, coalesce(x.monto_c, 0) AS aplicaciones_c FROM cuenzo_documentos d " +
      "LEFT JOIN (SELECT documento_id AS id, 'factura' AS tipo, sum(monto_c) AS monto_c FROM cuenzo_aplicaciones " +
      "WHERE anulado IS NULL GROUP BY documento_id UNION ALL SELECT origen_id, 'nota_credito', sum(monto_c) " +
      "FROM cuenzo_aplicaciones WHERE anulado IS NULL AND origen = 'nota_credito' GROUP BY origen_id) x " +
      "ON x.id = d.id AND x.tipo = d.tipo WHERE d.aplicado_c <> coalesce(x.monto_c, 0)",
  },
  {
    regla: "a standing application pays an issued invoice of its client from a standing receipt or credit note of the same amount",
    sql:
      "SELECT p.id FROM cuenzo_aplicaciones p JOIN cuenzo_documentos f ON f.id = p.documento_id " +
      "LEFT JOIN cuenzo_cobros c ON p.origen = 'cobro' AND c.id = p.origen_id " +
      "LEFT JOIN cuenzo_documentos n ON p.origen = 'nota_credito' AND n.id = p.origen_id " +
      "WHERE p.anulado IS NULL AND (f.tipo <> 'factura' OR f.estado NOT IN ('emitida', 'pagada') OR f.cliente_id <> p.cliente_id " +
      "OR (p.origen = 'cobro' AND (c.id IS NULL OR c.anulado IS NOT NULL OR c.monto_c <> p.monto_c OR c.cliente_id <> p.cliente_id)) " +
      "OR (p.origen = 'nota_credito' AND (n.tipo IS NOT 'nota_credito' OR n.estado IS NOT 'emitida' OR n.cliente_id <> p.cliente_id)) " +
      "OR p.origen NOT IN ('cobro', 'nota_credito'))",
  },
  {
    regla: "a standing receipt has one standing application and one standing income movement of its amount on its account; a void one has neither",
    sql:
      "SELECT c.id FROM cuenzo_cobros c LEFT JOIN (SELECT origen_id, count(*) AS n, sum(monto_c) AS monto_c " +
      "FROM cuenzo_aplicaciones WHERE origen = 'cobro' AND anulado IS NULL GROUP BY origen_id) p ON p.origen_id = c.id " +
      "LEFT JOIN (SELECT origen_id, count(*) AS n, max(tipo) AS tipo, max(monto_c) AS monto_c, max(cuenta_banco_id) AS cuenta, " +
      "max(asiento_id) AS asiento_id FROM cuenzo_movimientos WHERE origen = 'cobro' AND anulado IS NULL GROUP BY origen_id) m " +
      "ON m.origen_id = c.id WHERE (c.anulado IS NOT NULL AND (p.n IS NOT NULL OR m.n IS NOT NULL)) " +
      "OR (c.anulado IS NULL AND (p.n IS NOT 1 OR p.monto_c <> c.monto_c OR m.n IS NOT 1 OR m.tipo <> 'ingreso' " +
      "OR m.monto_c <> c.monto_c OR m.cuenta <> c.cuenta_banco_id OR m.asiento_id IS NOT c.asiento_id))",
  },
  {
    regla: "a document's state follows its type and amounts: paid exactly when applied in full, nothing applied outside issue",
    sql:
      "SELECT tipo, numero, id, estado, aplicado_c, total_c FROM cuenzo_documentos WHERE " +
      "(tipo = 'factura' AND estado NOT IN ('borrador', 'emitida', 'pagada', 'anulada')) " +
      "OR (tipo = 'nota_credito' AND estado NOT IN ('borrador', 'emitida', 'anulada')) " +
      "OR (tipo = 'cotizacion' AND estado NOT IN ('borrador', 'enviada', 'aceptada', 'rechazada', 'facturada')) " +
      "OR (tipo = 'factura' AND estado = 'emitida' AND aplicado_c >= total_c) " +
      "OR (estado = 'pagada' AND aplicado_c <> total_c) " +
      "OR (estado NOT IN ('emitida', 'pagada') AND aplicado_c <> 0)",
  },
  {
    regla: "receivables in the books equal the open balances of the issued invoices, by currency",
    sql:
      `SELECT moneda, sum(monto_c) AS diferencia_c FROM (${movimientos_de_rol("cxc", "debe")} UNION ALL ` +
      "SELECT moneda, aplicado_c - total_c FROM cuenzo_documentos WHERE tipo = 'factura' AND estado IN ('emitida', 'pagada')) " +
      "GROUP BY moneda HAVING diferencia_c <> 0",
  },
  {
    regla: "customer credit in the books equals what the issued credit notes have left to apply, by currency",
    sql:
      `SELECT moneda, sum(monto_c) AS diferencia_c FROM (${movimientos_de_rol("anticipos", "haber")} UNION ALL ` +
      "SELECT moneda, aplicado_c - total_c FROM cuenzo_documentos WHERE tipo = 'nota_credito' AND estado = 'emitida') " +
      "GROUP BY moneda HAVING diferencia_c <> 0",
  },
  {
    regla: "a receipt's entry is dated on its day, in its currency, and moves its amount from receivables to its account",
    sql:
      "SELECT r.id FROM cuenzo_cobros r JOIN cuenzo_cuentas_banco b ON b.id = r.cuenta_banco_id " +
      "LEFT JOIN cuenzo_asientos a ON a.id = r.asiento_id WHERE a.id IS NULL OR a.origen IS NOT 'cobro' OR a.origen_id IS NOT r.id " +
      "OR a.fecha IS NOT r.fecha OR a.moneda IS NOT r.moneda " +
      "OR (SELECT count(*) FROM cuenzo_asiento_lineas WHERE asiento_id = a.id) <> 2 " +
      "OR NOT EXISTS (SELECT 1 FROM cuenzo_asiento_lineas l JOIN cuenzo_cuentas_contables c ON c.id = l.cuenta_id " +
      "WHERE l.asiento_id = a.id AND c.rol = 'cxc' AND l.haber_c = r.monto_c) " +
      "OR NOT EXISTS (SELECT 1 FROM cuenzo_asiento_lineas l WHERE l.asiento_id = a.id " +
      "AND l.cuenta_id = b.cuenta_contable_id AND l.debe_c = r.monto_c)",
  },
  {
    // The application made when a credit note is issued shares the note's entry (checked with the note).
    regla: "a later credit application's entry moves its amount from the client's balance to receivables on its day, and stands exactly while the application does",
    sql:
      "SELECT ap.id FROM cuenzo_aplicaciones ap JOIN cuenzo_documentos n ON n.id = ap.origen_id " +
      "LEFT JOIN cuenzo_asientos a ON a.id = ap.asiento_id LEFT JOIN (" + SUMAS_POR_ASIENTO + ") s ON s.asiento_id = a.id " +
      "WHERE ap.origen = 'nota_credito' AND ap.asiento_id IS NOT n.asiento_id AND (a.id IS NULL " +
      "OR a.origen IS NOT 'saldo_favor' OR a.origen_id IS NOT n.id OR a.fecha IS NOT ap.fecha OR a.moneda IS NOT n.moneda " +
      "OR (ap.anulado IS NULL) <> (a.estado = 'mayorizado') OR a.estado NOT IN ('mayorizado', 'revertido') " +
      "OR s.cxc <> -ap.monto_c OR s.anticipos <> -ap.monto_c OR s.otras <> 0 " +
      "OR (SELECT count(*) FROM cuenzo_aplicaciones o WHERE o.asiento_id = a.id) <> 1)",
  },
  {
    // The arithmetic of the lines: the gross rounded, the discount and the tax each rounded half away
    // from zero, as the save computes them (SQLite's round() rounds halves away from zero too).
    regla: "each sales line's discount, subtotal and tax are what its quantity, price, discount and stored rate give",
    sql:
      "SELECT l.documento_id, l.orden FROM cuenzo_documento_lineas l " +
      "WHERE l.descuento_c <> round(round(l.cantidad * l.precio_c) * l.descuento_pct / 100) " +
      "OR l.subtotal_c <> round(l.cantidad * l.precio_c) - l.descuento_c " +
      "OR l.impuesto_c <> round(l.subtotal_c * l.tasa / 100) OR l.tasa < 0 OR l.tasa > 100",
  },
];
