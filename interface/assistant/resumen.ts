// The summary of the current figures that an assistant question carries: eight lines in the main
// currency, read at the moment of asking from the overview figures, the receivables and payables, the
// income statement since the first of last month, today's balance sheet and the month's expense
// categories. Only these figures leave the computer.
import { leer_filas } from "../ledger/datos";
import { hoy, inicio_mes, mes_anterior } from "../ledger/fechas";
import { formato_dinero } from "../ledger/valores";
import { cuentas_por_pagar } from "../expenses/por_pagar";
import { cifras_panorama } from "../planning/cifras";
import { balance_general, estado_resultados, type BalanceGeneral, type EstadoResultados } from "../reports/estados";
import { cuentas_por_cobrar } from "../sales/por_cobrar";
import type { Ajustes } from "../shell/ajustes";

export const TOPE_FACTURAS = 12;
export const TOPE_PAGOS = 12;
export const TOPE_CATEGORIAS = 8;

/** What the summary shows, in the main currency. */
export interface DatosResumen {
  hoy: string;
  moneda: string;
  perfil: string | null;
  cifras: { porCobrar_c: number; vencido_c: number; porPagar_c: number; enCuentas_c: number; ingresosMes_c: number; gastosMes_c: number };
  facturas: { nombre: string; numero: string | null; dias: number; saldo_c: number }[];
  pagos: { nombre: string; dias: number; saldo_c: number }[];
  categorias: { nombre: string; suma_c: number }[];
  desde: string;
  resultados: Pick<EstadoResultados, "totalIngresos_c" | "totalGastos_c" | "resultado_c">;
  balance: Pick<BalanceGeneral, "totalActivos_c" | "totalPasivos_c" | "totalPatrimonio_c" | "resultadoAcumulado_c">;
}

/** The eight lines. Amounts in the currency format of the language code. Pure. */
export function escribir_resumen(d: DatosResumen, idioma: string): string {
  const dinero = (c: number) => formato_dinero(c, d.moneda, idioma);
  const lista = (items: string[], ninguno: string, separador: string) => (items.length ? items.join(separador) : ninguno);
  const c = d.cifras;
  return [
    `Fecha de hoy: ${d.hoy}. Moneda: ${d.moneda}. Perfil: ${d.perfil ?? "sin elegir"}.`,
    `Por cobrar: ${dinero(c.porCobrar_c)} (vencido: ${dinero(c.vencido_c)}). Por pagar: ${dinero(c.porPagar_c)}. Dinero en cuentas: ${dinero(c.enCuentas_c)}.`,
    `Este mes: ingresos ${dinero(c.ingresosMes_c)}, gastos ${dinero(c.gastosMes_c)}.`,
    "Facturas por cobrar (cliente, número, días de atraso, saldo): " +
      lista(d.facturas.map((f) => `${f.nombre}, ${f.numero ?? ""}, ${f.dias} días, ${dinero(f.saldo_c)}`), "ninguna", " | ") +
      ".",
    "Gastos por pagar (proveedor o descripción, días de atraso, saldo): " +
      lista(d.pagos.map((p) => `${p.nombre}, ${p.dias} días, ${dinero(p.saldo_c)}`), "ninguno", " | ") +
      ".",
    "Gastos del mes por categoría: " + lista(d.categorias.map((g) => `${g.nombre} ${dinero(g.suma_c)}`), "ninguno", ", ") + ".",
    `Estado de resultados desde ${d.desde}: ingresos ${dinero(d.resultados.totalIngresos_c)}, gastos ${dinero(d.resultados.totalGastos_c)}, resultado ${dinero(d.resultados.resultado_c)}.`,
    `Balance general hoy: activos ${dinero(d.balance.totalActivos_c)}, pasivos ${dinero(d.balance.totalPasivos_c)}, patrimonio ${dinero(d.balance.totalPatrimonio_c)}, resultado acumulado ${dinero(d.balance.resultadoAcumulado_c)}.`,
  ].join("\n");
}

/** The month's expenses by category, largest first: one grouped read. */
export function gastos_por_categoria(moneda: string, desde: string): Promise<{ nombre: string; suma_c: number }[]> {
  return leer_filas<{ nombre: string; suma_c: number }>(
    "SELECT c.nombre AS nombre, sum(g.total_c) AS suma_c FROM cuenzo_gastos g " +
      "JOIN cuenzo_categorias c ON c.id = g.categoria_id " +
      "WHERE g.estado <> 'anulado' AND g.moneda = ? AND g.fecha >= ? " +
      "GROUP BY c.nombre ORDER BY suma_c DESC, c.nombre LIMIT ?",
    [moneda, desde, TOPE_CATEGORIAS],
  );
}

/** Reads the figures of the summary now. */
export async function datos_resumen(ajustes: Ajustes): Promise<DatosResumen> {
  const m = ajustes.moneda;
  const h = hoy();
  const desde = inicio_mes(mes_anterior(h));
  const [cifras, por_cobrar, por_pagar, resultados, balance, categorias] = await Promise.all([
    cifras_panorama(m),
    cuentas_por_cobrar(h),
    cuentas_por_pagar(h),
    estado_resultados(m, desde, h),
    balance_general(m, h),
    gastos_por_categoria(m, inicio_mes(h)),
  ]);
  return {
    hoy: h,
    moneda: m,
    perfil: ajustes.perfil,
    cifras,
    facturas: por_cobrar.filter((f) => f.moneda === m).slice(0, TOPE_FACTURAS),
    pagos: por_pagar.filter((p) => p.moneda === m).slice(0, TOPE_PAGOS),
    categorias,
    desde,
    resultados,
    balance,
  };
}

export async function resumen_numeros(ajustes: Ajustes, idioma: string): Promise<string> {
  return escribir_resumen(await datos_resumen(ajustes), idioma);
}
