// The ledger's own checks of the books audit: entries, their lines, numbers and origins. Each section
// keeps the checks of its records beside its code; `auditar_libros` (audit/) runs them all.
// Like every check of the audit, these spell out the rules they test on their own (see comprobacion.ts).

import type { Comprobacion } from "./comprobacion";

export const COMPROBACIONES_LIBROS: readonly Comprobacion[] = [
  {
    regla: "every entry is dated with a real day between 1900-01-01 and 2999-12-31, written YYYY-MM-DD",
    sql:
      "SELECT numero, fecha FROM cuenzo_asientos WHERE NOT (typeof(fecha) = 'text' " +
      "AND fecha GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND fecha BETWEEN '1900-01-01' AND '2999-12-31' " +
      "AND date(fecha) IS fecha)",
  },
  {
    regla: "every posted entry balances, with at least two lines and a total above zero",
    sql:
      "SELECT a.numero, coalesce(sum(l.debe_c), 0) AS d, coalesce(sum(l.haber_c), 0) AS h, count(l.id) AS n " +
      "FROM cuenzo_asientos a LEFT JOIN cuenzo_asiento_lineas l ON l.asiento_id = a.id " +
      "WHERE a.estado IN ('mayorizado', 'revertido') GROUP BY a.id HAVING d <> h OR n < 2 OR d = 0",
  },
  {
    regla: "the trial balance of every currency is zero",
    sql:
      "SELECT a.moneda, sum(l.debe_c) - sum(l.haber_c) AS dif FROM cuenzo_asiento_lineas l " +
      "JOIN cuenzo_asientos a ON a.id = l.asiento_id WHERE a.estado IN ('mayorizado', 'revertido') " +
      "GROUP BY a.moneda HAVING dif <> 0",
  },
  {
    regla: "every line carries its entry's currency, date, origin, number and description",
    sql:
      "SELECT a.numero, l.orden FROM cuenzo_asiento_lineas l JOIN cuenzo_asientos a ON a.id = l.asiento_id " +
      "WHERE l.asiento_moneda IS NOT a.moneda OR l.asiento_fecha IS NOT a.fecha OR l.asiento_origen IS NOT a.origen " +
      "OR l.asiento_numero IS NOT a.numero OR l.asiento_descripcion IS NOT a.descripcion",
  },
  {
    regla: "amounts are integers of cents, each line on one side only",
    sql:
      "SELECT asiento_id, orden FROM cuenzo_asiento_lineas WHERE typeof(debe_c) <> 'integer' " +
      "OR typeof(haber_c) <> 'integer' OR debe_c < 0 OR haber_c < 0 OR (debe_c > 0 AND haber_c > 0)",
  },
  {
    regla: "the lines of an entry are numbered 0, 1, 2 ... without holes or repeats",
    sql:
      "SELECT asiento_id FROM cuenzo_asiento_lineas GROUP BY asiento_id " +
      "HAVING min(orden) <> 0 OR max(orden) <> count(*) - 1 OR count(DISTINCT orden) <> count(*)",
  },
  {
    regla: "entry numbers are unique integers below the counter's next value",
    sql:
      "SELECT count(*) AS cantidad, count(DISTINCT numero) AS distintos, max(numero) AS mayor, " +
      "(SELECT siguiente FROM cuenzo_contadores WHERE clave = 'asiento') AS siguiente FROM cuenzo_asientos " +
      "HAVING cantidad <> distintos OR mayor >= siguiente OR siguiente IS NULL " +
      "OR EXISTS (SELECT 1 FROM cuenzo_asientos WHERE typeof(numero) <> 'integer' OR numero < 1)",
  },
  {
    regla: "an entry is reversed exactly when one mirror entry points at it",
    sql:
      // The mirrors counted once per entry they point at, not looked for entry by entry: no index leads
      // by revierte_id, and a look-up per entry would read every entry again for each one.
      "SELECT r.numero FROM cuenzo_asientos r LEFT JOIN (SELECT revierte_id, count(*) AS n FROM cuenzo_asientos " +
      "WHERE revierte_id IS NOT NULL GROUP BY revierte_id) m ON m.revierte_id = r.id " +
      "WHERE (r.estado = 'revertido') <> (m.n IS NOT NULL) OR m.n > 1",
  },
  {
    regla: "a mirror entry is posted, in the currency of its entry, with as many lines",
    sql:
      "SELECT m.numero FROM cuenzo_asientos m WHERE m.revierte_id IS NOT NULL AND (m.estado <> 'mayorizado' " +
      "OR m.moneda IS NOT (SELECT moneda FROM cuenzo_asientos WHERE id = m.revierte_id) " +
      "OR (SELECT count(*) FROM cuenzo_asiento_lineas WHERE asiento_id = m.id) " +
      "<> (SELECT count(*) FROM cuenzo_asiento_lineas WHERE asiento_id = m.revierte_id))",
  },
  {
    regla: "every line of a mirror entry is its entry's line with the sides swapped",
    sql:
      "SELECT m.numero, lm.orden FROM cuenzo_asientos m JOIN cuenzo_asiento_lineas lm ON lm.asiento_id = m.id " +
      "WHERE m.revierte_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM cuenzo_asiento_lineas lr " +
      "WHERE lr.asiento_id = m.revierte_id AND lr.orden = lm.orden AND lr.cuenta_id = lm.cuenta_id " +
      "AND lr.debe_c = lm.haber_c AND lr.haber_c = lm.debe_c AND lr.detalle IS lm.detalle)",
  },
  {
    regla: "each currency has at most one standing opening balance",
    sql:
      "SELECT moneda FROM cuenzo_asientos WHERE origen = 'saldo_inicial' AND estado = 'mayorizado' " +
      "GROUP BY moneda HAVING count(*) > 1",
  },
  {
    regla: "a sub-account extends its parent's code and keeps its parent's type",
    sql:
      "SELECT c.codigo FROM cuenzo_cuentas_contables c JOIN cuenzo_cuentas_contables p ON p.id = c.padre_id " +
      "WHERE c.tipo <> p.tipo OR substr(c.codigo, 1, length(p.codigo) + 1) <> p.codigo || '.'",
  },
  {
    // The void of an invoice, a credit note or an expense is held to its document, and to the receipts,
    // payments, applications and notes that acted on it, by the reports' check of voids (which month a
    // void counts in is theirs to say).
    regla: "every reversal, receipt, payment and credit application is dated on or after what it acts on",
    sql:
      "SELECT 'reversion' AS acto, m.numero AS cual FROM cuenzo_asientos m JOIN cuenzo_asientos r ON r.id = m.revierte_id " +
      "WHERE m.fecha < r.fecha AND NOT EXISTS (SELECT 1 FROM cuenzo_documentos d WHERE d.asiento_anulacion_id = m.id) " +
      "AND NOT EXISTS (SELECT 1 FROM cuenzo_gastos g WHERE g.asiento_anulacion_id = m.id) " +
      "UNION ALL SELECT 'aplicacion', ap.id FROM cuenzo_aplicaciones ap " +
      "JOIN cuenzo_documentos d ON d.id = ap.documento_id WHERE ap.fecha < d.fecha UNION ALL " +
      "SELECT 'aplicacion de nota', ap.id FROM cuenzo_aplicaciones ap JOIN cuenzo_documentos n ON n.id = ap.origen_id " +
      "WHERE ap.origen = 'nota_credito' AND ap.fecha < n.fecha UNION ALL SELECT 'pago', p.id FROM cuenzo_pagos p " +
      "JOIN cuenzo_gastos g ON g.id = p.gasto_id WHERE p.fecha < g.fecha",
  },
  {
    // Checked against the row, not the settings' list of currencies, which may change. An entry whose
    // row is missing is left to its section's check that each entry belongs to its row.
    regla: "every entry's currency is three capital letters, the currency of the row it belongs to",
    sql:
      "SELECT a.numero, a.moneda FROM cuenzo_asientos a WHERE NOT (typeof(a.moneda) = 'text' AND a.moneda GLOB '[A-Z][A-Z][A-Z]') " +
      "OR (a.origen IN ('factura', 'nota_credito') AND a.moneda <> (SELECT moneda FROM cuenzo_documentos WHERE id = a.origen_id)) " +
      "OR (a.origen = 'gasto' AND a.moneda <> (SELECT moneda FROM cuenzo_gastos WHERE id = a.origen_id)) " +
      "OR (a.origen = 'cobro' AND a.moneda <> (SELECT moneda FROM cuenzo_cobros WHERE id = a.origen_id)) " +
      "OR (a.origen = 'pago' AND a.moneda <> (SELECT g.moneda FROM cuenzo_pagos p JOIN cuenzo_gastos g ON g.id = p.gasto_id " +
      "WHERE p.id = a.origen_id)) " +
      "OR (a.origen IN ('movimiento', 'apertura', 'traslado') AND EXISTS (SELECT 1 FROM cuenzo_movimientos m " +
      "JOIN cuenzo_cuentas_banco b ON b.id = m.cuenta_banco_id WHERE m.asiento_id = a.id AND b.moneda <> a.moneda))",
  },
];
