// Expenses and their payments: register (posted as a payable at once, optionally paid in the same
// batch), the few changes allowed afterwards, pay from an account, void a payment, void an expense.
// Every check runs before anything is written and every operation sends one batch. Batches built on a
// read carry guards, so a second click or a stale list fails with `dato_cambiado` and writes nothing.
import { armar_anulacion_movimiento, armar_movimiento_pago, comprobar_movimiento_libre } from "../accounts";
import {
  GUARDA_SIN_CAMBIOS,
  armar_asiento,
  armar_reversion,
  cuenta_por_rol,
  exigir_orden,
  fecha_del_acto,
  guarda_orden,
  type LotePreparado,
} from "../ledger/asientos";
import { escribir_lote, leer_fila, leer_filas, type SentenciaIn, type ValorSql } from "../ledger/datos";
import { ErrorGasto } from "../ledger/errores";
import { nuevo_id } from "../ledger/ids";
import { moneda_requerida } from "../ledger/monedas";
import { exigir_existentes } from "../ledger/referencias";
import { fecha_opcional, fecha_requerida, porcentaje_de, texto_o_nulo, tipo_cambio_de } from "../ledger/valores";
import { juntar_condiciones, type ConsultaLista } from "../shell/kit";
import { saldo_gasto } from "./saldo_gasto";

export type EstadoGasto = "pendiente" | "pagado" | "anulado";

/** An expense row as the list of expenses reads it. */
export interface FilaGasto {
  id: string;
  numero: string | null;
  proveedor_id: string | null;
  categoria_id: string;
  proyecto_id: string | null;
  cliente_id: string | null;
  fecha: string;
  vence: string | null;
  descripcion: string;
  moneda: string;
  subtotal_c: number;
  tasa: number;
  impuesto_c: number;
  total_c: number;
  pagado_c: number;
  estado: EstadoGasto;
  iva_acreditable: number;
  deducible: number;
  notas: string | null;
  motivo: string | null;
  asiento_id: string | null;
  anulado: string | null;
  /** The supplier's name, or null. */
  proveedor: string | null;
  /** The category's name. */
  categoria: string;
  /** How many files are attached. */
  adjuntos: number;
  [columna: string]: unknown;
}

export interface DatosPago {
  fecha: string;
  monto_c: number;
  cuenta_banco_id: string;
  metodo?: string | null;
  referencia?: string | null;
}

export interface DatosGasto {
  descripcion: string;
  proveedor_id?: string | null;
  categoria_id: string;
  fecha: string;
  vence?: string | null;
  moneda: string;
  tipo_cambio?: number | null;
  subtotal_c: number;
  tasa?: number | null;
  /** The tax typed by hand; computed from the rate when absent. */
  impuesto_c?: number | null;
  iva_acreditable?: boolean;
  deducible?: boolean;
  numero?: string | null;
  notas?: string | null;
  proyecto_id?: string | null;
  cliente_id?: string | null;
  /** Paid in full on the expense's date, in the same batch. */
  pagado?: { cuenta_banco_id: string; metodo: string | null } | null;
}

/** What a payment needs of its expense. */
export interface GastoAPagar {
  id: string;
  descripcion: string;
  moneda: string;
  /** The expense's date: a payment is dated on or after it. */
  fecha: string;
  total_c: number;
  pagado_c: number;
}

export interface FilaPago {
  id: string;
  gasto_id: string;
  fecha: string;
  monto_c: number;
  metodo: string | null;
  referencia: string | null;
  anulado: string | null;
  /** The account's name. */
  cuenta: string;
  [columna: string]: unknown;
}

const AHORA = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

const monto_valido = (n: unknown): n is number => typeof n === "number" && Number.isSafeInteger(n) && n > 0;

/** Whether any expense is recorded (the list shows its empty state otherwise). */
export async function hay_gastos(): Promise<boolean> {
  const f = await leer_fila<{ hay: number }>("SELECT EXISTS (SELECT 1 FROM cuenzo_gastos) AS hay");
  return f?.hay === 1;
}

/** The expenses of a stored state (`todos`: any) and category (empty: any), newest first, as the list
 * reads them a page at a time: the index of expenses in that order, within their state or category,
 * serves each filter. */
export function consulta_gastos(estado: string, categoria: string): ConsultaLista {
  const { donde, params } = juntar_condiciones(
    estado === "todos" ? null : ["g.estado = ?", [estado]],
    categoria === "" ? null : ["g.categoria_id = ?", [categoria]],
  );
  return {
    desde: "cuenzo_gastos g JOIN cuenzo_categorias c ON c.id = g.categoria_id LEFT JOIN cuenzo_proveedores p ON p.id = g.proveedor_id",
    // Every expense names its category (a key the store enforces) and at most one supplier.
    desde_filas: "cuenzo_gastos g",
    donde,
    params,
    columnas:
      "g.*, p.nombre AS proveedor, c.nombre AS categoria, " +
      "(SELECT count(*) FROM cuenzo_adjuntos a WHERE a.entidad = 'gasto' AND a.entidad_id = g.id) AS adjuntos",
    orden: [
      { expr: "g.fecha", campo: "fecha", desc: true },
      { expr: "g.creado", campo: "creado", desc: true },
      { expr: "g.id", campo: "id", desc: true },
    ],
    fila: { expr: "g.id", campo: "id" },
  };
}

export function leer_pagos(gasto_id: string): Promise<FilaPago[]> {
  return leer_filas<FilaPago>(
    "SELECT p.id, p.gasto_id, p.fecha, p.monto_c, p.metodo, p.referencia, p.anulado, b.nombre AS cuenta " +
      "FROM cuenzo_pagos p JOIN cuenzo_cuentas_banco b ON b.id = p.cuenta_banco_id WHERE p.gasto_id = ? " +
      "ORDER BY p.fecha, p.creado, p.id",
    [gasto_id],
  );
}

/**
 * The statements of one payment, writing nothing: its posted entry (debit payables, credit the
 * account's ledger account), the payment row, the expense's paid amount and state, and the account's
 * movement last. The expense's update names the state and paid amount the payment was built on; the
 * guard after it fails the batch when they no longer hold. `movimiento_id` is the caller's when
 * reconciliation marks that movement in the same batch.
 */
export async function armar_pago(
  gasto: GastoAPagar,
  datos: DatosPago,
  movimiento_id: string = nuevo_id(),
): Promise<LotePreparado> {
  fecha_requerida(datos.fecha);
  exigir_orden(datos.fecha, gasto.fecha);
  if (!monto_valido(datos.monto_c)) throw new ErrorGasto("monto_invalido");
  if (datos.monto_c > saldo_gasto(gasto)) throw new ErrorGasto("monto_mayor_que_saldo");
  const cuenta = await leer_fila<{ moneda: string; cuenta_contable_id: string; activa: number }>(
    "SELECT moneda, cuenta_contable_id, activa FROM cuenzo_cuentas_banco WHERE id = ?",
    [datos.cuenta_banco_id],
  );
  if (!cuenta || cuenta.activa !== 1) throw new ErrorGasto("cuenta_requerida");
  if (cuenta.moneda !== gasto.moneda) throw new ErrorGasto("moneda_distinta");

  const pago_id = nuevo_id();
  const referencia = texto_o_nulo(datos.referencia);
  const asiento = armar_asiento({
    fecha: datos.fecha,
    descripcion: "Pago: " + gasto.descripcion,
    origen: "pago",
    origen_id: pago_id,
    moneda: gasto.moneda,
    lineas: [
      { cuenta_id: await cuenta_por_rol("cxp"), debe_c: datos.monto_c, haber_c: 0 },
      { cuenta_id: cuenta.cuenta_contable_id, debe_c: 0, haber_c: datos.monto_c },
    ],
  });
  const sentencias: SentenciaIn[] = [
    ...asiento.sentencias,
    {
      sql:
        "INSERT INTO cuenzo_pagos (id, gasto_id, fecha, monto_c, cuenta_banco_id, metodo, referencia, asiento_id) " +
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      params: [pago_id, gasto.id, datos.fecha, datos.monto_c, datos.cuenta_banco_id, texto_o_nulo(datos.metodo), referencia, asiento.id],
    },
    {
      sql:
        "UPDATE cuenzo_gastos SET pagado_c = pagado_c + ?, " +
        "estado = CASE WHEN pagado_c + ? >= total_c THEN 'pagado' ELSE 'pendiente' END " +
        "WHERE id = ? AND estado = 'pendiente' AND pagado_c = ?",
      params: [datos.monto_c, datos.monto_c, gasto.id, gasto.pagado_c],
    },
    GUARDA_SIN_CAMBIOS,
    armar_movimiento_pago({
      id: movimiento_id,
      cuenta_banco_id: datos.cuenta_banco_id,
      fecha: datos.fecha,
      monto_c: datos.monto_c,
      referencia,
      pago_id,
      gasto_id: gasto.id,
      asiento_id: asiento.id,
    }),
  ];
  return { id: pago_id, sentencias };
}

/**
 * The most tax an expense may carry, in its own currency: its rate of the amount, which a supplier's
 * invoice may round up, in colones to the next whole colón and in any other currency by one cent; so a
 * typed tax never exceeds what the rate gives (a USD 10.00 expense at 13 % takes at most USD 1.31).
 */
export function tope_impuesto_gasto(subtotal_c: number, tasa: number, moneda: string): number {
  const impuesto = porcentaje_de(subtotal_c, tasa);
  return moneda === "CRC" ? Math.ceil(impuesto / 100) * 100 : impuesto + 1;
}

/** Registers an expense, posted; with `pagado`, its full payment goes in the same batch. Gives its id. */
export async function registrar_gasto(datos: DatosGasto): Promise<string> {
  const descripcion = (datos.descripcion ?? "").trim();
  if (descripcion === "") throw new ErrorGasto("descripcion_requerida");
  const fecha = fecha_requerida(datos.fecha);
  const vence = fecha_opcional(datos.vence);
  const moneda = await moneda_requerida(datos.moneda);
  const tipo_cambio = tipo_cambio_de(datos.tipo_cambio, ErrorGasto);
  if (!monto_valido(datos.subtotal_c)) throw new ErrorGasto("monto_invalido");
  const categoria = await leer_fila<{ cuenta_contable_id: string; tipo: string }>(
    "SELECT cuenta_contable_id, tipo FROM cuenzo_categorias WHERE id = ?",
    [datos.categoria_id],
  );
  if (!categoria || categoria.tipo !== "egreso") throw new ErrorGasto("categoria_requerida");
  await exigir_existentes("proveedor", [datos.proveedor_id], ErrorGasto);
  await exigir_existentes("proyecto", [datos.proyecto_id], ErrorGasto);
  await exigir_existentes("cliente", [datos.cliente_id], ErrorGasto);
  const tasa = datos.tasa ?? 0;
  if (typeof tasa !== "number" || !Number.isFinite(tasa) || tasa < 0 || tasa > 100) throw new ErrorGasto("tasa_invalida");
  const impuesto = datos.impuesto_c ?? porcentaje_de(datos.subtotal_c, tasa);
  if (!Number.isSafeInteger(impuesto) || impuesto < 0 || impuesto > tope_impuesto_gasto(datos.subtotal_c, tasa, moneda)) {
    throw new ErrorGasto("monto_invalido");
  }
  const total = datos.subtotal_c + impuesto;
  if (!Number.isSafeInteger(total)) throw new ErrorGasto("monto_invalido");
  const acreditable = datos.iva_acreditable !== false;

  const id = nuevo_id();
  const proveedor = datos.proveedor_id
    ? await leer_fila<{ nombre: string }>("SELECT nombre FROM cuenzo_proveedores WHERE id = ?", [datos.proveedor_id])
    : null;
  const asiento = armar_asiento({
    fecha: datos.fecha,
    descripcion: proveedor ? `${descripcion} · ${proveedor.nombre}` : descripcion,
    origen: "gasto",
    origen_id: id,
    moneda,
    lineas: [
      { cuenta_id: categoria.cuenta_contable_id, debe_c: datos.subtotal_c + (acreditable ? 0 : impuesto), haber_c: 0 },
      { cuenta_id: await cuenta_por_rol("iva_credito"), debe_c: acreditable ? impuesto : 0, haber_c: 0 },
      { cuenta_id: await cuenta_por_rol("cxp"), debe_c: 0, haber_c: total },
    ],
  });
  const valores: ValorSql[] = [
    id,
    texto_o_nulo(datos.numero),
    datos.proveedor_id ?? null,
    datos.categoria_id,
    datos.proyecto_id ?? null,
    datos.cliente_id ?? null,
    fecha,
    vence,
    descripcion,
    moneda,
    tipo_cambio,
    datos.subtotal_c,
    tasa,
    impuesto,
    total,
    acreditable ? 1 : 0,
    datos.deducible === false ? 0 : 1,
    texto_o_nulo(datos.notas),
    asiento.id,
  ];
  const lote: SentenciaIn[] = [
    ...asiento.sentencias,
    {
      sql:
        "INSERT INTO cuenzo_gastos (id, numero, proveedor_id, categoria_id, proyecto_id, cliente_id, fecha, vence, " +
        "descripcion, moneda, tipo_cambio, subtotal_c, tasa, impuesto_c, total_c, estado, iva_acreditable, deducible, " +
        "notas, asiento_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pendiente', ?, ?, ?, ?)",
      params: valores,
    },
  ];
  if (datos.pagado) {
    const pago = await armar_pago(
      { id, descripcion, moneda, fecha, total_c: total, pagado_c: 0 },
      { fecha: datos.fecha, monto_c: total, cuenta_banco_id: datos.pagado.cuenta_banco_id, metodo: datos.pagado.metodo },
    );
    lote.push(...pago.sentencias);
  }
  await escribir_lote(lote);
  return id;
}

export interface CambiosGasto {
  vence?: string | null;
  numero?: string | null;
  notas?: string | null;
  proyecto_id?: string | null;
  cliente_id?: string | null;
  descripcion?: string | null;
}

/**
 * Changes the few fields that are not in the books; a void expense changes nothing. A field absent from
 * the change keeps its value; one given as null or blank is cleared (the description is never cleared).
 */
export async function editar_gasto(id: string, cambios: CambiosGasto): Promise<void> {
  const dado = (campo: keyof CambiosGasto) => (Object.prototype.hasOwnProperty.call(cambios, campo) && cambios[campo] !== undefined ? 1 : 0);
  const vence = fecha_opcional(cambios.vence);
  await exigir_existentes("proyecto", [cambios.proyecto_id], ErrorGasto);
  await exigir_existentes("cliente", [cambios.cliente_id], ErrorGasto);
  const referencia = (valor: string | null | undefined) => (valor === null || valor === undefined || valor === "" ? null : valor);
  await escribir_lote([
    {
      sql:
        "UPDATE cuenzo_gastos SET vence = CASE WHEN ? THEN ? ELSE vence END, numero = CASE WHEN ? THEN ? ELSE numero END, " +
        "notas = CASE WHEN ? THEN ? ELSE notas END, proyecto_id = CASE WHEN ? THEN ? ELSE proyecto_id END, " +
        "cliente_id = CASE WHEN ? THEN ? ELSE cliente_id END, " +
        "descripcion = coalesce(?, descripcion) WHERE id = ? AND estado <> 'anulado'",
      params: [
        dado("vence"),
        vence,
        dado("numero"),
        texto_o_nulo(cambios.numero),
        dado("notas"),
        texto_o_nulo(cambios.notas),
        dado("proyecto_id"),
        referencia(cambios.proyecto_id),
        dado("cliente_id"),
        referencia(cambios.cliente_id),
        texto_o_nulo(cambios.descripcion),
        id,
      ],
    },
  ]);
}

/** The expense as a payment needs it, when it can still be paid; else `gasto_no_pagable`. */
async function gasto_pagable(id: string): Promise<GastoAPagar> {
  const g = await leer_fila<GastoAPagar & { estado: string; [columna: string]: unknown }>(
    "SELECT id, descripcion, moneda, fecha, total_c, pagado_c, estado FROM cuenzo_gastos WHERE id = ?",
    [id],
  );
  if (!g || g.estado !== "pendiente") throw new ErrorGasto("gasto_no_pagable");
  return g;
}

/** Pays all or part of a pending expense from an account; gives the payment's id. */
export async function pagar_gasto(id: string, datos: DatosPago): Promise<string> {
  const gasto = await gasto_pagable(id);
  if (texto_o_nulo(datos.metodo) === null && texto_o_nulo(datos.referencia) === null) {
    throw new ErrorGasto("pago_sin_referencia");
  }
  const pago = await armar_pago(gasto, datos);
  await escribir_lote(pago.sentencias);
  return pago.id;
}

/**
 * The statements of a payment made from a statement line, for reconciliation to send together with
 * the line's pairing: the movement takes `movimiento_id`, and the method is "Conciliación bancaria".
 */
export async function pago_desde_conciliacion(
  gasto_id: string,
  datos: DatosPago,
  movimiento_id: string,
): Promise<SentenciaIn[]> {
  const gasto = await gasto_pagable(gasto_id);
  const pago = await armar_pago(gasto, { ...datos, metodo: "Conciliación bancaria" }, movimiento_id);
  return pago.sentencias;
}

/**
 * Voids a payment, dated `fecha` (when absent: today, or the payment's date when later): its entry reversed, the payment and its movement stamped, the amount taken off the
 * expense (a paid expense becomes pending again). Nothing happens for a missing or void payment; a
 * payment whose movement is reconciled is refused. Each stamp names the state it was built on and is
 * followed by a guard.
 */
export async function anular_pago(id: string, fecha?: string): Promise<void> {
  if (fecha !== undefined) fecha_requerida(fecha);
  const pago = await leer_fila<{ asiento_id: string | null; anulado: string | null; monto_c: number; gasto_id: string; fecha: string }>(
    "SELECT asiento_id, anulado, monto_c, gasto_id, fecha FROM cuenzo_pagos WHERE id = ?",
    [id],
  );
  if (!pago || pago.anulado !== null) return;
  fecha = exigir_orden(fecha ?? fecha_del_acto(pago.fecha), pago.fecha);
  await comprobar_movimiento_libre("pago", id);
  const reversion = pago.asiento_id ? armar_reversion(pago.asiento_id, fecha, "Pago anulado", "pago_anulado", id) : null;
  // A payment without an entry (never written by this program) is voided with none.
  const anulacion_id = (reversion?.id ?? null) as string;
  await escribir_lote([
    ...(reversion?.sentencias ?? []),
    {
      sql: `UPDATE cuenzo_pagos SET anulado = ${AHORA}, asiento_anulacion_id = ? WHERE id = ? AND anulado IS NULL`,
      params: [anulacion_id, id],
    },
    GUARDA_SIN_CAMBIOS,
    ...armar_anulacion_movimiento("pago", id, anulacion_id),
    {
      sql:
        "UPDATE cuenzo_gastos SET pagado_c = pagado_c - ?, " +
        "estado = CASE WHEN estado = 'pagado' THEN 'pendiente' ELSE estado END WHERE id = ? AND estado <> 'anulado'",
      params: [pago.monto_c, pago.gasto_id],
    },
    GUARDA_SIN_CAMBIOS,
  ]);
}

/** The latest day of the payments of the expense `?1` and of their voids (null when none), as `fecha`:
 * what the expense's void may not come before. */
const SQL_ULTIMO_PAGO =
  "SELECT max(f) AS fecha FROM (SELECT p.fecha AS f FROM cuenzo_pagos p WHERE p.gasto_id = ?1 UNION ALL " +
  "SELECT r.fecha FROM cuenzo_pagos p JOIN cuenzo_asientos r ON r.id = p.asiento_anulacion_id WHERE p.gasto_id = ?1)";

/** The letters of a text, counted as code points. */
const largo = (texto: string) => [...texto].length;

/**
 * Voids an expense with nothing paid, dated `fecha` (when absent: today, or the latest day of the expense,
 * its payments and their voids when later): its entry reversed, the row stamped with the reason. The reason
 * is checked before anything is read; a missing or void expense changes nothing.
 */
export async function anular_gasto(id: string, motivo: string, fecha?: string): Promise<void> {
  const razon = (motivo ?? "").trim();
  if (largo(razon) < 5) throw new ErrorGasto("motivo_corto");
  if (fecha !== undefined) fecha_requerida(fecha);
  const g = await leer_fila<{ estado: string; pagado_c: number; asiento_id: string | null; fecha: string }>(
    "SELECT estado, pagado_c, asiento_id, fecha FROM cuenzo_gastos WHERE id = ?",
    [id],
  );
  if (!g || g.estado === "anulado") return;
  if (g.pagado_c > 0) throw new ErrorGasto("tiene_pagos");
  const ultimo = (await leer_fila<{ fecha: string | null }>(SQL_ULTIMO_PAGO, [id]))?.fecha ?? null;
  fecha = exigir_orden(fecha ?? fecha_del_acto(g.fecha, ultimo), g.fecha, ultimo);
  const reversion = g.asiento_id
    ? armar_reversion(g.asiento_id, fecha, "Gasto anulado: " + razon, "gasto_anulado", id)
    : null;
  await escribir_lote([
    guarda_orden(SQL_ULTIMO_PAGO, id, fecha),
    ...(reversion?.sentencias ?? []),
    {
      sql:
        `UPDATE cuenzo_gastos SET estado = 'anulado', motivo = ?, anulado = ${AHORA}, asiento_anulacion_id = ? ` +
        "WHERE id = ? AND estado = 'pendiente' AND pagado_c = 0",
      params: [razon, reversion?.id ?? null, id],
    },
    GUARDA_SIN_CAMBIOS,
  ]);
}
