// The program side of the reports benchmark, bundled for Node (see vite.config.mjs). Imported by
// medir.mjs, it opens the headless bridge on a test folder once and computes the reports with the
// interface's own functions, as the window does with its bridge open. It also makes the synthetic book
// (entries through `armar_asiento`, as the program posts them, on real bank, cash and card accounts)
// and the same ledger as a journal that ledger reads. As a command:
//   node informe.mjs escritura ENTRADAS   (the batch of that many posted entries, as JSON)
import { writeFileSync } from "node:fs";

import { crear_cuenta_banco, editar_cuenta_banco } from "../../interface/accounts";
import { armar_asiento, olvidar_roles } from "../../interface/ledger/asientos";
import { acceso_datos, escribir_lote, leer_fila, leer_filas, type SentenciaIn } from "../../interface/ledger/datos";

/** The road of every read, for a profile of which reads a report spends its time in. */
export { acceso_datos };
import { libro_mayor } from "../../interface/ledger/libro";
import { calcular_panorama } from "../../interface/planning/panorama";
import {
  balance_comprobacion,
  balance_general,
  calcular_rentabilidad,
  estado_resultados,
  flujo_efectivo,
} from "../../interface/reports/estados";
import { iva_del_mes } from "../../interface/reports/iva";
import { renta_del_anio } from "../../interface/reports/renta";
import { ajustes_por_defecto, tablas_renta_por_defecto } from "../../interface/shell/ajustes";
import { invocar, poner_transporte } from "../../interface/shell/puente";
import { abrir_puente_prueba } from "../../interface/shell/transporte_puente";

/** The book's five years; the overview is drawn on its last day and "this year" is its last year. */
export const DESDE = "2021-01-01";
export const HASTA = "2025-12-31";
export const ANIO = "2025-01-01";
/** The currency every report and ledger's figures are compared in. */
export const MONEDA = "CRC";

/** The IVA's month (with the twelve before it) and the income tax's year: the book's last. */
export const MES_IVA = HASTA;
export const ANIO_RENTA = 2025;

/** An open bridge on one book: several stay open side by side, and the one in use answers every read. */
export interface LibroAbierto {
  /** Makes this bridge the one the interface's functions read through. */
  usar(): void;
  cerrar(): Promise<void>;
  /** The bridge process's id (its peak memory is read from /proc). */
  pid: number | undefined;
}

/** Opens the bridge on `carpeta` and its books, and puts it in use. */
export async function abrir(carpeta: string): Promise<LibroAbierto> {
  const puente = abrir_puente_prueba(carpeta);
  const apertura = await invocar<{ ok: boolean; error: string | null }>("cuenzo_abrir_base");
  if (!apertura.ok) throw new Error(`cuenzo_abrir_base: ${apertura.error}`);
  olvidar_roles();
  return {
    usar() {
      poner_transporte(puente.puente.transporte);
      olvidar_roles();
    },
    cerrar: () => puente.puente.cerrar().then(() => undefined),
    pid: puente.puente.pid,
  };
}

// ---------------------------------------------------------------------------------------------------
// The synthetic book.

/** A small deterministic generator, so every run makes the same book. */
function azar(semilla: number) {
  let s = semilla >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

interface CuentaBench {
  id: string;
  codigo: string;
}
type Clase = "activo" | "pasivo" | "patrimonio" | "ingreso" | "gasto";

/** Sub-accounts under the seeded leaf accounts of each class: about 300 accounts in all. */
function plan_sintetico(): { cuentas: Record<Clase, CuentaBench[]>; sql: SentenciaIn[] } {
  const padres: [Clase, string][] = [
    ["activo", "1.1.03"], ["activo", "1.2.01"], ["pasivo", "2.1.01"], ["pasivo", "2.2.01"], ["patrimonio", "3.1"],
    ["ingreso", "4.1.01"], ["ingreso", "4.1.02"], ["ingreso", "4.2.03"],
    ["gasto", "5.2.01"], ["gasto", "5.2.03"], ["gasto", "5.2.04"], ["gasto", "5.2.08"], ["gasto", "5.3.01"],
  ];
  const cuentas = { activo: [], pasivo: [], patrimonio: [], ingreso: [], gasto: [] } as Record<Clase, CuentaBench[]>;
  const sql: SentenciaIn[] = [];
  for (const [clase, padre] of padres) {
    const n = clase === "patrimonio" ? 4 : 22;
    for (let i = 1; i <= n; i++) {
      const codigo = `${padre}.${String(i).padStart(2, "0")}`;
      const id = `cb-${codigo}`;
      cuentas[clase].push({ id, codigo });
      sql.push({
        sql: "INSERT INTO cuenzo_cuentas_contables (id, codigo, nombre, tipo, padre_id) VALUES (?, ?, ?, ?, ?)",
        params: [id, codigo, `Cuenta ${codigo}`, clase, `cc-${padre}`],
      });
    }
  }
  return { cuentas, sql };
}

const texto_monto = (c: number) => `${Math.trunc(c / 100)}.${String(c % 100).padStart(2, "0")}`;

/** The bank, cash and card accounts of the book and their ledger accounts. */
interface Bancos {
  banco: CuentaBench;
  caja: CuentaBench;
  ahorro: CuentaBench;
  tarjeta: CuentaBench;
  dolares: CuentaBench;
  tarjeta_usd: CuentaBench;
}

async function crear_bancos(): Promise<Bancos> {
  const una = async (nombre: string, tipo: "banco" | "efectivo" | "ahorro" | "tarjeta", moneda: string) => {
    const id = await crear_cuenta_banco({ nombre, tipo, moneda, saldo_inicial_c: 0, fecha_inicial: DESDE });
    const f = await leer_fila<{ id: string; codigo: string }>(
      "SELECT c.id, c.codigo FROM cuenzo_cuentas_banco b JOIN cuenzo_cuentas_contables c ON c.id = b.cuenta_contable_id WHERE b.id = ?",
      [id],
    );
    return { ...f!, banco_id: id };
  };
  const banco = await una("Banco colones", "banco", "CRC");
  const caja = await una("Caja", "efectivo", "CRC");
  const ahorro = await una("Ahorros", "ahorro", "CRC");
  const tarjeta = await una("Tarjeta", "tarjeta", "CRC");
  const dolares = await una("Banco dólares", "banco", "USD");
  const tarjeta_usd = await una("Tarjeta dólares", "tarjeta", "USD");
  await editar_cuenta_banco(ahorro.banco_id, { nombre: "Ahorros", activa: false });
  return { banco, caja, ahorro, tarjeta, dolares, tarjeta_usd };
}

/**
 * Posts `entradas` entries in batches as `armar_asiento` builds them, and writes the same ledger as a
 * journal that ledger reads (flat account names: no roll-up, like the trial balance). Sales go into the
 * bank or the cash box, expenses come out of them or the card, money moves between the bank, the
 * savings and the card, in both currencies. Then customers, invoices, expenses and statement lines for
 * the overview's other figures. Gives the busiest account (the colones bank's ledger account).
 */
export async function sembrar(entradas: number, journal: string): Promise<CuentaBench> {
  const { cuentas, sql } = plan_sintetico();
  await escribir_lote(sql);
  const b = await crear_bancos();
  const r = azar(20260101);
  const elegir = <T>(l: T[]) => l[Math.floor(r() * l.length)]!;
  const dias = 5 * 365;
  const texto: string[] = [];
  let lote: SentenciaIn[] = [];
  for (let i = 0; i < entradas; i++) {
    // Posted in random date order, as real books are (entries come late, corrections go back).
    const d = new Date(Date.UTC(2021, 0, 1 + Math.floor(r() * dias)));
    const fecha = d.toISOString().slice(0, 10);
    const usd = r() < 0.15;
    const moneda = usd ? "USD" : "CRC";
    const monto = 1_000 + Math.floor(r() * 50_000_000);
    const dinero = usd ? b.dolares : r() < 0.8 ? b.banco : b.caja;
    const tipo = r();
    const [debe, haber] =
      tipo < 0.4 ? [dinero, elegir(cuentas.ingreso)]
        : tipo < 0.7 ? [elegir(cuentas.gasto), dinero]
          : tipo < 0.78 ? [elegir(cuentas.gasto), usd ? b.tarjeta_usd : b.tarjeta]
            : tipo < 0.84 ? [usd ? b.tarjeta_usd : b.tarjeta, dinero]
              : tipo < 0.88 ? (usd ? [dinero, elegir(cuentas.pasivo)] : [b.ahorro, b.banco])
                : tipo < 0.96 ? [elegir(cuentas.activo), elegir(cuentas.pasivo)]
                  : [dinero, elegir(cuentas.patrimonio)];
    const partir = r() < 0.13;
    const parte = Math.floor(monto / 3);
    const lineas = partir
      ? [{ cuenta: debe, d: monto, h: 0 }, { cuenta: haber, d: 0, h: monto - parte }, { cuenta: elegir(cuentas.pasivo), d: 0, h: parte }]
      : [{ cuenta: debe, d: monto, h: 0 }, { cuenta: haber, d: 0, h: monto }];
    const traslado = tipo >= 0.84 && tipo < 0.88 && !usd;
    const asiento = armar_asiento({
      fecha,
      descripcion: `Asiento ${i + 1}`,
      origen: traslado ? "traslado" : "manual",
      moneda,
      lineas: lineas.map((l) => ({ cuenta_id: l.cuenta.id, debe_c: l.d, haber_c: l.h })),
    });
    lote.push(...asiento.sentencias);
    texto.push(`${fecha} * Asiento ${i + 1}`);
    // The cash flow's transfers are told apart in ledger by this tag.
    if (traslado) texto.push("    ; :traslado:");
    for (const l of lineas) texto.push(`    c${l.cuenta.codigo}  ${l.d > 0 ? "" : "-"}${texto_monto(l.d || l.h)} ${moneda}`);
    texto.push("");
    if (lote.length >= 5_000) {
      await escribir_lote(lote);
      lote = [];
    }
  }
  await escribir_lote(lote);
  writeFileSync(journal, texto.join("\n"));
  await documentos(entradas, b);
  return b.banco;
}

/** Customers, suppliers, catalogue items, invoices (issued, paid, both currencies) with a receipt applied
 * to each paid one, expenses (pending, paid; one in four charged to a customer, every other one to a
 * supplier), bank movements and statement lines (pending, reconciled) in proportion to the book, dated
 * over its five years. The receipts and movements carry no entry: the ledger's figures are the entries'. */
async function documentos(entradas: number, b: Bancos): Promise<void> {
  const facturas = Math.floor(entradas / 8);
  const gastos = Math.floor(entradas / 8);
  const lineas = Math.floor(entradas / 10);
  const movimientos = Math.floor(entradas / 2);
  const serie = (n: number) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n}) `;
  const cuenta = (c: CuentaBench) => `(SELECT id FROM cuenzo_cuentas_banco WHERE cuenta_contable_id = '${c.id}')`;
  await escribir_lote([
    { sql: `${serie(2_000)}INSERT INTO cuenzo_clientes (id, nombre) SELECT 'cl' || i, 'Cliente ' || i FROM n` },
    { sql: `${serie(500)}INSERT INTO cuenzo_proveedores (id, nombre) SELECT 'pr' || i, 'Proveedor ' || i FROM n` },
    {
      sql:
        `${serie(1_000)}INSERT INTO cuenzo_productos (id, tipo, nombre, precio_c, moneda) SELECT 'pd' || i, ` +
        "CASE WHEN i % 3 = 0 THEN 'servicio' ELSE 'producto' END, 'Artículo ' || i, 1000 + i * 250, 'CRC' FROM n",
    },
    {
      sql:
        "INSERT INTO cuenzo_documentos (id, tipo, numero, cliente_id, fecha, vence, moneda, estado, subtotal_c, impuesto_c, total_c, aplicado_c) " +
        `${serie(facturas)}SELECT 'f' || i, 'factura', 'F-' || i, 'cl' || (1 + i % 2000), ` +
        `date('${DESDE}', '+' || ((i * 7919) % 1825) || ' days'), date('${DESDE}', '+' || (30 + (i * 7919) % 1825) || ' days'), ` +
        "CASE WHEN i % 7 = 0 THEN 'USD' ELSE 'CRC' END, CASE WHEN i % 10 < 8 THEN 'pagada' ELSE 'emitida' END, " +
        "100000 + (i % 400) * 2500, 13000, 113000 + (i % 400) * 2500, " +
        "CASE WHEN i % 10 < 8 THEN 113000 + (i % 400) * 2500 ELSE 0 END FROM n",
    },
    {
      sql:
        "INSERT INTO cuenzo_cobros (id, cliente_id, fecha, monto_c, moneda, metodo, cuenta_banco_id) " +
        "SELECT 'co' || substr(id, 2), cliente_id, fecha, total_c, moneda, 'transferencia', " +
        `CASE moneda WHEN 'USD' THEN ${cuenta(b.dolares)} ELSE ${cuenta(b.banco)} END ` +
        "FROM cuenzo_documentos WHERE tipo = 'factura' AND estado = 'pagada'",
    },
    {
      sql:
        "INSERT INTO cuenzo_aplicaciones (id, cliente_id, documento_id, origen, origen_id, monto_c, fecha) " +
        "SELECT 'ap' || substr(id, 2), cliente_id, id, 'cobro', 'co' || substr(id, 2), total_c, fecha " +
        "FROM cuenzo_documentos WHERE tipo = 'factura' AND estado = 'pagada'",
    },
    {
      sql:
        "INSERT INTO cuenzo_movimientos (id, cuenta_banco_id, fecha, tipo, monto_c, descripcion, categoria_id, origen) " +
        `${serie(movimientos)}SELECT 'mv' || i, CASE WHEN i % 6 = 0 THEN ${cuenta(b.dolares)} ELSE ${cuenta(b.banco)} END, ` +
        `date('${DESDE}', '+' || ((i * 7919) % 1825) || ' days'), CASE WHEN i % 2 = 0 THEN 'ingreso' ELSE 'egreso' END, ` +
        "50000 + (i % 400) * 2500, 'Movimiento ' || i, CASE WHEN i % 2 = 0 THEN 'cat-ventas' ELSE 'cat-servicios' END, 'manual' FROM n",
    },
    {
      sql:
        "INSERT INTO cuenzo_gastos (id, categoria_id, cliente_id, proveedor_id, fecha, vence, descripcion, moneda, subtotal_c, impuesto_c, total_c, pagado_c, estado) " +
        `${serie(gastos)}SELECT 'g' || i, CASE i % 3 WHEN 0 THEN 'cat-alquiler' WHEN 1 THEN 'cat-servicios' ELSE 'cat-otros-gastos' END, ` +
        "CASE WHEN i % 4 = 0 THEN 'cl' || (1 + i % 2000) END, CASE WHEN i % 2 = 1 THEN 'pr' || (1 + i % 500) END, " +
        `date('${DESDE}', '+' || ((i * 7919) % 1825) || ' days'), date('${DESDE}', '+' || (15 + (i * 7919) % 1825) || ' days'), ` +
        "'Gasto ' || i, CASE WHEN i % 9 = 0 THEN 'USD' ELSE 'CRC' END, 80000 + (i % 300) * 2500, 0, 80000 + (i % 300) * 2500, " +
        "CASE WHEN i % 10 < 8 THEN 80000 + (i % 300) * 2500 ELSE 0 END, CASE WHEN i % 10 < 8 THEN 'pagado' ELSE 'pendiente' END FROM n",
    },
    {
      sql:
        "INSERT INTO cuenzo_lineas_banco (id, cuenta_banco_id, fecha, descripcion, monto_c, huella, estado) " +
        `${serie(lineas)}SELECT 'lb' || i, CASE WHEN i % 6 = 0 THEN ${cuenta(b.dolares)} ELSE ${cuenta(b.banco)} END, ` +
        `date('${DESDE}', '+' || ((i * 7919) % 1825) || ' days'), 'Línea ' || i, ` +
        "CASE WHEN i % 2 = 0 THEN 1 ELSE -1 END * (100000 + (i % 400) * 2500), 'h' || i, " +
        "CASE WHEN i % 20 = 0 THEN 'pendiente' ELSE 'ignorada' END FROM n",
    },
  ]);
}

// ---------------------------------------------------------------------------------------------------
// The reports timed, each as the window computes it, with the figures the comparison checks.

/** An account's code and its balance (debit minus credit) in cents. */
export type Cifras = [string, number][];

export const INFORMES = {
  /** The overview as drawn on the book's last day; its key figures. */
  async panorama(): Promise<Record<string, number>> {
    const d = await calcular_panorama({ ...ajustes_por_defecto(), perfil: "empresa" }, HASTA);
    const { moneda: _moneda, ...cifras } = d.cifras;
    return { ...cifras, alertas: d.alertas.length };
  },
  /** The trial balance of the whole history. */
  async comprobacion(): Promise<Cifras> {
    const b = await balance_comprobacion(MONEDA, DESDE, HASTA);
    return b.filas.map((f) => [f.codigo, f.saldo_c]);
  },
  /** This year's income statement (the reports screen's first view), each line debit minus credit. */
  async resultados(): Promise<Cifras> {
    const e = await estado_resultados(MONEDA, ANIO, HASTA);
    return [...e.ingresos.map((f): [string, number] => [f.codigo, -f.monto_c]), ...e.gastos.map((f): [string, number] => [f.codigo, f.monto_c])];
  },
  /** This year's cash flow in the currency (the reports screen's cash-flow tab). */
  async flujo(): Promise<Record<string, number>> {
    const f = await flujo_efectivo(MONEDA, ANIO, HASTA);
    return { apertura_c: f.apertura_c, entradas_c: f.entradas_c, salidas_c: f.salidas_c, traslados_c: f.traslados_c, cierre_c: f.cierre_c };
  },
  /** The IVA of the book's last month, with the carry of the twelve before it. */
  async iva(): Promise<Record<string, number>> {
    const i = await iva_del_mes(MES_IVA, { diaVenceIva: 15 });
    return { debito_c: i.debito_c, notas_c: i.notas_c, credito_c: i.credito_c, documentos: i.documentos, faltan: i.faltan.length };
  },
  /** The income tax of the book's last year, for a company. */
  async renta(): Promise<Record<string, number>> {
    const r = await renta_del_anio(ANIO_RENTA, { contribuyente: "juridica", hijos: 0, conyuge: false, tablas: tablas_renta_por_defecto });
    return { ingresos_c: r.ingresos_c, devoluciones_c: r.devoluciones_c, deducibles_c: r.deducibles_c, faltan: r.faltan.length };
  },
  /** This year's profitability by customer (the reports screen's profitability tab): income and
   * expenses per customer and currency, keyed `customer|currency`. */
  async rentabilidad(): Promise<Record<string, number>> {
    const filas = await calcular_rentabilidad("cliente", ANIO, HASTA);
    return cifras_rentabilidad(filas);
  },
  /** The balance sheet at the book's last day, each line debit minus credit. */
  async balance(): Promise<Cifras> {
    const b = await balance_general(MONEDA, HASTA);
    return [
      ...b.activos.map((f): [string, number] => [f.codigo, f.monto_c]),
      ...[...b.pasivos, ...b.patrimonio].map((f): [string, number] => [f.codigo, -f.monto_c]),
    ];
  },
};

// The overview's key figures as their definitions state them, over the entries themselves (no index
// named, no copy of the entry's currency or date on the lines read): what the overview must equal.
const SEGUN_DEFINICION =
  "SELECT " +
  "(SELECT coalesce(sum(total_c - aplicado_c), 0) FROM cuenzo_documentos WHERE tipo = 'factura' AND estado = 'emitida' " +
  "AND moneda = ?1) AS porCobrar_c, " +
  "(SELECT coalesce(sum(total_c - aplicado_c), 0) FROM cuenzo_documentos WHERE tipo = 'factura' AND estado = 'emitida' " +
  "AND moneda = ?1 AND vence < ?2) AS vencido_c, " +
  "(SELECT coalesce(sum(total_c - pagado_c), 0) FROM cuenzo_gastos WHERE estado = 'pendiente' AND moneda = ?1) AS porPagar_c, " +
  "(SELECT coalesce(sum(l.debe_c - l.haber_c), 0) FROM cuenzo_asiento_lineas l JOIN cuenzo_asientos a ON a.id = l.asiento_id " +
  "WHERE a.estado IN ('mayorizado', 'revertido') AND l.cuenta_id IN (SELECT cuenta_contable_id FROM cuenzo_cuentas_banco " +
  "WHERE moneda = ?1 AND tipo <> 'tarjeta')) AS enCuentas_c, " +
  "(SELECT coalesce(sum(l.haber_c - l.debe_c), 0) FROM cuenzo_asiento_lineas l JOIN cuenzo_asientos a ON a.id = l.asiento_id " +
  "JOIN cuenzo_cuentas_contables c ON c.id = l.cuenta_id WHERE c.tipo = 'ingreso' AND a.estado IN ('mayorizado', 'revertido') " +
  "AND a.moneda = ?1 AND a.fecha >= ?3) AS ingresosMes_c, " +
  "(SELECT coalesce(sum(l.debe_c - l.haber_c), 0) FROM cuenzo_asiento_lineas l JOIN cuenzo_asientos a ON a.id = l.asiento_id " +
  "JOIN cuenzo_cuentas_contables c ON c.id = l.cuenta_id WHERE c.tipo = 'gasto' AND a.estado IN ('mayorizado', 'revertido') " +
  "AND a.moneda = ?1 AND a.fecha >= ?3) AS gastosMes_c";

/** The overview's key figures by their definitions, on the book's last day. */
export async function panorama_segun_definicion(): Promise<Record<string, number>> {
  return (await leer_fila<Record<string, number>>(SEGUN_DEFINICION, [MONEDA, HASTA, `${HASTA.slice(0, 7)}-01`]))!;
}

/** Profitability rows as figures: each key and currency's income and expenses. */
function cifras_rentabilidad(filas: { clave: string | null; moneda: string; ingresos_c: number; gastos_c: number }[]): Record<string, number> {
  const cifras: Record<string, number> = {};
  for (const f of filas) {
    cifras[`${f.clave ?? "-"}|${f.moneda}|ingresos`] = f.ingresos_c;
    cifras[`${f.clave ?? "-"}|${f.moneda}|gastos`] = f.gastos_c;
  }
  return cifras;
}

// The profitability by customer by its definition over the rows (the book holds no void, so every
// invoice and expense not voided counts on its own date): invoiced subtotals less credit notes, and the
// expenses' subtotals, per customer and currency.
const RENTABILIDAD_SEGUN_DEFINICION =
  "SELECT clave, moneda, sum(ingreso) AS ingresos_c, sum(gasto) AS gastos_c FROM (" +
  "SELECT cliente_id AS clave, moneda, CASE tipo WHEN 'factura' THEN subtotal_c ELSE -subtotal_c END AS ingreso, 0 AS gasto " +
  "FROM cuenzo_documentos WHERE tipo IN ('factura', 'nota_credito') AND estado IN ('emitida', 'pagada') AND fecha BETWEEN ?1 AND ?2 " +
  "UNION ALL SELECT cliente_id, moneda, 0, subtotal_c FROM cuenzo_gastos WHERE estado <> 'anulado' AND fecha BETWEEN ?1 AND ?2) " +
  "GROUP BY clave, moneda";

/** This year's profitability by customer by its definition. */
export async function rentabilidad_segun_definicion(): Promise<Record<string, number>> {
  return cifras_rentabilidad(
    await leer_filas<{ clave: string | null; moneda: string; ingresos_c: number; gastos_c: number }>(RENTABILIDAD_SEGUN_DEFINICION, [ANIO, HASTA]),
  );
}

/** The codes of the ledger's cash accounts (cash and bank subtypes), which the cash flow counts. */
export async function cuentas_caja(): Promise<string[]> {
  const filas = await leer_filas<{ codigo: string }>("SELECT codigo FROM cuenzo_cuentas_contables WHERE subtipo IN ('cash', 'bank')");
  return filas.map((f) => f.codigo);
}

// The tax figures by their definitions over the rows (no rate is kept in the book, so only colones
// count and every row of another currency is noted once per amount converted): the IVA débito and
// crédito of the month and its count of documents; the income tax's income and deductible costs.
const IMPUESTOS_SEGUN_DEFINICION =
  "SELECT " +
  "(SELECT coalesce(sum(impuesto_c), 0) FROM cuenzo_documentos WHERE tipo = 'factura' AND estado IN ('emitida', 'pagada') " +
  "AND moneda = 'CRC' AND substr(fecha, 1, 7) = ?1) AS debito_c, " +
  "(SELECT coalesce(sum(impuesto_c), 0) FROM cuenzo_gastos WHERE estado <> 'anulado' AND iva_acreditable = 1 " +
  "AND moneda = 'CRC' AND substr(fecha, 1, 7) = ?1) AS credito_c, " +
  "(SELECT count(*) FROM cuenzo_documentos WHERE tipo = 'factura' AND estado IN ('emitida', 'pagada') AND substr(fecha, 1, 7) = ?1) + " +
  "(SELECT count(*) FROM cuenzo_gastos WHERE estado <> 'anulado' AND iva_acreditable = 1 AND substr(fecha, 1, 7) = ?1) AS documentos, " +
  "(SELECT coalesce(sum(subtotal_c), 0) FROM cuenzo_documentos WHERE tipo = 'factura' AND estado IN ('emitida', 'pagada') " +
  "AND moneda = 'CRC' AND substr(fecha, 1, 4) = ?2) AS ingresos_c, " +
  "(SELECT coalesce(sum(subtotal_c + CASE WHEN iva_acreditable = 0 THEN impuesto_c ELSE 0 END), 0) FROM cuenzo_gastos " +
  "WHERE estado <> 'anulado' AND deducible = 1 AND moneda = 'CRC' AND substr(fecha, 1, 4) = ?2) AS deducibles_c";

/** The IVA's and the income tax's figures by their definitions. */
export async function impuestos_segun_definicion(): Promise<Record<string, number>> {
  return (await leer_fila<Record<string, number>>(IMPUESTOS_SEGUN_DEFINICION, [MES_IVA.slice(0, 7), String(ANIO_RENTA)]))!;
}

/** One account's general ledger: its count of lines and its last running balance (debit minus credit
 * for an asset). */
export async function mayor(cuenta_id: string): Promise<[number, number]> {
  const filas = await libro_mayor(cuenta_id, MONEDA);
  return [filas.length, filas.at(-1)?.saldo_c ?? 0];
}

/** The statements of `n` posted entries on seeded accounts, as `armar_asiento` builds them. */
function escritura(n: number): SentenciaIn[] {
  const lote: SentenciaIn[] = [];
  for (let i = 0; i < n; i++) {
    const monto = 10_000 + i;
    const partir = i % 8 === 0;
    lote.push(...armar_asiento({
      fecha: "2026-03-14",
      descripcion: `Escritura ${i}`,
      origen: "manual",
      moneda: "CRC",
      lineas: partir
        ? [{ cuenta_id: "cc-1.1.02", debe_c: monto, haber_c: 0 }, { cuenta_id: "cc-4.1.02", debe_c: 0, haber_c: monto - 100 },
          { cuenta_id: "cc-2.1.03", debe_c: 0, haber_c: 100 }]
        : [{ cuenta_id: "cc-5.2.08", debe_c: monto, haber_c: 0 }, { cuenta_id: "cc-1.1.01", debe_c: 0, haber_c: monto }],
    }).sentencias);
  }
  return lote;
}

// Run as a command only when started itself (medir.mjs imports it).
if (process.argv[1]?.endsWith("informe.mjs") && process.argv[2] === "escritura") {
  console.log(JSON.stringify(escritura(Number(process.argv[3])).map((s) => ({ sql: s.sql, params: s.params ?? [] }))));
}
