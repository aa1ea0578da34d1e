// Receipts against issued invoices, their voids, and credit balances of credit notes applied to other
// invoices. A receipt's batch posts its entry, stores the receipt and its application, updates the
// invoice and writes the bank movement. Every batch that moves a state and inserts rows begins with a
// guard on the state it was read in, so a second click or a stale screen fails whole with
// `dato_cambiado` and no money is counted twice.
import { armar_anulacion_movimiento, armar_movimiento_cobro, comprobar_movimiento_libre } from "../accounts/movimientos_documento";
import {
  GUARDA_SIN_CAMBIOS,
  armar_asiento,
  armar_reversion,
  cuenta_por_rol,
  exigir_orden,
  fecha_del_acto,
} from "../ledger/asientos";
import { escribir_lote, leer_fila, leer_filas, type SentenciaIn } from "../ledger/datos";
import { ErrorVenta } from "../ledger/errores";
import type { ConsultaLista } from "../shell/kit";
import { nuevo_id } from "../ledger/ids";
import { fecha_requerida, texto_o_nulo } from "../ledger/valores";
import { leer_documento } from "./documento_fila";
import { saldo_factura, sql_factura_en_pie, sql_saldo_factura } from "./saldo_factura";

const AHORA = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

/** Adds an amount to an issued invoice's applied total; the invoice is paid when that reaches its total. */
function abonar_a_factura(factura_id: string, monto_c: number): SentenciaIn {
  return {
    sql:
      "UPDATE cuenzo_documentos SET aplicado_c = aplicado_c + ?, " +
      "estado = CASE WHEN aplicado_c + ? >= total_c THEN 'pagada' ELSE estado END WHERE id = ? AND estado = 'emitida'",
    params: [monto_c, monto_c, factura_id],
  };
}

/** The payment methods offered, in order: the stored text and its catalogue key under `cobros.metodos`. */
export const METODOS_PAGO: readonly { texto: string; clave: string }[] = [
  { texto: "Transferencia", clave: "Transferencia" },
  { texto: "SINPE Móvil", clave: "SINPEMvil" },
  { texto: "Efectivo", clave: "Efectivo" },
  { texto: "Tarjeta", clave: "Tarjeta" },
  { texto: "Cheque", clave: "Cheque" },
  { texto: "Otro", clave: "Otro" },
];

export interface DatosCobro {
  /** The invoice. */
  documento_id: string;
  fecha: string;
  monto_c: number;
  cuenta_banco_id: string;
  /** Always given; may be blank. */
  metodo: string;
  referencia?: string | null;
  notas?: string | null;
  /** The user confirms that the money was really received. */
  confirmado: boolean;
}

/** The statements of a receipt, with the ids of the receipt and of the movement it writes. */
export interface LoteCobro {
  cobroId: string;
  movimientoId: string;
  sentencias: SentenciaIn[];
}

/**
 * The batch of a receipt into a bank, cash or card account of the invoice's currency; writes nothing.
 * `movimiento_id` is the id the account's movement takes (reconciliation passes its own, to mark that
 * movement reconciled in the same batch).
 */
export async function armar_cobro(datos: DatosCobro, movimiento_id: string = nuevo_id()): Promise<LoteCobro> {
  if (datos.confirmado !== true) throw new ErrorVenta("cobro_sin_confirmar");
  fecha_requerida(datos.fecha);
  if (!Number.isSafeInteger(datos.monto_c) || datos.monto_c <= 0) throw new ErrorVenta("monto_invalido");
  const metodo = (datos.metodo ?? "").trim();
  const referencia = texto_o_nulo(datos.referencia);
  const notas = texto_o_nulo(datos.notas);
  if (metodo === "" && referencia === null && notas === null) throw new ErrorVenta("cobro_sin_referencia");
  const factura = await leer_documento(datos.documento_id);
  if (!factura || factura.tipo !== "factura" || factura.estado !== "emitida") throw new ErrorVenta("factura_no_cobrable");
  exigir_orden(datos.fecha, factura.fecha);
  if (datos.monto_c > saldo_factura(factura)) throw new ErrorVenta("monto_mayor_que_saldo");
  const cuenta = await leer_fila<{ moneda: string; cuenta_contable_id: string; activa: number }>(
    "SELECT moneda, cuenta_contable_id, activa FROM cuenzo_cuentas_banco WHERE id = ?",
    [datos.cuenta_banco_id ?? null],
  );
  if (!cuenta || cuenta.activa !== 1) throw new ErrorVenta("cuenta_requerida");
  if (cuenta.moneda !== factura.moneda) throw new ErrorVenta("moneda_distinta");

  const cobro = nuevo_id();
  const numero = factura.numero ?? "";
  const asiento = armar_asiento({
    fecha: datos.fecha,
    descripcion: `Cobro de ${numero} · ${factura.cliente}`,
    origen: "cobro",
    origen_id: cobro,
    moneda: factura.moneda,
    lineas: [
      { cuenta_id: cuenta.cuenta_contable_id, debe_c: datos.monto_c, haber_c: 0 },
      { cuenta_id: await cuenta_por_rol("cxc"), debe_c: 0, haber_c: datos.monto_c },
    ],
  });
  return {
    cobroId: cobro,
    movimientoId: movimiento_id,
    sentencias: [
      {
        // The invoice must still be issued with at least this much open.
        sql:
          "SELECT 'dato_cambiado' WHERE NOT EXISTS (SELECT 1 FROM cuenzo_documentos WHERE id = ? " +
          `AND ${sql_factura_en_pie()} AND ${sql_saldo_factura()} >= ?)`,
        params: [factura.id, datos.monto_c],
      },
      ...asiento.sentencias,
      {
        sql:
          "INSERT INTO cuenzo_cobros (id, cliente_id, fecha, monto_c, moneda, tipo_cambio, metodo, referencia, " +
          "cuenta_banco_id, notas, asiento_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        params: [
          cobro,
          factura.cliente_id,
          datos.fecha,
          datos.monto_c,
          factura.moneda,
          factura.tipo_cambio,
          metodo,
          referencia,
          datos.cuenta_banco_id,
          notas,
          asiento.id,
        ],
      },
      {
        sql:
          "INSERT INTO cuenzo_aplicaciones (id, cliente_id, documento_id, origen, origen_id, monto_c, fecha, asiento_id) " +
          "VALUES (?, ?, ?, 'cobro', ?, ?, ?, ?)",
        params: [nuevo_id(), factura.cliente_id, factura.id, cobro, datos.monto_c, datos.fecha, asiento.id],
      },
      abonar_a_factura(factura.id, datos.monto_c),
      armar_movimiento_cobro({
        id: movimiento_id,
        cuenta_banco_id: datos.cuenta_banco_id,
        fecha: datos.fecha,
        monto_c: datos.monto_c,
        descripcion: `Cobro ${numero} · ${factura.cliente}`,
        referencia,
        cobro_id: cobro,
        asiento_id: asiento.id,
      }),
    ],
  };
}

/** Records a receipt in one batch; gives its id. */
export async function registrar_cobro(datos: DatosCobro): Promise<string> {
  const lote = await armar_cobro(datos);
  await escribir_lote(lote.sentencias);
  return lote.cobroId;
}

export interface FilaCobro {
  id: string;
  fecha: string;
  cliente: string;
  /** The invoice's number, through the receipt's application (void or not); null when none. */
  factura: string | null;
  documento_id: string | null;
  metodo: string;
  referencia: string | null;
  monto_c: number;
  moneda: string;
  anulado: string | null;
  /** The bank account's name. */
  cuenta: string;
  [columna: string]: unknown;
}

/** Every receipt, void ones included, newest first, as the list reads it a page at a time (the index
 * of receipts by date and creation serves its order); its invoice is the one it was applied to. */
export const CONSULTA_COBROS: ConsultaLista = {
  desde:
    "cuenzo_cobros c JOIN cuenzo_clientes cl ON cl.id = c.cliente_id JOIN cuenzo_cuentas_banco b ON b.id = c.cuenta_banco_id",
  // Every receipt names its customer and its account (keys the store enforces).
  desde_filas: "cuenzo_cobros c",
  columnas:
    "c.id, c.fecha, c.creado, cl.nombre AS cliente, " +
    "(SELECT d.numero FROM cuenzo_aplicaciones a JOIN cuenzo_documentos d ON d.id = a.documento_id " +
    "WHERE a.origen = 'cobro' AND a.origen_id = c.id LIMIT 1) AS factura, " +
    "(SELECT a.documento_id FROM cuenzo_aplicaciones a WHERE a.origen = 'cobro' AND a.origen_id = c.id " +
    "LIMIT 1) AS documento_id, " +
    "c.metodo, c.referencia, c.monto_c, c.moneda, c.anulado, b.nombre AS cuenta",
  orden: [
    { expr: "c.fecha", campo: "fecha", desc: true },
    { expr: "c.creado", campo: "creado", desc: true },
    { expr: "c.id", campo: "id", desc: true },
  ],
  fila: { expr: "c.id", campo: "id" },
};

/**
 * Voids a receipt: reverses its entry (dated `fecha`; when absent, today or the receipt's date when
 * later), stamps the receipt, its movement and its
 * application, and gives the amount back to the invoice (a paid invoice is issued again). A receipt
 * already void, or missing, writes nothing; one whose movement is reconciled is refused.
 */
export async function anular_cobro(id: string, fecha?: string): Promise<void> {
  if (fecha !== undefined) fecha_requerida(fecha);
  const c = await leer_fila<{ asiento_id: string | null; anulado: string | null; monto_c: number; fecha: string }>(
    "SELECT asiento_id, anulado, monto_c, fecha FROM cuenzo_cobros WHERE id = ?",
    [id],
  );
  if (!c || c.anulado !== null) return;
  fecha = exigir_orden(fecha ?? fecha_del_acto(c.fecha), c.fecha);
  await comprobar_movimiento_libre("cobro", id);
  const aplicacion = await leer_fila<{ id: string; documento_id: string; monto_c: number }>(
    "SELECT id, documento_id, monto_c FROM cuenzo_aplicaciones WHERE origen = 'cobro' AND origen_id = ? AND anulado IS NULL",
    [id],
  );
  const reversion = c.asiento_id ? armar_reversion(c.asiento_id, fecha, "Cobro anulado", "cobro_anulado", id) : null;
  const espejo = reversion?.id ?? null;
  const lote: SentenciaIn[] = [
    ...(reversion?.sentencias ?? []),
    {
      sql: `UPDATE cuenzo_cobros SET anulado = ${AHORA}, asiento_anulacion_id = ? WHERE id = ? AND anulado IS NULL`,
      params: [espejo, id],
    },
    GUARDA_SIN_CAMBIOS,
  ];
  const movimiento = await leer_fila<{ n: number }>(
    "SELECT count(*) AS n FROM cuenzo_movimientos WHERE origen = 'cobro' AND origen_id = ? AND anulado IS NULL",
    [id],
  );
  if (movimiento && movimiento.n > 0 && espejo !== null) lote.push(...armar_anulacion_movimiento("cobro", id, espejo));
  if (aplicacion) {
    lote.push(
      { sql: `UPDATE cuenzo_aplicaciones SET anulado = ${AHORA} WHERE id = ? AND anulado IS NULL`, params: [aplicacion.id] },
      GUARDA_SIN_CAMBIOS,
      {
        sql:
          "UPDATE cuenzo_documentos SET aplicado_c = aplicado_c - ?, " +
          "estado = CASE WHEN estado = 'pagada' THEN 'emitida' ELSE estado END " +
          "WHERE id = ? AND estado IN ('emitida', 'pagada') AND aplicado_c >= ?",
        params: [aplicacion.monto_c, aplicacion.documento_id, aplicacion.monto_c],
      },
      GUARDA_SIN_CAMBIOS,
    );
  }
  await escribir_lote(lote);
}

export interface SaldoAFavor {
  nota_id: string;
  numero: string | null;
  cliente_id: string;
  cliente: string;
  moneda: string;
  original_c: number;
  disponible_c: number;
  fecha: string;
  [columna: string]: unknown;
}

/** The issued credit notes with something left to apply, by date. */
export function leer_saldos_a_favor(): Promise<SaldoAFavor[]> {
  return leer_filas<SaldoAFavor>(
    "SELECT d.id AS nota_id, d.numero, d.cliente_id, c.nombre AS cliente, d.moneda, d.total_c AS original_c, " +
      `${sql_saldo_factura("d")} AS disponible_c, d.fecha FROM cuenzo_documentos d ` +
      "JOIN cuenzo_clientes c ON c.id = d.cliente_id " +
      "WHERE d.tipo = 'nota_credito' AND d.estado = 'emitida' AND d.total_c > d.aplicado_c ORDER BY d.fecha, d.id",
  );
}

/**
 * Uses what is left of a credit note to pay another invoice of the same client and currency: the
 * smaller of the note's available amount and the invoice's open balance, dated `fecha` (when absent:
 * today, or the later of the two documents' dates when later).
 */
export async function aplicar_saldo_a_favor(nota_id: string, factura_id: string, fecha?: string): Promise<void> {
  if (fecha !== undefined) fecha_requerida(fecha);
  const nota = await leer_documento(nota_id);
  if (!nota || nota.tipo !== "nota_credito" || nota.estado !== "emitida") throw new ErrorVenta("no_existe");
  const factura = await leer_documento(factura_id);
  if (!factura || factura.tipo !== "factura" || factura.estado !== "emitida") throw new ErrorVenta("factura_no_cobrable");
  if (nota.cliente_id !== factura.cliente_id) throw new ErrorVenta("cliente_distinto");
  if (nota.moneda !== factura.moneda) throw new ErrorVenta("moneda_distinta");
  fecha = exigir_orden(fecha ?? fecha_del_acto(nota.fecha, factura.fecha), nota.fecha, factura.fecha);
  const monto = Math.min(saldo_factura(nota), saldo_factura(factura));
  if (!(monto > 0)) throw new ErrorVenta("sin_saldo");
  const asiento = armar_asiento({
    fecha,
    descripcion: `Saldo a favor de ${nota.numero ?? ""} aplicado a ${factura.numero ?? ""}`,
    origen: "saldo_favor",
    origen_id: nota.id,
    moneda: factura.moneda,
    lineas: [
      { cuenta_id: await cuenta_por_rol("anticipos"), debe_c: monto, haber_c: 0 },
      { cuenta_id: await cuenta_por_rol("cxc"), debe_c: 0, haber_c: monto },
    ],
  });
  await escribir_lote([
    {
      // Both documents must still be issued with at least this much left.
      sql:
        "SELECT 'dato_cambiado' WHERE NOT EXISTS (SELECT 1 FROM cuenzo_documentos WHERE id = ? AND tipo = 'nota_credito' " +
        `AND estado = 'emitida' AND ${sql_saldo_factura()} >= ?) OR NOT EXISTS (SELECT 1 FROM cuenzo_documentos ` +
        `WHERE id = ? AND ${sql_factura_en_pie()} AND ${sql_saldo_factura()} >= ?)`,
      params: [nota.id, monto, factura.id, monto],
    },
    ...asiento.sentencias,
    {
      sql:
        "INSERT INTO cuenzo_aplicaciones (id, cliente_id, documento_id, origen, origen_id, monto_c, fecha, asiento_id) " +
        "VALUES (?, ?, ?, 'nota_credito', ?, ?, ?, ?)",
      params: [nuevo_id(), factura.cliente_id, factura.id, nota.id, monto, fecha, asiento.id],
    },
    {
      sql: "UPDATE cuenzo_documentos SET aplicado_c = aplicado_c + ? WHERE id = ? AND estado = 'emitida'",
      params: [monto, nota.id],
    },
    abonar_a_factura(factura.id, monto),
  ]);
}
