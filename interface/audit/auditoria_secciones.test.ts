// The books audit against deliberately broken books: sound books made through the program's own
// operations (invoices, a credit note and its balance applied, receipts, expenses and payments, statement
// lines reconciled), then, case by case, one drift written behind the operations' back. Each case sends
// its drift and then one statement that reports which checks find rows and always returns a row, so the
// batch fails and is rolled back: every case starts from the same sound books.
import { beforeAll, describe, expect, it } from "vitest";

import { crear_cuenta_banco } from "../accounts/cuentas_banco";
import { anular_gasto, anular_pago, pagar_gasto, registrar_gasto } from "../expenses/gastos";
import { conciliar, conciliar_con_categoria } from "../reconciliation/acciones";
import { linea_prueba, movimiento_prueba } from "../reconciliation/prueba_conciliacion";
import { anular_cobro, aplicar_saldo_a_favor, registrar_cobro } from "../sales/cobros";
import { anular_factura, emitir_factura, emitir_nota_credito, guardar_documento } from "../sales/documentos";
import { fixtura_ventas, renglon } from "../sales/prueba_ventas";
import { armar_asiento, armar_reversion, cuenta_por_rol, type Origen } from "../ledger/asientos";
import { COMPROBACIONES, SECCIONES_AUDITORIA } from "./auditoria_libros";
import { escribir_lote, leer_fila, type SentenciaIn } from "../ledger/datos";
import { libros_disponibles, lote_de } from "../ledger/prueba_libros";
import { usar_libros_prueba } from "./libros_auditados";

const listo = await libros_disponibles();

/** The one check whose rule contains the fragment. */
function regla(fragmento: string): string {
  const halladas = COMPROBACIONES.filter((c) => c.regla.includes(fragmento));
  if (halladas.length !== 1) throw new Error(`«${fragmento}» nombra ${halladas.length} reglas`);
  return halladas[0]!.regla;
}

/** The rules that the books break once the drift is written; the books are left as they were. */
async function reglas_rotas(rotura: SentenciaIn[]): Promise<string[]> {
  const marcas = COMPROBACIONES.map((c) => `(CASE WHEN EXISTS (${c.sql}) THEN 'x' ELSE '.' END)`).join(" || ");
  let mensaje = "";
  try {
    await escribir_lote([...rotura, { sql: `SELECT 'auditoria:' || ${marcas}` }]);
  } catch (e) {
    mensaje = (e as Error).message;
  }
  const m = /auditoria:([x.]+)$/.exec(mensaje);
  if (!m || m[1]!.length !== COMPROBACIONES.length) throw new Error(`la rotura no se pudo escribir: ${mensaje}`);
  return COMPROBACIONES.filter((_c, i) => m[1]![i] === "x").map((c) => c.regla);
}

const AHORA = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

interface Libros {
  banco: string;
  caja: string;
  /** Issued, partly collected. */
  factura_a: string;
  cobro_a: string;
  /** Issued, paid by the credit note. */
  factura_b: string;
  nota: string;
  cotizacion: string;
  /** Pending, partly paid. */
  gasto: string;
  pago_gasto: string;
  mov_pagado: string;
  mov_pago_parcial: string;
  mov_ingreso: string;
  mov_caja: string;
  mov_apertura: string;
  linea_pagado: string;
  linea_pendiente: string;
  linea_gemela: string;
  /** Voided on 21 March, after its receipt of 6 March was voided on 20 March. */
  factura_anulada: string;
  /** Voided on 21 March, after its payment of 10 March was voided on 20 March. */
  gasto_anulado: string;
  /** Issued without naming an invoice, all to the customer's credit. */
  nota_libre: string;
}

let l: Libros;

const id_de = async (sql: string, params: unknown[]) => (await leer_fila<{ id: string }>(sql, params as never))!.id;
const mov_de = (origen: string, origen_id: string) =>
  id_de("SELECT id FROM cuenzo_movimientos WHERE origen = ? AND origen_id = ?", [origen, origen_id]);

async function armar_libros(): Promise<Libros> {
  const banco = await crear_cuenta_banco({ nombre: "Banco", tipo: "banco", moneda: "CRC", saldo_inicial_c: 100_000, fecha_inicial: "2026-03-01" });
  const caja = await crear_cuenta_banco({ nombre: "Caja", tipo: "efectivo", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2026-03-01" });
  const { cliente, bien, servicio } = await fixtura_ventas("Ana Mora");
  const factura = async (lineas: ReturnType<typeof renglon>[]) => {
    const id = await guardar_documento({ tipo: "factura", cliente_id: cliente, fecha: "2026-03-05", moneda: "CRC", lineas });
    await emitir_factura(id);
    return id;
  };
  // 9,000.00 of goods after 10 % off and 5,000.00 of service, 13 % on both.
  const factura_a = await factura([renglon(bien, 10_000, { descuento_pct: 10 }), renglon(servicio, 5_000)]);
  const cobro_a = await registrar_cobro({ documento_id: factura_a, fecha: "2026-03-06", monto_c: 5_000, cuenta_banco_id: banco,
    metodo: "Transferencia", confirmado: true });
  const factura_b = await factura([renglon(null, 10_000)]);
  // B's 11,300.00, 6,300.00 of it collected, credited in full: 5,000.00 closes B and the rest is the
  // client's balance, 5,000.00 of it applied to C.
  await registrar_cobro({ documento_id: factura_b, fecha: "2026-03-06", monto_c: 6_300, cuenta_banco_id: banco,
    metodo: "Transferencia", confirmado: true });
  const nota = await guardar_documento({ tipo: "nota_credito", cliente_id: cliente, fecha: "2026-03-07", moneda: "CRC",
    referencia_id: factura_b, lineas: [renglon(null, 11_300, { tasa: 0, impuesto_id: "imp-0" })] });
  await emitir_nota_credito(nota);
  const factura_c = await factura([renglon(null, 5_000, { tasa: 0, impuesto_id: "imp-0" })]);
  await aplicar_saldo_a_favor(nota, factura_c, "2026-03-08");
  const cotizacion = await guardar_documento({ tipo: "cotizacion", cliente_id: cliente, fecha: "2026-03-08", moneda: "CRC",
    lineas: [renglon(bien, 10_000)] });

  const pagado = await registrar_gasto({ descripcion: "Alquiler", categoria_id: "cat-alquiler", fecha: "2026-03-09", moneda: "CRC",
    subtotal_c: 10_000, tasa: 13, pagado: { cuenta_banco_id: banco, metodo: "Transferencia" } });
  const gasto = await registrar_gasto({ descripcion: "Luz", categoria_id: "cat-servicios", fecha: "2026-03-09", moneda: "CRC",
    subtotal_c: 20_000, tasa: 0 });
  const pago_gasto = await pagar_gasto(gasto, { fecha: "2026-03-10", monto_c: 5_000, cuenta_banco_id: banco, metodo: "Transferencia" });
  const pago_pagado = await id_de("SELECT id FROM cuenzo_pagos WHERE gasto_id = ?", [pagado]);

  const mov_pagado = await mov_de("pago", pago_pagado);
  const linea_pagado = (await linea_prueba(banco, "2026-03-09", -11_300, "ALQUILER")).id;
  await conciliar(linea_pagado, mov_pagado);
  await conciliar_con_categoria(await linea_prueba(banco, "2026-03-11", -2_000, "COMISION"), "cat-comisiones");

  const factura_anulada = await factura([renglon(null, 1_000, { tasa: 0, impuesto_id: "imp-0" })]);
  const cobro_anulado = await registrar_cobro({ documento_id: factura_anulada, fecha: "2026-03-06", monto_c: 1_000,
    cuenta_banco_id: caja, metodo: "Efectivo", confirmado: true });
  await anular_cobro(cobro_anulado, "2026-03-20");
  await anular_factura(factura_anulada, "Vendida por error", "2026-03-21");
  const gasto_anulado = await registrar_gasto({ descripcion: "Papelería", categoria_id: "cat-otros-gastos", fecha: "2026-03-09",
    moneda: "CRC", subtotal_c: 1_000, tasa: 0 });
  const pago_anulado = await pagar_gasto(gasto_anulado, { fecha: "2026-03-10", monto_c: 1_000, cuenta_banco_id: caja,
    metodo: "Efectivo" });
  await anular_pago(pago_anulado, "2026-03-20");
  await anular_gasto(gasto_anulado, "Registrado dos veces", "2026-03-21");
  const nota_libre = await guardar_documento({ tipo: "nota_credito", cliente_id: cliente, fecha: "2026-03-12", moneda: "CRC",
    lineas: [renglon(null, 500, { tasa: 0, impuesto_id: "imp-0" })] });
  await emitir_nota_credito(nota_libre);
  return {
    factura_anulada,
    gasto_anulado,
    nota_libre,
    banco,
    caja,
    factura_a,
    cobro_a,
    factura_b,
    nota,
    cotizacion,
    gasto,
    pago_gasto,
    mov_pagado,
    linea_pagado,
    mov_pago_parcial: await mov_de("pago", pago_gasto),
    mov_ingreso: await movimiento_prueba(banco, "ingreso", 11_300, "2026-03-12"),
    mov_caja: await movimiento_prueba(caja, "egreso", 11_300, "2026-03-12"),
    mov_apertura: await id_de("SELECT id FROM cuenzo_movimientos WHERE origen = 'apertura' AND cuenta_banco_id = ?", [banco]),
    linea_pendiente: (await linea_prueba(banco, "2026-03-06", 5_000, "SINPE ANA")).id,
    linea_gemela: (await linea_prueba(banco, "2026-03-09", -11_300, "ALQUILER OTRA VEZ")).id,
  };
}

const sql = (texto: string, ...params: unknown[]): SentenciaIn => ({ sql: texto, params: params as never });

/**
 * A posted entry of the origin moving the amount from the first role's account to the second's, naming
 * the row `origen_id` (none when absent).
 */
async function asiento(origen: Origen, debe: string, haber: string, monto_c = 100, origen_id: string | null = null): Promise<SentenciaIn[]> {
  const cuenta = async (x: string) => (x.startsWith("cc-") ? x : await cuenta_por_rol(x as never));
  return armar_asiento({ fecha: "2026-03-15", descripcion: "Deriva", origen, origen_id, moneda: "CRC", lineas: [
    { cuenta_id: await cuenta(debe), debe_c: monto_c, haber_c: 0 },
    { cuenta_id: await cuenta(haber), debe_c: 0, haber_c: monto_c },
  ] }).sentencias;
}

/** A line of the statement re-paired with another movement, the flags of both movements moved with it. */
const repareo = (linea: string, antes: string, despues: string) => [
  sql("UPDATE cuenzo_lineas_banco SET movimiento_id = ? WHERE id = ?", despues, linea),
  sql("UPDATE cuenzo_movimientos SET conciliado = 0 WHERE id = ?", antes),
  sql("UPDATE cuenzo_movimientos SET conciliado = 1 WHERE id = ?", despues),
];

type Caso = [nombre: string, rotura: () => Promise<SentenciaIn[]>, rotas: string[]];

const CASOS: Caso[] = [
  ["nothing (the books are sound)", async () => [], []],
  ["a hand-written entry on receivables (left to the user)", () => asiento("manual", "cxc", "cc-4.2.03"), []],
  ["the opening movement marked unreconciled (opening movements are left out)",
    async () => [sql("UPDATE cuenzo_movimientos SET conciliado = 0 WHERE id = ?", l.mov_apertura)], []],

  ...["", "2026-02-30", "2026-3-05", "20260305", "1899-12-31", "3000-01-01", "2026-03-05T00:00"].map((fecha): Caso => [
    `an entry dated ${JSON.stringify(fecha)}`,
    async () => {
      const borrador = armar_asiento({ fecha: "2026-03-15", descripcion: "Sin fecha", origen: "manual", moneda: "CRC", mayorizar: false,
        lineas: [{ cuenta_id: "cc-5.4.02", debe_c: 100, haber_c: 0 }, { cuenta_id: "cc-3.1", debe_c: 0, haber_c: 100 }] });
      return [...borrador.sentencias, sql("UPDATE cuenzo_asientos SET fecha = ? WHERE id = ?", fecha, borrador.id)];
    },
    [regla("real day")],
  ]),

  // The schema keeps each line's copy of its entry's currency, date, origin, number and description; the
  // drift goes behind its triggers.
  ...[["asiento_fecha", "2026-01-01"], ["asiento_moneda", "USD"], ["asiento_origen", "manual"], ["asiento_numero", 987654],
    ["asiento_descripcion", "Otra descripción"]].map(([columna, valor]): Caso => [
    `a posted line whose ${columna} differs from its entry's`,
    async () => [
      sql("DROP TRIGGER cuenzo_lineas_cambio_inmutable"),
      sql("DROP TRIGGER cuenzo_lineas_copia_cambio"),
      sql(`UPDATE cuenzo_asiento_lineas SET ${columna} = ? WHERE asiento_id = (SELECT asiento_id FROM cuenzo_cobros WHERE id = ?)`,
        valor, l.cobro_a),
    ],
    [regla("entry's currency, date, origin, number and description")],
  ]),

  ["a document's total that is not the sum of its lines",
    async () => [sql("UPDATE cuenzo_documentos SET total_c = total_c + 1, subtotal_c = subtotal_c + 1 WHERE id = ?", l.cotizacion)],
    [regla("sums of its lines")]],
  ["a line's tax that its document's tax leaves out",
    async () => [sql("UPDATE cuenzo_documento_lineas SET impuesto_c = impuesto_c + 1, total_c = total_c + 1 WHERE documento_id = ?", l.cotizacion)],
    [regla("sums of its lines"), regla("each sales line's discount")]],
  ["an invoice issued with an entry of one cent more", async () => {
    const { cliente } = (await leer_fila<{ cliente: string }>("SELECT cliente_id AS cliente FROM cuenzo_documentos WHERE id = ?", [l.factura_a]))!;
    let id = "";
    const borrador = await lote_de(async () => {
      id = await guardar_documento({ tipo: "factura", cliente_id: cliente, fecha: "2026-03-15", moneda: "CRC",
        lineas: [renglon(null, 1_000, { tasa: 0, impuesto_id: "imp-0" })] });
    });
    const entrada = armar_asiento({ fecha: "2026-03-15", descripcion: "Factura", origen: "factura", origen_id: id, moneda: "CRC", lineas: [
      { cuenta_id: await cuenta_por_rol("cxc"), debe_c: 1_001, haber_c: 0 },
      { cuenta_id: await cuenta_por_rol("ventas_servicios"), debe_c: 0, haber_c: 1_001 },
    ] });
    return [...borrador, ...entrada.sentencias,
      sql("UPDATE cuenzo_documentos SET estado = 'emitida', numero = 'FAC-99999', asiento_id = ? WHERE id = ?", entrada.id, id)];
  }, [regla("its posted entry"), regla("receivables in the books")]],
  ["an invoice pointing at another invoice's entry",
    async () => [sql("UPDATE cuenzo_documentos SET asiento_id = (SELECT asiento_id FROM cuenzo_documentos WHERE id = ?) WHERE id = ?",
      l.factura_b, l.factura_a)],
    [regla("its posted entry"), regla("is the entry of that document")]],
  ["an issued invoice marked voided by an entry that does not reverse its own",
    async () => [sql("UPDATE cuenzo_documentos SET asiento_anulacion_id = (SELECT asiento_id FROM cuenzo_documentos WHERE id = ?) WHERE id = ?",
      l.factura_b, l.factura_a)],
    [regla("voided exactly when its entry")]],
  ["an invoice's applied amount one cent above its receipts",
    async () => [sql("UPDATE cuenzo_documentos SET aplicado_c = aplicado_c + 1 WHERE id = ?", l.factura_a)],
    [regla("applied amount equals"), regla("receivables in the books")]],
  ["a credit note's applied amount one cent below its applications",
    async () => [sql("UPDATE cuenzo_documentos SET aplicado_c = aplicado_c - 1 WHERE id = ?", l.nota)],
    [regla("applied amount equals"), regla("customer credit")]],
  ["an invoice marked paid with a balance still open",
    async () => [sql("UPDATE cuenzo_documentos SET estado = 'pagada' WHERE id = ?", l.factura_a)],
    [regla("state follows its type")]],
  ["a paid invoice put back to issued",
    async () => [sql("UPDATE cuenzo_documentos SET estado = 'emitida' WHERE id = ?", l.factura_b)],
    [regla("state follows its type")]],
  ["a standing credit note that names a voided invoice",
    async () => [sql("DROP TRIGGER cuenzo_documento_inmutable"), sql("UPDATE cuenzo_documentos SET referencia_id = ? WHERE id = ?",
      l.factura_anulada, l.nota_libre)],
    [regla("standing credit note names no invoice")]],
  ["a standing credit note that names a quote",
    async () => [sql("DROP TRIGGER cuenzo_documento_inmutable"), sql("UPDATE cuenzo_documentos SET referencia_id = ? WHERE id = ?",
      l.cotizacion, l.nota_libre)],
    [regla("standing credit note names no invoice")]],
  ["a receipt voided while its application and movement stand",
    async () => [sql(`UPDATE cuenzo_cobros SET anulado = ${AHORA} WHERE id = ?`, l.cobro_a)],
    [regla("standing application pays"), regla("standing receipt has")]],
  ["a receipt whose movement belongs to nothing",
    async () => [sql("UPDATE cuenzo_movimientos SET origen_id = 'otro' WHERE origen = 'cobro' AND origen_id = ?", l.cobro_a)],
    [regla("standing receipt has")]],
  // A movement's entry written without its movement: the movements' rule finds it too.
  ["an entry on receivables that no document explains", () => asiento("movimiento", "cxc", "cc-4.2.03"),
    [regla("is that movement's entry"), regla("receivables in the books")]],
  ["an entry on customer credit that no credit note explains", () => asiento("movimiento", "cc-5.4.02", "anticipos"),
    [regla("is that movement's entry"), regla("customer credit")]],

  ["an expense's paid amount one cent above its payments",
    async () => [sql("UPDATE cuenzo_gastos SET pagado_c = pagado_c + 1 WHERE id = ?", l.gasto)],
    [regla("paid amount equals"), regla("payables in the books")]],
  ["an expense marked paid with a balance still open",
    async () => [sql("UPDATE cuenzo_gastos SET estado = 'pagado' WHERE id = ?", l.gasto)],
    [regla("expense's state")]],
  ["a payment voided while its movement stands",
    async () => [sql(`UPDATE cuenzo_pagos SET anulado = ${AHORA} WHERE id = ?`, l.pago_gasto)],
    [regla("paid amount equals"), regla("standing payment has")]],
  ["a payment whose movement belongs to nothing",
    async () => [sql("UPDATE cuenzo_movimientos SET origen_id = 'otro' WHERE origen = 'pago' AND origen_id = ?", l.pago_gasto)],
    [regla("standing payment has")]],
  // Without its movement, as above.
  ["an entry on payables that no expense explains", () => asiento("movimiento", "cc-5.4.02", "cxp"),
    [regla("is that movement's entry"), regla("payables in the books")]],

  ["a reconciled line paired with a movement of another account",
    async () => repareo(l.linea_pagado, l.mov_pagado, l.mov_caja), [regla("points at one standing movement")]],
  ["a reconciled line paired with a movement of the other direction",
    async () => repareo(l.linea_pagado, l.mov_pagado, l.mov_ingreso), [regla("points at one standing movement")]],
  ["a reconciled line paired with a movement of another amount",
    async () => repareo(l.linea_pagado, l.mov_pagado, l.mov_pago_parcial), [regla("points at one standing movement")]],
  ["a reconciled line without its movement",
    async () => [sql("UPDATE cuenzo_lineas_banco SET movimiento_id = NULL WHERE id = ?", l.linea_pagado)],
    [regla("points at one standing movement"), regla("marked reconciled exactly")]],
  ["a pending line that points at a movement",
    async () => [sql("UPDATE cuenzo_lineas_banco SET movimiento_id = ? WHERE id = ?", l.mov_ingreso, l.linea_pendiente)],
    [regla("points at one standing movement")]],
  ["two reconciled lines on one movement",
    async () => [sql("UPDATE cuenzo_lineas_banco SET estado = 'conciliada', movimiento_id = ? WHERE id = ?", l.mov_pagado, l.linea_gemela)],
    [regla("two reconciled lines")]],
  ["a movement marked reconciled with no line",
    async () => [sql("UPDATE cuenzo_movimientos SET conciliado = 1 WHERE id = ?", l.mov_ingreso)],
    [regla("marked reconciled exactly")]],
  ["a reconciled line's movement marked unreconciled",
    async () => [sql("UPDATE cuenzo_movimientos SET conciliado = 0 WHERE id = ?", l.mov_pagado)],
    [regla("marked reconciled exactly")]],
];

/** The tax figures held against the ledger: each drift is one the reports section finds. */
const CASOS_REPORTES: Caso[] = [
  ["an invoice's IVA posted to another account",
    async () => [sql("DROP TRIGGER cuenzo_lineas_cambio_inmutable"), sql("UPDATE cuenzo_asiento_lineas SET cuenta_id = 'cc-2.1.04' WHERE cuenta_id = 'cc-2.1.03' " +
      "AND asiento_id = (SELECT asiento_id FROM cuenzo_documentos WHERE id = ?)", l.factura_a)],
    [regla("its posted entry"), regla("IVA débito less its credit notes")]],
  ["an expense's creditable IVA posted to another account",
    async () => [sql("DROP TRIGGER cuenzo_lineas_cambio_inmutable"), sql("UPDATE cuenzo_asiento_lineas SET cuenta_id = 'cc-5.4.02' WHERE cuenta_id = 'cc-1.1.07' " +
      "AND asiento_id = (SELECT asiento_id FROM cuenzo_gastos WHERE descripcion = 'Alquiler')")],
    [regla("expense's entry matches its row"), regla("IVA crédito equals")]],
  // An issued note keeps the invoice it names (its trigger refuses the write); books written before
  // it kept it could hold a note pointed elsewhere, which the drift writes behind the trigger.
  ["a credit note re-pointed to an invoice smaller than itself",
    async () => [sql("DROP TRIGGER cuenzo_documento_inmutable"), sql("UPDATE cuenzo_documentos SET referencia_id = " +
      "(SELECT id FROM cuenzo_documentos WHERE tipo = 'factura' AND total_c = 5000) WHERE id = ?", l.nota)],
    [regla("take back at most")]],
  ["a credit note re-pointed to a larger invoice than the one its issue paid",
    async () => [sql("DROP TRIGGER cuenzo_documento_inmutable"), sql("UPDATE cuenzo_documentos SET referencia_id = ? WHERE id = ?",
      l.factura_a, l.nota)],
    [regla("take back at most")]],
  // A void an earlier release dated before what acted on the document: the entry's date (and its lines'
  // copies) is moved behind the triggers that keep posted entries.
  ...([
    ["an invoice's void dated before its receipt's void", "cuenzo_documentos", () => l.factura_anulada, "2026-03-19"],
    ["an invoice's void dated before its document and its receipt", "cuenzo_documentos", () => l.factura_anulada, "2026-03-01"],
    ["an expense's void dated before its payment's void", "cuenzo_gastos", () => l.gasto_anulado, "2026-03-19"],
  ] as const).map(([nombre, tabla, id, fecha]): Caso => [nombre, async () => [
    sql("DROP TRIGGER cuenzo_asiento_inmutable"),
    sql("DROP TRIGGER cuenzo_lineas_cambio_inmutable"),
    sql(`UPDATE cuenzo_asientos SET fecha = ? WHERE id = (SELECT asiento_anulacion_id FROM ${tabla} WHERE id = ?)`, fecha, id()),
  ], [regla("counts on or after every receipt")]]),
];

/** Drifts between a record and its own entry, acts out of time order, currencies and opening movements. */
const CASOS_DERIVAS: Caso[] = [
  ["a manual entry on a bank's sub-account (the accountant's adjustment)", async () => {
    const sub = await id_de("SELECT cuenta_contable_id AS id FROM cuenzo_cuentas_banco WHERE id = ?", [l.banco]);
    return armar_asiento({ fecha: "2026-03-15", descripcion: "Ajuste", origen: "manual", moneda: "CRC", lineas: [
      { cuenta_id: sub, debe_c: 100, haber_c: 0 }, { cuenta_id: "cc-4.2.03", debe_c: 0, haber_c: 100 }] }).sentencias;
  }, []],
  ["an expense marked creditable-free while its entry took the tax as credit",
    async () => [sql("UPDATE cuenzo_gastos SET iva_acreditable = 0 WHERE descripcion = 'Alquiler'")],
    [regla("expense's entry matches its row"), regla("IVA crédito equals")]],
  ["a payment dated a day after its entry",
    async () => [sql("UPDATE cuenzo_pagos SET fecha = '2026-03-11' WHERE id = ?", l.pago_gasto)],
    [regla("payment's entry is dated")]],
  ["a receipt dated a day after its entry",
    async () => [sql("UPDATE cuenzo_cobros SET fecha = '2026-03-07' WHERE id = ?", l.cobro_a)],
    [regla("receipt's entry is dated")]],
  ["a manual movement dated a day after its entry",
    async () => [sql("UPDATE cuenzo_movimientos SET fecha = '2026-03-13' WHERE id = ?", l.mov_ingreso)],
    [regla("manual movement's entry")]],
  ["a later credit application dated a day after its entry",
    async () => [sql("UPDATE cuenzo_aplicaciones SET fecha = '2026-03-09' WHERE origen = 'nota_credito' AND asiento_id IS NOT " +
      "(SELECT asiento_id FROM cuenzo_documentos WHERE id = ?)", l.nota)],
    [regla("later credit application")]],
  ["a sales line whose tax is not its stored rate's",
    async () => [sql("UPDATE cuenzo_documento_lineas SET tasa = 4 WHERE documento_id = ?", l.cotizacion)],
    [regla("each sales line's discount")]],
  ["a reversal dated before the entry it reverses", async () => {
    const entrada = armar_asiento({ fecha: "2026-03-15", descripcion: "Ajuste", origen: "manual", moneda: "CRC", lineas: [
      { cuenta_id: "cc-5.4.02", debe_c: 100, haber_c: 0 }, { cuenta_id: "cc-3.1", debe_c: 0, haber_c: 100 }] });
    // The reversal's own guard on the date is left out: the drift is written behind it.
    const reversion = armar_reversion(entrada.id, "2026-03-14", "Reversa", "reversa", entrada.id).sentencias
      .filter((x) => !x.sql.startsWith("SELECT 'fecha_anterior"));
    return [...entrada.sentencias, ...reversion];
  }, [regla("dated on or after what it acts on")]],
  ["a payment dated before its expense",
    async () => [sql("UPDATE cuenzo_pagos SET fecha = '2026-03-08' WHERE id = ?", l.pago_gasto)],
    [regla("dated on or after what it acts on"), regla("payment's entry is dated")]],
  ["a manual entry in the currency \"crc\"",
    async () => armar_asiento({ fecha: "2026-03-15", descripcion: "Sin moneda", origen: "manual", moneda: "crc", lineas: [
      { cuenta_id: "cc-5.4.02", debe_c: 100, haber_c: 0 }, { cuenta_id: "cc-3.1", debe_c: 0, haber_c: 100 }] }).sentencias,
    [regla("entry's currency is three capital letters")]],
  ["a receipt's entry in another currency than the receipt",
    async () => [sql("UPDATE cuenzo_cobros SET moneda = 'USD' WHERE id = ?", l.cobro_a)],
    [regla("entry's currency is three capital letters"), regla("receipt's entry is dated")]],
  ["a movement's record deleted, leaving its entry",
    async () => [sql("DELETE FROM cuenzo_movimientos WHERE id = ?", l.mov_caja)],
    [regla("balance in the books"), regla("is that movement's entry")]],
  // Entries on accounts that no other rule watches, naming a row whose entry is another.
  ["an entry of a receipt that the receipt does not hold", () => asiento("cobro", "cc-5.4.02", "cc-3.1", 100, l.cobro_a),
    [regla("is that receipt's entry")]],
  ["a void entry of a payment that stands", () => asiento("pago_anulado", "cc-5.4.02", "cc-3.1", 100, l.pago_gasto),
    [regla("is that row's entry")]],
  ["an account's opening balance that its opening movement does not carry",
    async () => [sql("UPDATE cuenzo_cuentas_banco SET saldo_inicial_c = saldo_inicial_c + 1 WHERE id = ?", l.banco)],
    [regla("opening movement is its opening balance")]],
  ["an account's opening day that its opening movement does not carry",
    async () => [sql("UPDATE cuenzo_cuentas_banco SET fecha_inicial = '2026-02-28' WHERE id = ?", l.banco)],
    [regla("opening movement is its opening balance")]],
];

describe.skipIf(!listo)("the books audit on broken books", () => {
  usar_libros_prueba();
  beforeAll(async () => {
    l = await armar_libros();
  }, 60_000);

  it.each(CASOS)("%s", async (_nombre, rotura, rotas) => {
    expect(await reglas_rotas(await rotura())).toEqual(rotas);
  });

  it.each(CASOS_REPORTES)("%s", async (_nombre, rotura, rotas) => {
    expect(await reglas_rotas(await rotura())).toEqual(rotas);
  });

  it("has a case for every rule of the reports section", () => {
    const nombradas = new Set(CASOS_REPORTES.flatMap(([, , rotas]) => rotas));
    expect(SECCIONES_AUDITORIA.reportes.map((c) => c.regla).filter((r) => !nombradas.has(r))).toEqual([]);
  });

  it.each(CASOS_DERIVAS)("%s", async (_nombre, rotura, rotas) => {
    expect(await reglas_rotas(await rotura())).toEqual(rotas);
  });

  it("has a case for every rule of sales, expenses and reconciliation, and for the entry's date", () => {
    const nombradas = new Set([...CASOS, ...CASOS_DERIVAS].flatMap(([, , rotas]) => rotas));
    const reglas = [regla("real day"), ...[...SECCIONES_AUDITORIA.ventas, ...SECCIONES_AUDITORIA.gastos,
      ...SECCIONES_AUDITORIA.conciliacion].map((c) => c.regla)];
    expect(reglas.filter((r) => !nombradas.has(r))).toEqual([]);
  });
});
