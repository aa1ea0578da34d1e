-- Migration 1, "inicial": the whole schema of the books with its seed rows.
-- Single-quoted literals only: the engine is built to refuse double-quoted ones.
-- Every open sets recursive triggers on (so a REPLACE fires the DELETE triggers of the row it
-- removes); no trigger here writes rows, so nothing recurses.
-- Foreign keys are on while this runs, so every seed row names rows that already exist.

-- Settings, counters and the ledger -------------------------------------------------------------

CREATE TABLE cuenzo_ajustes (
  clave TEXT PRIMARY KEY,
  valor TEXT NOT NULL,
  cambiado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE cuenzo_contadores (
  clave TEXT PRIMARY KEY,
  prefijo TEXT NOT NULL,
  siguiente INTEGER NOT NULL CHECK (siguiente >= 1),
  ancho INTEGER NOT NULL DEFAULT 5
);

INSERT INTO cuenzo_contadores (clave, prefijo, siguiente, ancho) VALUES
  ('factura', 'FAC-', 1, 5),
  ('nota_credito', 'NC-', 1, 5),
  ('cotizacion', 'COT-', 1, 5),
  ('asiento', '', 1, 6);

CREATE TABLE cuenzo_cuentas_contables (
  id TEXT PRIMARY KEY,
  codigo TEXT NOT NULL UNIQUE,
  nombre TEXT NOT NULL,
  tipo TEXT NOT NULL CHECK (tipo IN ('activo','pasivo','patrimonio','ingreso','gasto')),
  subtipo TEXT,
  padre_id TEXT REFERENCES cuenzo_cuentas_contables (id),
  rol TEXT UNIQUE,
  sistema INTEGER NOT NULL DEFAULT 0,
  activa INTEGER NOT NULL DEFAULT 1,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

INSERT INTO cuenzo_cuentas_contables (id, codigo, nombre, tipo, subtipo, rol, sistema) VALUES
  ('cc-1', '1', 'Activos', 'activo', NULL, NULL, 1),
  ('cc-1.1', '1.1', 'Activos corrientes', 'activo', NULL, NULL, 0),
  ('cc-1.1.01', '1.1.01', 'Efectivo y equivalentes de efectivo', 'activo', 'cash', 'efectivo', 0),
  ('cc-1.1.02', '1.1.02', 'Bancos', 'activo', 'bank', 'bancos', 0),
  ('cc-1.1.03', '1.1.03', 'Cuentas por cobrar comerciales', 'activo', 'receivable', 'cxc', 0),
  ('cc-1.1.04', '1.1.04', 'Documentos por cobrar', 'activo', 'receivable', NULL, 0),
  ('cc-1.1.05', '1.1.05', 'Inventarios', 'activo', 'inventory', NULL, 0),
  ('cc-1.1.06', '1.1.06', 'Gastos pagados por anticipado', 'activo', NULL, NULL, 0),
  ('cc-1.1.07', '1.1.07', 'IVA soportado (crédito fiscal)', 'activo', 'tax', 'iva_credito', 0),
  ('cc-1.2', '1.2', 'Activos no corrientes', 'activo', NULL, NULL, 0),
  ('cc-1.2.01', '1.2.01', 'Propiedad, planta y equipo', 'activo', 'fixed_asset', NULL, 0),
  ('cc-1.2.02', '1.2.02', 'Depreciación acumulada', 'activo', 'contra_asset', NULL, 0),
  ('cc-1.2.03', '1.2.03', 'Activos intangibles', 'activo', NULL, NULL, 0),
  ('cc-1.2.04', '1.2.04', 'Inversiones a largo plazo', 'activo', NULL, NULL, 0),
  ('cc-2', '2', 'Pasivos', 'pasivo', NULL, NULL, 1),
  ('cc-2.1', '2.1', 'Pasivos corrientes', 'pasivo', NULL, NULL, 0),
  ('cc-2.1.01', '2.1.01', 'Cuentas por pagar comerciales', 'pasivo', 'payable', 'cxp', 0),
  ('cc-2.1.02', '2.1.02', 'Documentos por pagar', 'pasivo', 'payable', NULL, 0),
  ('cc-2.1.03', '2.1.03', 'IVA repercutido (débito fiscal)', 'pasivo', 'tax', 'iva_debito', 0),
  ('cc-2.1.04', '2.1.04', 'Retenciones por pagar', 'pasivo', 'tax', NULL, 0),
  ('cc-2.1.05', '2.1.05', 'Remuneraciones por pagar', 'pasivo', NULL, NULL, 0),
  ('cc-2.1.06', '2.1.06', 'Cargas sociales por pagar', 'pasivo', NULL, NULL, 0),
  ('cc-2.1.07', '2.1.07', 'Anticipos de clientes', 'pasivo', NULL, 'anticipos', 0),
  ('cc-2.1.08', '2.1.08', 'Tarjetas de crédito por pagar', 'pasivo', 'credit_card', 'tarjetas', 0),
  ('cc-2.2', '2.2', 'Pasivos no corrientes', 'pasivo', NULL, NULL, 0),
  ('cc-2.2.01', '2.2.01', 'Préstamos bancarios a largo plazo', 'pasivo', 'loan', NULL, 0),
  ('cc-2.2.02', '2.2.02', 'Provisiones a largo plazo', 'pasivo', NULL, NULL, 0),
  ('cc-3', '3', 'Patrimonio', 'patrimonio', NULL, NULL, 1),
  ('cc-3.1', '3.1', 'Capital social', 'patrimonio', NULL, 'capital', 0),
  ('cc-3.2', '3.2', 'Reservas', 'patrimonio', NULL, NULL, 0),
  ('cc-3.3', '3.3', 'Resultados acumulados', 'patrimonio', NULL, 'resultados_acumulados', 0),
  ('cc-3.4', '3.4', 'Resultado del período', 'patrimonio', NULL, 'resultado_periodo', 0),
  ('cc-4', '4', 'Ingresos', 'ingreso', NULL, NULL, 1),
  ('cc-4.1', '4.1', 'Ingresos por ventas', 'ingreso', NULL, NULL, 0),
  ('cc-4.1.01', '4.1.01', 'Ventas de bienes', 'ingreso', 'sales', 'ventas_bienes', 0),
  ('cc-4.1.02', '4.1.02', 'Prestación de servicios', 'ingreso', 'services', 'ventas_servicios', 0),
  ('cc-4.1.03', '4.1.03', 'Devoluciones y descuentos sobre ventas', 'ingreso', 'contra_income', 'devoluciones', 0),
  ('cc-4.2', '4.2', 'Otros ingresos', 'ingreso', NULL, NULL, 0),
  ('cc-4.2.01', '4.2.01', 'Ingresos financieros', 'ingreso', NULL, 'ingresos_financieros', 0),
  ('cc-4.2.02', '4.2.02', 'Ganancias por diferencial cambiario', 'ingreso', NULL, NULL, 0),
  ('cc-4.2.03', '4.2.03', 'Otros ingresos varios', 'ingreso', NULL, 'otros_ingresos', 0),
  ('cc-5', '5', 'Gastos', 'gasto', NULL, NULL, 1),
  ('cc-5.1', '5.1', 'Costo de ventas', 'gasto', 'cogs', NULL, 0),
  ('cc-5.1.01', '5.1.01', 'Costo de bienes vendidos', 'gasto', 'cogs', NULL, 0),
  ('cc-5.1.02', '5.1.02', 'Costo de servicios prestados', 'gasto', 'cogs', NULL, 0),
  ('cc-5.2', '5.2', 'Gastos operativos', 'gasto', NULL, NULL, 0),
  ('cc-5.2.01', '5.2.01', 'Sueldos y salarios', 'gasto', 'payroll', NULL, 0),
  ('cc-5.2.02', '5.2.02', 'Cargas sociales', 'gasto', 'payroll', NULL, 0),
  ('cc-5.2.03', '5.2.03', 'Alquileres', 'gasto', NULL, NULL, 0),
  ('cc-5.2.04', '5.2.04', 'Servicios públicos', 'gasto', NULL, NULL, 0),
  ('cc-5.2.05', '5.2.05', 'Honorarios profesionales', 'gasto', NULL, NULL, 0),
  ('cc-5.2.06', '5.2.06', 'Publicidad y mercadeo', 'gasto', NULL, NULL, 0),
  ('cc-5.2.07', '5.2.07', 'Depreciación', 'gasto', NULL, NULL, 0),
  ('cc-5.2.08', '5.2.08', 'Suministros de oficina', 'gasto', NULL, NULL, 0),
  ('cc-5.2.09', '5.2.09', 'Mantenimiento y reparaciones', 'gasto', NULL, NULL, 0),
  ('cc-5.2.10', '5.2.10', 'Seguros', 'gasto', NULL, NULL, 0),
  ('cc-5.3', '5.3', 'Gastos financieros', 'gasto', NULL, NULL, 0),
  ('cc-5.3.01', '5.3.01', 'Intereses y comisiones bancarias', 'gasto', NULL, NULL, 0),
  ('cc-5.3.02', '5.3.02', 'Pérdidas por diferencial cambiario', 'gasto', NULL, NULL, 0),
  ('cc-5.4', '5.4', 'Otros gastos', 'gasto', NULL, NULL, 0),
  ('cc-5.4.01', '5.4.01', 'Impuestos y patentes', 'gasto', NULL, NULL, 0),
  ('cc-5.4.02', '5.4.02', 'Gastos varios', 'gasto', NULL, 'gastos_varios', 0);

UPDATE cuenzo_cuentas_contables SET padre_id = 'cc-' || substr(codigo, 1, 3) WHERE length(codigo) = 6;
UPDATE cuenzo_cuentas_contables SET padre_id = 'cc-' || substr(codigo, 1, 1) WHERE length(codigo) = 3;

CREATE TABLE cuenzo_asientos (
  id TEXT PRIMARY KEY,
  numero INTEGER NOT NULL UNIQUE,
  fecha TEXT NOT NULL,
  descripcion TEXT NOT NULL,
  estado TEXT NOT NULL CHECK (estado IN ('borrador','mayorizado','revertido')),
  origen TEXT NOT NULL,
  origen_id TEXT,
  revierte_id TEXT REFERENCES cuenzo_asientos (id),
  moneda TEXT,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  mayorizado TEXT
);
CREATE INDEX cuenzo_asientos_fecha ON cuenzo_asientos (fecha);
CREATE INDEX cuenzo_asientos_origen ON cuenzo_asientos (origen, origen_id);

CREATE TABLE cuenzo_asiento_lineas (
  id TEXT PRIMARY KEY,
  asiento_id TEXT NOT NULL REFERENCES cuenzo_asientos (id) ON DELETE CASCADE,
  orden INTEGER NOT NULL DEFAULT 0,
  cuenta_id TEXT NOT NULL REFERENCES cuenzo_cuentas_contables (id),
  debe_c INTEGER NOT NULL DEFAULT 0 CHECK (debe_c >= 0),
  haber_c INTEGER NOT NULL DEFAULT 0 CHECK (haber_c >= 0),
  detalle TEXT,
  CHECK (NOT (debe_c > 0 AND haber_c > 0))
);
CREATE INDEX cuenzo_asiento_lineas_asiento ON cuenzo_asiento_lineas (asiento_id);
CREATE INDEX cuenzo_asiento_lineas_cuenta ON cuenzo_asiento_lineas (cuenta_id);

-- A draft becomes posted only when its lines balance, there are two or more and debits are above 0.
CREATE TRIGGER cuenzo_asiento_cuadrado
BEFORE UPDATE OF estado ON cuenzo_asientos FOR EACH ROW
WHEN NEW.estado = 'mayorizado' AND OLD.estado = 'borrador' AND (
  (SELECT coalesce(sum(debe_c), 0) - coalesce(sum(haber_c), 0) FROM cuenzo_asiento_lineas WHERE asiento_id = NEW.id) <> 0
  OR (SELECT count(*) FROM cuenzo_asiento_lineas WHERE asiento_id = NEW.id) < 2
  OR (SELECT coalesce(sum(debe_c), 0) FROM cuenzo_asiento_lineas WHERE asiento_id = NEW.id) = 0)
BEGIN
  SELECT RAISE(ABORT, 'asiento_descuadrado');
END;

-- A posted entry only moves to reversed, with its date, description and number unchanged.
CREATE TRIGGER cuenzo_asiento_inmutable
BEFORE UPDATE ON cuenzo_asientos FOR EACH ROW
WHEN OLD.estado <> 'borrador' AND NOT (OLD.estado = 'mayorizado' AND NEW.estado = 'revertido'
  AND NEW.fecha = OLD.fecha AND NEW.descripcion = OLD.descripcion AND NEW.numero = OLD.numero)
BEGIN
  SELECT RAISE(ABORT, 'asiento_mayorizado');
END;

CREATE TRIGGER cuenzo_asiento_no_se_borra
BEFORE DELETE ON cuenzo_asientos FOR EACH ROW
WHEN OLD.estado <> 'borrador'
BEGIN
  SELECT RAISE(ABORT, 'asiento_mayorizado');
END;

CREATE TRIGGER cuenzo_lineas_alta_inmutable
BEFORE INSERT ON cuenzo_asiento_lineas FOR EACH ROW
WHEN (SELECT estado FROM cuenzo_asientos WHERE id = NEW.asiento_id) <> 'borrador'
BEGIN
  SELECT RAISE(ABORT, 'asiento_mayorizado');
END;

CREATE TRIGGER cuenzo_lineas_cambio_inmutable
BEFORE UPDATE ON cuenzo_asiento_lineas FOR EACH ROW
WHEN (SELECT estado FROM cuenzo_asientos WHERE id = OLD.asiento_id) <> 'borrador'
BEGIN
  SELECT RAISE(ABORT, 'asiento_mayorizado');
END;

-- The parent must still exist, so the cascade of deleting a draft passes.
CREATE TRIGGER cuenzo_lineas_baja_inmutable
BEFORE DELETE ON cuenzo_asiento_lineas FOR EACH ROW
WHEN (SELECT estado FROM cuenzo_asientos WHERE id = OLD.asiento_id) NOT IN ('borrador')
  AND (SELECT count(*) FROM cuenzo_asientos WHERE id = OLD.asiento_id) > 0
BEGIN
  SELECT RAISE(ABORT, 'asiento_mayorizado');
END;

-- Customers, suppliers, tax rates, catalogue, projects ------------------------------------------

CREATE TABLE cuenzo_clientes (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  tipo_identificacion TEXT,
  identificacion TEXT,
  correo TEXT,
  telefono TEXT,
  direccion TEXT,
  contacto TEXT,
  moneda TEXT,
  dias_credito INTEGER NOT NULL DEFAULT 0 CHECK (dias_credito >= 0),
  notas TEXT,
  archivado INTEGER NOT NULL DEFAULT 0,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE cuenzo_proveedores (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  tipo_identificacion TEXT,
  identificacion TEXT,
  correo TEXT,
  telefono TEXT,
  direccion TEXT,
  contacto TEXT,
  dias_credito INTEGER NOT NULL DEFAULT 0 CHECK (dias_credito >= 0),
  notas TEXT,
  archivado INTEGER NOT NULL DEFAULT 0,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE cuenzo_impuestos (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  tasa REAL NOT NULL CHECK (tasa >= 0 AND tasa <= 100),
  codigo TEXT,
  por_defecto INTEGER NOT NULL DEFAULT 0,
  activo INTEGER NOT NULL DEFAULT 1,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

INSERT INTO cuenzo_impuestos (id, nombre, tasa, codigo, por_defecto) VALUES
  ('imp-13', 'IVA general 13 %', 13, '08', 1),
  ('imp-4', 'IVA reducido 4 %', 4, '04', 0),
  ('imp-2', 'IVA reducido 2 %', 2, '03', 0),
  ('imp-1', 'IVA reducido 1 %', 1, '02', 0),
  ('imp-0', 'Exento', 0, '01', 0);

CREATE TABLE cuenzo_productos (
  id TEXT PRIMARY KEY,
  tipo TEXT NOT NULL CHECK (tipo IN ('producto','servicio')),
  nombre TEXT NOT NULL,
  descripcion TEXT,
  codigo TEXT,
  unidad TEXT,
  precio_c INTEGER NOT NULL DEFAULT 0 CHECK (precio_c >= 0),
  moneda TEXT NOT NULL,
  impuesto_id TEXT REFERENCES cuenzo_impuestos (id),
  recurrente TEXT CHECK (recurrente IN ('mensual','trimestral','anual') OR recurrente IS NULL),
  activo INTEGER NOT NULL DEFAULT 1,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE cuenzo_proyectos (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  cliente_id TEXT REFERENCES cuenzo_clientes (id),
  activo INTEGER NOT NULL DEFAULT 1,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

-- Bank, cash and card accounts; income and expense categories -----------------------------------

CREATE TABLE cuenzo_cuentas_banco (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  tipo TEXT NOT NULL CHECK (tipo IN ('banco','efectivo','tarjeta','ahorro','otra')),
  moneda TEXT NOT NULL,
  banco TEXT,
  ultimos4 TEXT,
  saldo_inicial_c INTEGER NOT NULL DEFAULT 0,
  fecha_inicial TEXT,
  cuenta_contable_id TEXT NOT NULL REFERENCES cuenzo_cuentas_contables (id),
  alerta_minimo_c INTEGER,
  activa INTEGER NOT NULL DEFAULT 1,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE cuenzo_categorias (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  tipo TEXT NOT NULL CHECK (tipo IN ('ingreso','egreso')),
  cuenta_contable_id TEXT NOT NULL REFERENCES cuenzo_cuentas_contables (id),
  sistema INTEGER NOT NULL DEFAULT 0,
  activa INTEGER NOT NULL DEFAULT 1,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

INSERT INTO cuenzo_categorias (id, nombre, tipo, cuenta_contable_id, sistema) VALUES
  ('cat-ventas', 'Ventas', 'ingreso', 'cc-4.1.02', 1),
  ('cat-intereses', 'Intereses ganados', 'ingreso', 'cc-4.2.01', 0),
  ('cat-otros-ingresos', 'Otros ingresos', 'ingreso', 'cc-4.2.03', 1),
  ('cat-salarios', 'Salarios', 'egreso', 'cc-5.2.01', 0),
  ('cat-cargas', 'Cargas sociales', 'egreso', 'cc-5.2.02', 0),
  ('cat-alquiler', 'Alquiler', 'egreso', 'cc-5.2.03', 0),
  ('cat-servicios', 'Servicios públicos', 'egreso', 'cc-5.2.04', 0),
  ('cat-honorarios', 'Honorarios profesionales', 'egreso', 'cc-5.2.05', 0),
  ('cat-publicidad', 'Publicidad y mercadeo', 'egreso', 'cc-5.2.06', 0),
  ('cat-suministros', 'Suministros de oficina', 'egreso', 'cc-5.2.08', 0),
  ('cat-mantenimiento', 'Mantenimiento y reparaciones', 'egreso', 'cc-5.2.09', 0),
  ('cat-seguros', 'Seguros', 'egreso', 'cc-5.2.10', 0),
  ('cat-comisiones', 'Comisiones bancarias', 'egreso', 'cc-5.3.01', 0),
  ('cat-impuestos', 'Impuestos y patentes', 'egreso', 'cc-5.4.01', 0),
  ('cat-costo', 'Costo de lo vendido', 'egreso', 'cc-5.1.01', 0),
  ('cat-otros-gastos', 'Otros gastos', 'egreso', 'cc-5.4.02', 1);

-- Sales documents and their lines -----------------------------------------------------------------

CREATE TABLE cuenzo_documentos (
  id TEXT PRIMARY KEY,
  tipo TEXT NOT NULL CHECK (tipo IN ('factura','cotizacion','nota_credito')),
  numero TEXT,
  cliente_id TEXT NOT NULL REFERENCES cuenzo_clientes (id),
  proyecto_id TEXT REFERENCES cuenzo_proyectos (id),
  fecha TEXT NOT NULL,
  vence TEXT,
  moneda TEXT NOT NULL,
  tipo_cambio REAL NOT NULL DEFAULT 1 CHECK (tipo_cambio > 0),
  estado TEXT NOT NULL CHECK (estado IN ('borrador','emitida','pagada','anulada','enviada','aceptada','rechazada','facturada')),
  subtotal_c INTEGER NOT NULL DEFAULT 0,
  descuento_c INTEGER NOT NULL DEFAULT 0,
  impuesto_c INTEGER NOT NULL DEFAULT 0,
  total_c INTEGER NOT NULL DEFAULT 0 CHECK (total_c >= 0),
  aplicado_c INTEGER NOT NULL DEFAULT 0 CHECK (aplicado_c >= 0),
  referencia_id TEXT REFERENCES cuenzo_documentos (id),
  notas TEXT,
  terminos TEXT,
  motivo TEXT,
  recordatorio TEXT,
  asiento_id TEXT REFERENCES cuenzo_asientos (id),
  asiento_anulacion_id TEXT REFERENCES cuenzo_asientos (id),
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  emitido TEXT,
  anulado TEXT,
  UNIQUE (tipo, numero),
  CHECK (aplicado_c <= total_c)
);
CREATE INDEX cuenzo_documentos_cliente ON cuenzo_documentos (cliente_id, tipo, estado);
CREATE INDEX cuenzo_documentos_fecha ON cuenzo_documentos (tipo, fecha);

CREATE TABLE cuenzo_documento_lineas (
  id TEXT PRIMARY KEY,
  documento_id TEXT NOT NULL REFERENCES cuenzo_documentos (id) ON DELETE CASCADE,
  orden INTEGER NOT NULL DEFAULT 0,
  producto_id TEXT REFERENCES cuenzo_productos (id),
  descripcion TEXT NOT NULL,
  cantidad REAL NOT NULL CHECK (cantidad > 0),
  precio_c INTEGER NOT NULL CHECK (precio_c >= 0),
  descuento_pct REAL NOT NULL DEFAULT 0 CHECK (descuento_pct >= 0 AND descuento_pct <= 100),
  impuesto_id TEXT REFERENCES cuenzo_impuestos (id),
  tasa REAL NOT NULL DEFAULT 0,
  subtotal_c INTEGER NOT NULL,
  descuento_c INTEGER NOT NULL DEFAULT 0,
  impuesto_c INTEGER NOT NULL DEFAULT 0,
  total_c INTEGER NOT NULL
);
CREATE INDEX cuenzo_documento_lineas_doc ON cuenzo_documento_lineas (documento_id);

-- An issued invoice or credit note keeps its number, customer, date, currency, rate and amounts.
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

CREATE TRIGGER cuenzo_documento_no_se_borra
BEFORE DELETE ON cuenzo_documentos FOR EACH ROW
WHEN OLD.estado NOT IN ('borrador','enviada','aceptada','rechazada')
BEGIN
  SELECT RAISE(ABORT, 'documento_emitido');
END;

CREATE TRIGGER cuenzo_doc_lineas_alta
BEFORE INSERT ON cuenzo_documento_lineas FOR EACH ROW
WHEN (SELECT estado FROM cuenzo_documentos WHERE id = NEW.documento_id) NOT IN ('borrador','enviada','aceptada','rechazada')
BEGIN
  SELECT RAISE(ABORT, 'documento_emitido');
END;

CREATE TRIGGER cuenzo_doc_lineas_cambio
BEFORE UPDATE ON cuenzo_documento_lineas FOR EACH ROW
WHEN (SELECT estado FROM cuenzo_documentos WHERE id = OLD.documento_id) NOT IN ('borrador','enviada','aceptada','rechazada')
BEGIN
  SELECT RAISE(ABORT, 'documento_emitido');
END;

CREATE TRIGGER cuenzo_doc_lineas_baja
BEFORE DELETE ON cuenzo_documento_lineas FOR EACH ROW
WHEN (SELECT estado FROM cuenzo_documentos WHERE id = OLD.documento_id) NOT IN ('borrador','enviada','aceptada','rechazada')
BEGIN
  SELECT RAISE(ABORT, 'documento_emitido');
END;

-- Receipts and what they pay ------------------------------------------------------------------------

CREATE TABLE cuenzo_cobros (
  id TEXT PRIMARY KEY,
  cliente_id TEXT NOT NULL REFERENCES cuenzo_clientes (id),
  fecha TEXT NOT NULL,
  monto_c INTEGER NOT NULL CHECK (monto_c > 0),
  moneda TEXT NOT NULL,
  tipo_cambio REAL NOT NULL DEFAULT 1 CHECK (tipo_cambio > 0),
  metodo TEXT NOT NULL,
  referencia TEXT,
  cuenta_banco_id TEXT NOT NULL REFERENCES cuenzo_cuentas_banco (id),
  notas TEXT,
  asiento_id TEXT REFERENCES cuenzo_asientos (id),
  asiento_anulacion_id TEXT REFERENCES cuenzo_asientos (id),
  anulado TEXT,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE cuenzo_aplicaciones (
  id TEXT PRIMARY KEY,
  cliente_id TEXT NOT NULL REFERENCES cuenzo_clientes (id),
  documento_id TEXT NOT NULL REFERENCES cuenzo_documentos (id),
  origen TEXT NOT NULL CHECK (origen IN ('cobro','nota_credito','saldo_favor')),
  origen_id TEXT NOT NULL,
  monto_c INTEGER NOT NULL CHECK (monto_c > 0),
  fecha TEXT NOT NULL,
  asiento_id TEXT REFERENCES cuenzo_asientos (id),
  anulado TEXT,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX cuenzo_aplicaciones_doc ON cuenzo_aplicaciones (documento_id);
CREATE INDEX cuenzo_aplicaciones_origen ON cuenzo_aplicaciones (origen, origen_id);

-- Expenses and their payments -----------------------------------------------------------------------

CREATE TABLE cuenzo_gastos (
  id TEXT PRIMARY KEY,
  numero TEXT,
  proveedor_id TEXT REFERENCES cuenzo_proveedores (id),
  categoria_id TEXT NOT NULL REFERENCES cuenzo_categorias (id),
  proyecto_id TEXT REFERENCES cuenzo_proyectos (id),
  cliente_id TEXT REFERENCES cuenzo_clientes (id),
  fecha TEXT NOT NULL,
  vence TEXT,
  descripcion TEXT NOT NULL,
  moneda TEXT NOT NULL,
  tipo_cambio REAL NOT NULL DEFAULT 1 CHECK (tipo_cambio > 0),
  subtotal_c INTEGER NOT NULL CHECK (subtotal_c >= 0),
  tasa REAL NOT NULL DEFAULT 0,
  impuesto_c INTEGER NOT NULL DEFAULT 0 CHECK (impuesto_c >= 0),
  total_c INTEGER NOT NULL CHECK (total_c > 0),
  pagado_c INTEGER NOT NULL DEFAULT 0 CHECK (pagado_c >= 0),
  estado TEXT NOT NULL CHECK (estado IN ('pendiente','pagado','anulado')),
  iva_acreditable INTEGER NOT NULL DEFAULT 1,
  deducible INTEGER NOT NULL DEFAULT 1,
  notas TEXT,
  motivo TEXT,
  asiento_id TEXT REFERENCES cuenzo_asientos (id),
  asiento_anulacion_id TEXT REFERENCES cuenzo_asientos (id),
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  anulado TEXT,
  CHECK (pagado_c <= total_c)
);
CREATE INDEX cuenzo_gastos_fecha ON cuenzo_gastos (fecha);
CREATE INDEX cuenzo_gastos_estado ON cuenzo_gastos (estado, vence);

CREATE TABLE cuenzo_pagos (
  id TEXT PRIMARY KEY,
  gasto_id TEXT NOT NULL REFERENCES cuenzo_gastos (id),
  fecha TEXT NOT NULL,
  monto_c INTEGER NOT NULL CHECK (monto_c > 0),
  cuenta_banco_id TEXT NOT NULL REFERENCES cuenzo_cuentas_banco (id),
  metodo TEXT,
  referencia TEXT,
  asiento_id TEXT REFERENCES cuenzo_asientos (id),
  asiento_anulacion_id TEXT REFERENCES cuenzo_asientos (id),
  anulado TEXT,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

-- Movements of the accounts and imported statement lines --------------------------------------------

CREATE TABLE cuenzo_movimientos (
  id TEXT PRIMARY KEY,
  cuenta_banco_id TEXT NOT NULL REFERENCES cuenzo_cuentas_banco (id),
  fecha TEXT NOT NULL,
  tipo TEXT NOT NULL CHECK (tipo IN ('ingreso','egreso')),
  monto_c INTEGER NOT NULL CHECK (monto_c > 0),
  descripcion TEXT,
  referencia TEXT,
  categoria_id TEXT REFERENCES cuenzo_categorias (id),
  origen TEXT NOT NULL CHECK (origen IN ('manual','cobro','pago','traslado','apertura')),
  origen_id TEXT,
  traslado_id TEXT,
  conciliado INTEGER NOT NULL DEFAULT 0,
  asiento_id TEXT REFERENCES cuenzo_asientos (id),
  asiento_anulacion_id TEXT REFERENCES cuenzo_asientos (id),
  anulado TEXT,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX cuenzo_movimientos_cuenta ON cuenzo_movimientos (cuenta_banco_id, fecha);
CREATE INDEX cuenzo_movimientos_origen ON cuenzo_movimientos (origen, origen_id);

CREATE TABLE cuenzo_lineas_banco (
  id TEXT PRIMARY KEY,
  cuenta_banco_id TEXT NOT NULL REFERENCES cuenzo_cuentas_banco (id),
  fecha TEXT NOT NULL,
  descripcion TEXT,
  monto_c INTEGER NOT NULL,
  referencia TEXT,
  huella TEXT NOT NULL,
  estado TEXT NOT NULL CHECK (estado IN ('pendiente','conciliada','ignorada')),
  movimiento_id TEXT REFERENCES cuenzo_movimientos (id),
  archivo TEXT,
  importado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  UNIQUE (cuenta_banco_id, huella)
);

-- Budgets, exchange rates, fiscal records, attachments ----------------------------------------------

CREATE TABLE cuenzo_presupuestos (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  periodo TEXT NOT NULL CHECK (periodo IN ('mensual','trimestral','anual','personalizado')),
  desde TEXT NOT NULL,
  hasta TEXT NOT NULL,
  monto_c INTEGER NOT NULL CHECK (monto_c > 0),
  moneda TEXT NOT NULL,
  categoria_id TEXT REFERENCES cuenzo_categorias (id),
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  CHECK (hasta >= desde)
);

CREATE TABLE cuenzo_tipos_cambio (
  id TEXT PRIMARY KEY,
  de TEXT NOT NULL,
  a TEXT NOT NULL,
  tasa REAL NOT NULL CHECK (tasa > 0),
  fecha TEXT NOT NULL,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  UNIQUE (de, a, fecha)
);

CREATE TABLE cuenzo_registros_fiscales (
  id TEXT PRIMARY KEY,
  impuesto TEXT NOT NULL CHECK (impuesto IN ('iva','renta')),
  tipo TEXT NOT NULL CHECK (tipo IN ('declaracion','pago','saldo_favor','retencion','pago_parcial','rectificacion')),
  desde TEXT NOT NULL,
  hasta TEXT NOT NULL,
  monto_c INTEGER NOT NULL CHECK (monto_c >= 0),
  moneda TEXT NOT NULL DEFAULT 'CRC',
  numero TEXT,
  presentado TEXT,
  pagado TEXT,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE cuenzo_adjuntos (
  id TEXT PRIMARY KEY,
  entidad TEXT NOT NULL CHECK (entidad IN ('gasto','documento','movimiento')),
  entidad_id TEXT NOT NULL,
  nombre TEXT NOT NULL,
  tipo TEXT NOT NULL,
  tamano INTEGER NOT NULL,
  creado TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX cuenzo_adjuntos_entidad ON cuenzo_adjuntos (entidad, entidad_id);
