// The life of invoices, quotes and credit notes: saving drafts, numbering, deleting, issuing with the
// journal entry, voiding with its reversal, the quote's moves and its conversion into an invoice.
// Every operation reads, checks and sends one batch. Each batch that moves a state and inserts rows
// begins with a guard on the state it was built on, so a double click or a stale screen fails whole:
// no entry, no application and no number is spent.
import {
  armar_asiento,
  armar_reversion,
  cuenta_por_rol,
  exigir_orden,
  fecha_del_acto,
  GUARDA_SIN_CAMBIOS,
  guarda_orden,
  siguiente_numero,
  type LineaAsiento,
} from "../ledger/asientos";
import { escribir_lote, leer_fila, leer_filas, type SentenciaIn, type ValorSql } from "../ledger/datos";
import { ErrorVenta } from "../ledger/errores";
import { hoy, sumar_dias } from "../ledger/fechas";
import { nuevo_id } from "../ledger/ids";
import { moneda_requerida } from "../ledger/monedas";
import { exigir_existentes } from "../ledger/referencias";
import { fecha_opcional, fecha_requerida, formato_dinero, texto_o_nulo, tipo_cambio_de } from "../ledger/valores";
import { leer_documento, leer_lineas_documento, type FilaDocumento, type TipoDocumento } from "./documento_fila";
import { linea_para_guardar, sumar_lineas, validar_lineas, type LineaDocumento } from "./lineas";
import { guarda_tope, NOTA_EN_PIE, tope_nota_credito, type TopeNota } from "./tope_nota_credito";
import { SQL_ULTIMO_ACTO_FACTURA, SQL_ULTIMO_ACTO_NOTA } from "./actos_sobre_documento";
import { saldo_documento } from "./saldo_factura";

export interface DatosDocumento {
  id?: string;
  tipo: TipoDocumento;
  cliente_id: string | null;
  proyecto_id?: string | null;
  fecha: string;
  vence?: string | null;
  moneda: string;
  tipo_cambio?: number | null;
  referencia_id?: string | null;
  notas?: string | null;
  terminos?: string | null;
  motivo?: string | null;
  lineas: LineaDocumento[];
}

const AHORA = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";
/** States in which a document's amounts and lines may still change. */
const ABIERTOS = "('borrador','enviada','aceptada','rechazada')";

/** A guard that fails the batch with `dato_cambiado` unless the condition holds for the row with the id. */
function guarda(condicion: string, params: ValorSql[]): SentenciaIn {
  return {
    sql: `SELECT 'dato_cambiado' WHERE NOT EXISTS (SELECT 1 FROM cuenzo_documentos WHERE ${condicion})`,
    params,
  };
}

/** The guard that the document is still the one read: same state and the same amounts. */
function guarda_documento(d: FilaDocumento): SentenciaIn {
  return guarda("id = ? AND estado = ? AND total_c = ? AND impuesto_c = ? AND descuento_c = ? AND aplicado_c = ?", [
    d.id,
    d.estado,
    d.total_c,
    d.impuesto_c,
    d.descuento_c,
    d.aplicado_c,
  ]);
}

// ---------------------------------------------------------------------------------------------------
// Drafts

/** The statements of a save, and the document's id. */
async function armar_documento(
  datos: DatosDocumento,
  moneda_de_origen: string | null = null,
): Promise<{ id: string; sentencias: SentenciaIn[] }> {
  if (!datos.cliente_id) throw new ErrorVenta("cliente_requerido");
  const fecha = fecha_requerida(datos.fecha);
  const vence = fecha_opcional(datos.vence);
  // An edit may keep the currency the document is stored with, even one since taken out of the
  // settings; so may an invoice made from a quote, which takes the quote's.
  const actual = datos.id
    ? await leer_fila<{ estado: string; tipo: string; moneda: string }>("SELECT estado, tipo, moneda FROM cuenzo_documentos WHERE id = ?", [
        datos.id,
      ])
    : null;
  if (datos.id && !actual) throw new ErrorVenta("no_existe");
  const moneda = await moneda_requerida(datos.moneda, actual?.moneda ?? moneda_de_origen);
  const tipo_cambio = tipo_cambio_de(datos.tipo_cambio, ErrorVenta);
  const lineas = validar_lineas(datos.lineas);
  await exigir_existentes("cliente", [datos.cliente_id], ErrorVenta);
  await exigir_existentes("proyecto", [datos.proyecto_id], ErrorVenta);
  await exigir_existentes("producto", lineas.map((l) => l.producto_id), ErrorVenta);
  await exigir_existentes("impuesto", lineas.map((l) => l.impuesto_id), ErrorVenta);
  if (datos.referencia_id) {
    // A credit note names the issued invoice it reduces (so no draft invoice is ever named, and none
    // fails its delete); an invoice, the quote it was made from.
    const referida = await leer_fila<{ tipo: string; estado: string }>("SELECT tipo, estado FROM cuenzo_documentos WHERE id = ?", [
      datos.referencia_id,
    ]);
    if (datos.tipo === "nota_credito" && (referida?.tipo !== "factura" || !["emitida", "pagada"].includes(referida.estado))) {
      throw new ErrorVenta("factura_no_valida");
    }
    if (!referida) throw new ErrorVenta("no_existe");
  }
  const t = sumar_lineas(lineas);
  const campos: ValorSql[] = [
    datos.cliente_id,
    datos.proyecto_id || null,
    fecha,
    vence,
    moneda,
    tipo_cambio,
    t.subtotal_c,
    t.descuento_c,
    t.impuesto_c,
    t.total_c,
    datos.referencia_id || null,
    texto_o_nulo(datos.notas),
    texto_o_nulo(datos.terminos),
    texto_o_nulo(datos.motivo),
  ];
  const sentencias: SentenciaIn[] = [];
  let id: string;
  if (datos.id && actual) {
    id = datos.id;
    const editable =
      actual.estado === "borrador" ||
      (actual.tipo === "cotizacion" && ["enviada", "aceptada", "rechazada"].includes(actual.estado));
    if (!editable) throw new ErrorVenta("documento_emitido");
    sentencias.push(
      guarda(`id = ? AND estado = ? AND estado IN ${ABIERTOS}`, [id, actual.estado]),
      { sql: "DELETE FROM cuenzo_documento_lineas WHERE documento_id = ?", params: [id] },
      {
        sql:
          "UPDATE cuenzo_documentos SET cliente_id = ?, proyecto_id = ?, fecha = ?, vence = ?, moneda = ?, " +
          "tipo_cambio = ?, subtotal_c = ?, descuento_c = ?, impuesto_c = ?, total_c = ?, referencia_id = ?, " +
          "notas = ?, terminos = ?, motivo = ? WHERE id = ?",
        params: [...campos, id],
      },
    );
  } else {
    id = nuevo_id();
    const numero = datos.tipo === "cotizacion" ? siguiente_numero("cotizacion") : null;
    sentencias.push({
      sql:
        "INSERT INTO cuenzo_documentos (id, tipo, numero, cliente_id, proyecto_id, fecha, vence, moneda, tipo_cambio, " +
        "estado, subtotal_c, descuento_c, impuesto_c, total_c, referencia_id, notas, terminos, motivo) " +
        `VALUES (?, ?, ${numero ? numero.valor : "NULL"}, ?, ?, ?, ?, ?, ?, 'borrador', ?, ?, ?, ?, ?, ?, ?, ?)`,
      params: [id, datos.tipo, ...campos],
    });
    if (numero) sentencias.push(numero.avanzar);
  }
  lineas.forEach((l, orden) => {
    sentencias.push({
      sql:
        "INSERT INTO cuenzo_documento_lineas (id, documento_id, orden, producto_id, descripcion, cantidad, precio_c, " +
        "descuento_pct, impuesto_id, tasa, subtotal_c, descuento_c, impuesto_c, total_c) " +
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      params: [
        nuevo_id(),
        id,
        orden,
        l.producto_id || null,
        l.descripcion.trim(),
        l.cantidad,
        l.precio_c,
        l.descuento_pct,
        l.impuesto_id || null,
        l.tasa,
        l.subtotal_c,
        l.descuento_c,
        l.impuesto_c,
        l.total_c,
      ],
    });
  });
  return { id, sentencias };
}

/** Saves a draft (or a quote that may still change) as one batch; answers its id. */
export async function guardar_documento(datos: DatosDocumento): Promise<string> {
  const { id, sentencias } = await armar_documento(datos);
  await escribir_lote(sentencias);
  return id;
}

/** Deletes a draft or a rejected quote with its lines; in any other state nothing changes. */
export async function borrar_documento(id: string): Promise<void> {
  await escribir_lote([
    { sql: "DELETE FROM cuenzo_documentos WHERE id = ? AND estado IN ('borrador','rechazada')", params: [id] },
  ]);
}

// ---------------------------------------------------------------------------------------------------
// Invoices

/** The lines of an invoice's entry: receivable and discounts on the debit side; goods, services and
 * output tax on the credit side. Zero lines are dropped by the entry builder. */
export async function lineas_factura(
  documento_id: string,
  total_c: number,
  impuesto_c: number,
  descuento_c: number,
): Promise<LineaAsiento[]> {
  const lineas = await leer_lineas_documento(documento_id);
  let bienes = 0;
  let bruto = 0;
  for (const l of lineas) {
    bruto += l.bruto_c;
    if (l.tipo === "producto") bienes += l.bruto_c;
  }
  return [
    { cuenta_id: await cuenta_por_rol("cxc"), debe_c: total_c, haber_c: 0 },
    { cuenta_id: await cuenta_por_rol("devoluciones"), debe_c: descuento_c, haber_c: 0, detalle: "Descuentos" },
    { cuenta_id: await cuenta_por_rol("ventas_bienes"), debe_c: 0, haber_c: bienes },
    { cuenta_id: await cuenta_por_rol("ventas_servicios"), debe_c: 0, haber_c: bruto - bienes },
    { cuenta_id: await cuenta_por_rol("iva_debito"), debe_c: 0, haber_c: impuesto_c },
  ];
}

async function borrador_a_emitir(id: string, tipo: TipoDocumento): Promise<FilaDocumento> {
  const d = await leer_documento(id);
  if (!d || d.tipo !== tipo) throw new ErrorVenta("no_existe");
  if (d.estado !== "borrador") throw new ErrorVenta("documento_emitido");
  if (!(d.total_c > 0)) throw new ErrorVenta("total_cero");
  return d;
}

export async function emitir_factura(id: string): Promise<void> {
  const d = await borrador_a_emitir(id, "factura");
  const asiento = armar_asiento({
    fecha: d.fecha,
    descripcion: "Factura a " + d.cliente,
    origen: "factura",
    origen_id: d.id,
    moneda: d.moneda,
    lineas: await lineas_factura(d.id, d.total_c, d.impuesto_c, d.descuento_c),
  });
  const numero = siguiente_numero("factura");
  await escribir_lote([
    guarda_documento(d),
    ...asiento.sentencias,
    {
      sql:
        `UPDATE cuenzo_documentos SET numero = ${numero.valor}, estado = 'emitida', emitido = ${AHORA}, ` +
        "vence = coalesce(vence, date(fecha, '+30 days')), asiento_id = ? WHERE id = ? AND estado = 'borrador'",
      params: [asiento.id, d.id],
    },
    GUARDA_SIN_CAMBIOS,
    numero.avanzar,
  ]);
}

/** A standing credit note names the invoice `?`. */
const SQL_NOTA_EN_PIE_SOBRE = `SELECT 1 FROM cuenzo_documentos n WHERE n.referencia_id = ? AND ${NOTA_EN_PIE}`;

/**
 * Voids an issued invoice with nothing applied and no standing credit note naming it
 * (`factura_con_nota`: the note is voided first), dated `fecha`; when absent: today, or the latest day
 * of the invoice and of what acted on it (its receipts and applications, the notes that name it, and
 * the voids of all these) when later. A draft is deleted.
 */
export async function anular_factura(id: string, motivo: string, fecha?: string): Promise<void> {
  if (fecha !== undefined) fecha_requerida(fecha);
  const d = await leer_fila<{ estado: string; tipo: string; fecha: string; aplicado_c: number; asiento_id: string | null }>(
    "SELECT estado, tipo, fecha, aplicado_c, asiento_id FROM cuenzo_documentos WHERE id = ?",
    [id],
  );
  if (!d || d.tipo !== "factura") throw new ErrorVenta("no_existe");
  if (d.estado === "borrador") return borrar_documento(id);
  if (d.estado !== "emitida" && d.estado !== "pagada") throw new ErrorVenta("no_se_puede_anular");
  if (await leer_fila(SQL_NOTA_EN_PIE_SOBRE, [id])) throw new ErrorVenta("factura_con_nota");
  if (d.estado !== "emitida") throw new ErrorVenta("no_se_puede_anular");
  if (d.aplicado_c > 0) throw new ErrorVenta("tiene_cobros");
  const ultimo = (await leer_fila<{ fecha: string | null }>(SQL_ULTIMO_ACTO_FACTURA, [id]))?.fecha ?? null;
  fecha = exigir_orden(fecha ?? fecha_del_acto(d.fecha, ultimo), d.fecha, ultimo);
  const razon = texto_o_nulo(motivo);
  const reversion = d.asiento_id
    ? armar_reversion(d.asiento_id, fecha, "Anulación: " + (razon ?? "factura anulada"), "factura_anulada", id)
    : null;
  await escribir_lote([
    guarda("id = ? AND tipo = 'factura' AND estado = 'emitida' AND aplicado_c = 0", [id]),
    // A note issued on the invoice, or an act dated later, since the reads fails the void whole.
    { sql: `SELECT 'factura_con_nota' WHERE EXISTS (${SQL_NOTA_EN_PIE_SOBRE})`, params: [id] },
    guarda_orden(SQL_ULTIMO_ACTO_FACTURA, id, fecha),
    ...(reversion?.sentencias ?? []),
    {
      sql:
        `UPDATE cuenzo_documentos SET estado = 'anulada', motivo = ?, anulado = ${AHORA}, asiento_anulacion_id = ? ` +
        "WHERE id = ? AND estado = 'emitida' AND aplicado_c = 0",
      params: [razon, reversion?.id ?? null, id],
    },
    GUARDA_SIN_CAMBIOS,
  ]);
}

// ---------------------------------------------------------------------------------------------------
// Credit notes

export async function emitir_nota_credito(id: string): Promise<void> {
  const n = await borrador_a_emitir(id, "nota_credito");
  let aplicado = 0;
  let factura: FilaDocumento | null = null;
  let tope: TopeNota | null = null;
  if (n.referencia_id) {
    factura = await leer_documento(n.referencia_id);
    if (!factura || factura.tipo !== "factura" || factura.estado === "anulada" || factura.estado === "borrador") {
      throw new ErrorVenta("factura_no_valida");
    }
    if (factura.moneda !== n.moneda) throw new ErrorVenta("moneda_distinta");
    if (factura.cliente_id !== n.cliente_id) throw new ErrorVenta("cliente_distinto");
    exigir_orden(n.fecha, factura.fecha);
    tope = await tope_nota_credito(factura);
    if (n.total_c > tope.total_c || n.impuesto_c > tope.impuesto_c) {
      throw new ErrorVenta("nota_excede_factura", {
        total: formato_dinero(tope.total_c, factura.moneda),
        impuesto: formato_dinero(tope.impuesto_c, factura.moneda),
      });
    }
    const abierto = Math.max(saldo_documento(factura), 0);
    aplicado = Math.min(n.total_c, abierto);
  }
  const asiento = armar_asiento({
    fecha: n.fecha,
    descripcion: "Nota de crédito a " + n.cliente,
    origen: "nota_credito",
    origen_id: n.id,
    moneda: n.moneda,
    lineas: [
      { cuenta_id: await cuenta_por_rol("devoluciones"), debe_c: n.total_c - n.impuesto_c, haber_c: 0 },
      { cuenta_id: await cuenta_por_rol("iva_debito"), debe_c: n.impuesto_c, haber_c: 0 },
      { cuenta_id: await cuenta_por_rol("cxc"), debe_c: 0, haber_c: aplicado },
      {
        cuenta_id: await cuenta_por_rol("anticipos"),
        debe_c: 0,
        haber_c: n.total_c - aplicado,
        detalle: "Saldo a favor del cliente",
      },
    ],
  });
  const numero = siguiente_numero("nota_credito");
  const lote: SentenciaIn[] = [guarda_documento(n)];
  // The applied part was computed from the invoice as read: it must still be so.
  if (factura) lote.push(guarda_documento(factura));
  if (factura && tope) lote.push(guarda_tope(factura.id, tope));
  lote.push(
    ...asiento.sentencias,
    {
      sql:
        `UPDATE cuenzo_documentos SET numero = ${numero.valor}, estado = 'emitida', emitido = ${AHORA}, ` +
        "aplicado_c = ?, asiento_id = ? WHERE id = ? AND estado = 'borrador'",
      params: [aplicado, asiento.id, n.id],
    },
    GUARDA_SIN_CAMBIOS,
    numero.avanzar,
  );
  if (factura && aplicado > 0) {
    lote.push(
      {
        sql:
          "INSERT INTO cuenzo_aplicaciones (id, cliente_id, documento_id, origen, origen_id, monto_c, fecha, asiento_id) " +
          "VALUES (?, ?, ?, 'nota_credito', ?, ?, ?, ?)",
        params: [nuevo_id(), n.cliente_id, factura.id, n.id, aplicado, n.fecha, asiento.id],
      },
      {
        sql:
          "UPDATE cuenzo_documentos SET aplicado_c = aplicado_c + ?, " +
          "estado = CASE WHEN aplicado_c + ? >= total_c THEN 'pagada' ELSE estado END " +
          "WHERE id = ? AND estado = 'emitida'",
        params: [aplicado, aplicado, factura.id],
      },
      GUARDA_SIN_CAMBIOS,
    );
  }
  await escribir_lote(lote);
}

/** Voids an issued credit note with its applications, dated `fecha` (when absent: today, or the latest
 * date of the note and its applications, any ever made, when later); a draft is deleted. */
export async function anular_nota_credito(id: string, motivo: string, fecha?: string): Promise<void> {
  if (fecha !== undefined) fecha_requerida(fecha);
  const n = await leer_fila<{ estado: string; tipo: string; fecha: string; asiento_id: string | null }>(
    "SELECT estado, tipo, fecha, asiento_id FROM cuenzo_documentos WHERE id = ?",
    [id],
  );
  if (!n || n.tipo !== "nota_credito") throw new ErrorVenta("no_existe");
  if (n.estado === "borrador") return borrar_documento(id);
  if (n.estado !== "emitida") return;
  const aplicaciones = await leer_filas<{ id: string; documento_id: string; monto_c: number; fecha: string; asiento_id: string | null }>(
    "SELECT id, documento_id, monto_c, fecha, asiento_id FROM cuenzo_aplicaciones " +
      "WHERE origen = 'nota_credito' AND origen_id = ? AND anulado IS NULL ORDER BY creado, id",
    [id],
  );
  const ultimo = (await leer_fila<{ fecha: string | null }>(SQL_ULTIMO_ACTO_NOTA, [id]))?.fecha ?? null;
  fecha = exigir_orden(fecha ?? fecha_del_acto(n.fecha, ultimo), n.fecha, ultimo);
  const lote: SentenciaIn[] = [
    guarda("id = ? AND tipo = 'nota_credito' AND estado = 'emitida'", [id]),
    guarda_orden(SQL_ULTIMO_ACTO_NOTA, id, fecha),
  ];
  const revertidos = new Set<string>();
  for (const a of aplicaciones) {
    lote.push(
      { sql: `UPDATE cuenzo_aplicaciones SET anulado = ${AHORA} WHERE id = ? AND anulado IS NULL`, params: [a.id] },
      GUARDA_SIN_CAMBIOS,
      {
        sql:
          "UPDATE cuenzo_documentos SET aplicado_c = aplicado_c - ?, " +
          "estado = CASE WHEN estado = 'pagada' THEN 'emitida' ELSE estado END WHERE id = ? AND aplicado_c >= ?",
        params: [a.monto_c, a.documento_id, a.monto_c],
      },
      GUARDA_SIN_CAMBIOS,
    );
    if (a.asiento_id && a.asiento_id !== n.asiento_id && !revertidos.has(a.asiento_id)) {
      revertidos.add(a.asiento_id);
      lote.push(
        ...armar_reversion(a.asiento_id, fecha, "Anulación de nota de crédito", "nota_credito_anulada", id).sentencias,
      );
    }
  }
  const razon = texto_o_nulo(motivo);
  const reversion = n.asiento_id
    ? armar_reversion(n.asiento_id, fecha, "Anulación: " + (razon ?? "nota de crédito anulada"), "nota_credito_anulada", id)
    : null;
  lote.push(...(reversion?.sentencias ?? []), {
    sql:
      `UPDATE cuenzo_documentos SET estado = 'anulada', motivo = ?, anulado = ${AHORA}, asiento_anulacion_id = ?, ` +
      "aplicado_c = 0 WHERE id = ? AND estado = 'emitida'",
    params: [razon, reversion?.id ?? null, id],
  });
  lote.push(GUARDA_SIN_CAMBIOS);
  await escribir_lote(lote);
}

// ---------------------------------------------------------------------------------------------------
// Quotes

const DESDE_COTIZACION: Record<"enviada" | "aceptada" | "rechazada", string> = {
  enviada: "('borrador')",
  aceptada: "('borrador','enviada')",
  rechazada: "('borrador','enviada')",
};

/** Moves a quote; from a state the move does not start from, nothing changes and nothing is raised. */
export async function cambiar_estado_cotizacion(id: string, estado: "enviada" | "aceptada" | "rechazada"): Promise<void> {
  const desde = DESDE_COTIZACION[estado];
  if (!desde) return;
  await escribir_lote([
    {
      sql: `UPDATE cuenzo_documentos SET estado = ? WHERE id = ? AND tipo = 'cotizacion' AND estado IN ${desde}`,
      params: [estado, id],
    },
  ]);
}

/**
 * Makes an invoice draft from a quote and marks the quote invoiced, in one batch: a second conversion
 * of the same quote (a double click, a stale list) fails whole instead of leaving a further draft.
 */
export async function convertir_cotizacion(id: string, fecha: string = hoy()): Promise<string> {
  fecha_requerida(fecha);
  const q = await leer_documento(id);
  if (!q || q.tipo !== "cotizacion") throw new ErrorVenta("no_existe");
  if (q.estado === "facturada" || q.estado === "rechazada") throw new ErrorVenta("no_se_puede_convertir");
  const lineas = await leer_lineas_documento(id);
  const cliente = await leer_fila<{ dias_credito: number }>("SELECT dias_credito FROM cuenzo_clientes WHERE id = ?", [
    q.cliente_id,
  ]);
  const dias = cliente && cliente.dias_credito > 0 ? cliente.dias_credito : 30;
  const factura = await armar_documento({
    tipo: "factura",
    cliente_id: q.cliente_id,
    proyecto_id: q.proyecto_id,
    fecha,
    vence: sumar_dias(fecha, dias),
    moneda: q.moneda,
    tipo_cambio: q.tipo_cambio,
    referencia_id: q.id,
    notas: q.notas,
    terminos: q.terminos,
    lineas: lineas.map(linea_para_guardar),
  }, q.moneda);
  await escribir_lote([
    guarda("id = ? AND tipo = 'cotizacion' AND estado IN ('borrador','enviada','aceptada')", [id]),
    ...factura.sentencias,
    {
      sql:
        "UPDATE cuenzo_documentos SET estado = 'facturada' WHERE id = ? AND tipo = 'cotizacion' " +
        "AND estado IN ('borrador','enviada','aceptada')",
      params: [id],
    },
    GUARDA_SIN_CAMBIOS,
  ]);
  return factura.id;
}
