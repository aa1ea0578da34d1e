-- Migration 11, "listas_por_pagina": the window's lists of entries, movements, statement lines,
-- exchange rates and fiscal records read a page at a time in their own order, each page going on right
-- after the last row of the one before (a keyset), and count their rows for the scroll bar. One index a
-- list, holding the list's order with columns enough to make it total (the rowid that ends some of the
-- orders is in every index), so a page is a range of the index and neither a page nor a count sorts.
-- The rates go by date from the newest and then by currency from A, so their index holds the date
-- descending.
--
-- The movements have two: every account's (the list without an account chosen) and one account's; a
-- filter by dates is a range of either. The statement lines too: of one state of an account, and of
-- every state of it.

CREATE INDEX cuenzo_asientos_moneda_numero ON cuenzo_asientos (moneda, fecha, numero);
CREATE INDEX cuenzo_movimientos_orden ON cuenzo_movimientos (fecha, creado, id);
CREATE INDEX cuenzo_movimientos_cuenta_orden ON cuenzo_movimientos (cuenta_banco_id, fecha, creado, id);
CREATE INDEX cuenzo_lineas_banco_estado_orden ON cuenzo_lineas_banco (cuenta_banco_id, estado, fecha, importado);
CREATE INDEX cuenzo_lineas_banco_orden ON cuenzo_lineas_banco (cuenta_banco_id, fecha, importado);
CREATE INDEX cuenzo_tipos_cambio_orden ON cuenzo_tipos_cambio (fecha DESC, de, a);
CREATE INDEX cuenzo_registros_fiscales_orden ON cuenzo_registros_fiscales (hasta, creado);
