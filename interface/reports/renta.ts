// The yearly income tax in colones, an estimate under the brackets of the setting `tablas`: the year's
// sales less credit notes and deductible expenses give the net income; the brackets of the taxpayer's
// kind give the tax; the credits of an individual and the recorded withholdings are taken off.

import { leer_filas } from "../ledger/datos";
import { dia_habil } from "../ledger/fechas";
import { sql_asiento_mayorizado } from "../ledger/lineas_mayorizadas";
import { sql_saldo_natural } from "../ledger/saldo_natural";
import { porcentaje_de } from "../ledger/valores";
import { tablas_renta_por_defecto, type Ajustes, type TablasRenta, type TramoRenta } from "../shell/ajustes";
import { documentos_fiscales, gastos_fiscales } from "./hechos_fiscales";
import { convertidor, type Faltante } from "./iva";
import { leer_tipos_cambio } from "./tipos_cambio";

export type TablaRenta = "fisica" | "pyme" | "juridica";

export interface RentaAnio {
  anio: number;
  ingresos_c: number;
  devoluciones_c: number;
  deducibles_c: number;
  base_c: number;
  tabla: TablaRenta | null;
  impuesto_c: number;
  creditos_c: number;
  retenciones_c: number;
  aPagar_c: number;
  vence: string;
  faltan: Faltante[];
  sinContribuyente: boolean;
  /**
   * What the estimate leaves out: the year's posted income and expense lines of bank and cash movements
   * (and of their voids), which carry no invoice. Shown beside the estimate, never in it.
   */
  ingresosMovimientos_c: number;
  gastosMovimientos_c: number;
}

// The income and expense lines of the posted entries of movements and their voids, from the entries by
// origin, summed by account type, currency and day for the conversion, each sum on its type's side.
const SQL_MOVIMIENTOS =
  `SELECT s.tipo, s.moneda, s.fecha, ${sql_saldo_natural("s")} AS monto_c FROM (` +
  "SELECT c.tipo, a.moneda, a.fecha, sum(l.debe_c) AS debe_c, sum(l.haber_c) AS haber_c " +
  "FROM cuenzo_asientos a INDEXED BY cuenzo_asientos_origen " +
  "JOIN cuenzo_asiento_lineas l ON l.asiento_id = a.id " +
  "JOIN cuenzo_cuentas_contables c ON c.id = l.cuenta_id " +
  `WHERE a.origen IN ('movimiento', 'movimiento_anulado') AND ${sql_asiento_mayorizado("a")} AND a.fecha >= ? AND a.fecha <= ? ` +
  "AND c.tipo IN ('ingreso', 'gasto') GROUP BY c.tipo, a.moneda, a.fecha) s";

interface SumaMovimientos {
  tipo: "ingreso" | "gasto";
  moneda: string;
  fecha: string;
  monto_c: number;
  [columna: string]: unknown;
}

/**
 * The marginal tax of a base: each bracket's slice taxed at its rate and rounded by itself. Above the
 * last limit of a list whose last bracket has one, nothing more is taxed.
 */
export function impuesto_por_tramos(base_c: number, tramos: readonly TramoRenta[]): number {
  let impuesto = 0;
  let inferior = 0;
  for (const tramo of tramos) {
    if (base_c <= inferior) break;
    const limite = tramo.hasta_c ?? Infinity;
    // A list out of order gives an empty slice, never a negative one.
    const tramo_c = Math.min(base_c, limite) - inferior;
    if (tramo_c > 0) impuesto += porcentaje_de(tramo_c, tramo.tasa);
    inferior = Math.max(inferior, limite);
  }
  return impuesto;
}

function es_centavos(v: unknown): v is number {
  return typeof v === "number" && Number.isSafeInteger(v) && v >= 0;
}

function es_lista_tramos(v: unknown): v is TramoRenta[] {
  return (
    Array.isArray(v) &&
    v.length > 0 &&
    v.every(
      (t) =>
        t !== null &&
        typeof t === "object" &&
        (t.hasta_c === null || es_centavos(t.hasta_c)) &&
        typeof t.tasa === "number" &&
        Number.isFinite(t.tasa) &&
        t.tasa >= 0,
    )
  );
}

/**
 * The tables to compute with: a stored value replaces the default whole, but a member that is missing or
 * malformed takes the default's member, so a damaged setting never breaks the computation.
 */
export function tablas_utiles(guardadas: unknown): TablasRenta {
  const d = tablas_renta_por_defecto;
  const g = (guardadas !== null && typeof guardadas === "object" ? guardadas : {}) as Record<string, unknown>;
  const lista = (clave: TablaRenta) => (es_lista_tramos(g[clave]) ? (g[clave] as TramoRenta[]) : d[clave]);
  const centavos = (clave: "pymeTope_c" | "creditoHijo_c" | "creditoConyuge_c") =>
    es_centavos(g[clave]) ? (g[clave] as number) : d[clave];
  return {
    periodo: typeof g["periodo"] === "string" ? g["periodo"] : d.periodo,
    fuente: typeof g["fuente"] === "string" ? g["fuente"] : d.fuente,
    fisica: lista("fisica"),
    pyme: lista("pyme"),
    juridica: lista("juridica"),
    pymeTope_c: centavos("pymeTope_c"),
    creditoHijo_c: centavos("creditoHijo_c"),
    creditoConyuge_c: centavos("creditoConyuge_c"),
  };
}

type AjustesRenta = Pick<Ajustes, "contribuyente" | "hijos" | "conyuge" | "tablas">;

/** The income tax of a calendar year, due on 15 March of the next (moved off a weekend). */
export async function renta_del_anio(anio: number, ajustes: AjustesRenta): Promise<RentaAnio> {
  const tasas = await leer_tipos_cambio();
  const a = String(anio).padStart(4, "0");
  const siguiente = String(anio + 1).padStart(4, "0");
  const desde = `${a}-01-01`;
  const hasta = `${a}-12-31`;
  // Each document and expense in the year of its date, and its void in the year it counts in (the void's,
  // or the document's own for a void dated before it: mes_de_anulacion.ts).
  const documentos = await documentos_fiscales(desde, hasta);
  const gastos = await gastos_fiscales(desde, hasta, "deducibles");
  // A record whose period ends in the following year counts for both years, as recorded.
  const retenciones = await leer_filas<{ total_c: number }>(
    "SELECT coalesce(sum(monto_c), 0) AS total_c FROM cuenzo_registros_fiscales WHERE impuesto = 'renta' " +
      "AND tipo IN ('retencion', 'pago_parcial') AND moneda = 'CRC' AND hasta >= ? AND hasta <= ?",
    [desde, `${siguiente}-12-31`],
  );

  const faltan: Faltante[] = [];
  const colones = convertidor(tasas, faltan);
  let ingresos_c = 0;
  let devoluciones_c = 0;
  for (const d of documentos) {
    const subtotal = d.signo * colones(d.subtotal_c, d.moneda, d.fecha, d.filas);
    if (d.tipo === "factura") ingresos_c += subtotal;
    else devoluciones_c += subtotal;
  }
  let deducibles_c = 0;
  for (const g of gastos) {
    // A tax that gives no IVA credit is a deductible cost: added before the one conversion.
    const monto_c = g.subtotal_c + (g.iva_acreditable === 0 ? g.impuesto_c : 0);
    deducibles_c += g.signo * colones(monto_c, g.moneda, g.fecha, g.filas);
  }
  ingresos_c = ingresos_c || 0;
  devoluciones_c = devoluciones_c || 0;
  deducibles_c = deducibles_c || 0;
  let ingresosMovimientos_c = 0;
  let gastosMovimientos_c = 0;
  for (const m of await leer_filas<SumaMovimientos>(SQL_MOVIMIENTOS, [desde, hasta])) {
    const monto = colones(m.monto_c, m.moneda ?? "CRC", m.fecha);
    if (m.tipo === "ingreso") ingresosMovimientos_c += monto;
    else gastosMovimientos_c += monto;
  }
  const base_c = Math.max(ingresos_c - devoluciones_c - deducibles_c, 0);
  const retenciones_c = retenciones[0]?.total_c ?? 0;
  const vence = dia_habil(`${siguiente}-03-15`);
  const comun = {
    anio, ingresos_c, devoluciones_c, deducibles_c, base_c, retenciones_c, vence, faltan, ingresosMovimientos_c, gastosMovimientos_c,
  };

  if (ajustes.contribuyente === null || ajustes.contribuyente === undefined || ajustes.contribuyente === "") {
    return { ...comun, tabla: null, impuesto_c: 0, creditos_c: 0, aPagar_c: 0, sinContribuyente: true };
  }
  const tablas = tablas_utiles(ajustes.tablas);
  const tabla: TablaRenta =
    ajustes.contribuyente === "fisica" ? "fisica" : ingresos_c - devoluciones_c <= tablas.pymeTope_c ? "pyme" : "juridica";
  const impuesto_c = impuesto_por_tramos(base_c, tablas[tabla]);
  const hijos = Number.isFinite(ajustes.hijos) ? Math.min(20, Math.max(0, Math.trunc(ajustes.hijos))) : 0;
  const creditos_c =
    tabla === "fisica"
      ? Math.min(impuesto_c, hijos * tablas.creditoHijo_c + (ajustes.conyuge === true ? tablas.creditoConyuge_c : 0))
      : 0;
  return {
    ...comun,
    tabla,
    impuesto_c,
    creditos_c,
    aPagar_c: Math.max(impuesto_c - creditos_c - retenciones_c, 0),
    sinContribuyente: false,
  };
}
