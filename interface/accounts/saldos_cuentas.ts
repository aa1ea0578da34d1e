// The balances of the places where the funds sit, summed from the posted lines and never stored. One
// grouped read serves every balance a screen shows of them: the bank, cash and card accounts' own
// balances, the overview's funds in the accounts and the forecast's cash of today. Each keeps its own
// definition (which accounts, which currency, which dates); they only share the sums per ledger account
// and currency, read once.
//
// The read starts from the lines of those ledger accounts (the index of lines by account holds their
// amounts) and checks each line's entry by id in the index that holds the entry's currency, date and
// state: it costs what those accounts' lines are, not what the whole history is.

import { leer_filas } from "../ledger/datos";
import { hoy } from "../ledger/fechas";
import { SUBTIPOS_CAJA } from "../reports/estados";

const CAJA = `(${SUBTIPOS_CAJA.map((s) => `'${s}'`).join(", ")})`;

/** The sums per ledger account and entry currency: any date, and up to a date. */
const SQL_SALDOS_CUENTAS =
  "SELECT s.cuenta_id, s.moneda, s.saldo_c, s.hasta_c, " +
  `CASE WHEN c.subtipo IN ${CAJA} THEN 1 ELSE 0 END AS caja, ` +
  "EXISTS (SELECT 1 FROM cuenzo_cuentas_banco b WHERE b.cuenta_contable_id = s.cuenta_id " +
  "AND b.moneda = s.moneda AND b.tipo <> 'tarjeta') AS en_cuentas " +
  "FROM (SELECT l.cuenta_id, a.moneda, sum(l.debe_c - l.haber_c) AS saldo_c, " +
  "sum(CASE WHEN a.fecha <= ? THEN l.debe_c - l.haber_c ELSE 0 END) AS hasta_c " +
  "FROM cuenzo_asiento_lineas l INDEXED BY cuenzo_asiento_lineas_cuenta " +
  "CROSS JOIN cuenzo_asientos a INDEXED BY cuenzo_asientos_id_moneda ON a.id = l.asiento_id " +
  "WHERE l.cuenta_id IN (SELECT cuenta_contable_id FROM cuenzo_cuentas_banco " +
  `UNION SELECT id FROM cuenzo_cuentas_contables WHERE subtipo IN ${CAJA}) ` +
  "AND a.estado IN ('mayorizado', 'revertido') AND a.moneda IS NOT NULL " +
  "GROUP BY l.cuenta_id, a.moneda) s JOIN cuenzo_cuentas_contables c ON c.id = s.cuenta_id";

interface FilaSaldo {
  cuenta_id: string;
  moneda: string;
  saldo_c: number;
  hasta_c: number;
  caja: number;
  en_cuentas: number;
  [columna: string]: unknown;
}

export interface SaldosCuentas {
  /** The date up to which `caja_hasta` sums. */
  hasta: string;
  /** Debit minus credit of the posted lines on a ledger account in entries of a currency, any date. */
  de(cuenta_id: string, moneda: string): number;
  /** The funds in the accounts: the ledger accounts of the bank accounts of the currency that are not
   * cards (cash, bank, savings and other, active or not), each counted once, entries of that currency,
   * any date. */
  en_cuentas(moneda: string): number;
  /** The cash of the ledger's cash and bank accounts (by subtype; cards are not among them), entries of
   * the currency dated on or before `hasta`. */
  caja_hasta(moneda: string): number;
}

/** The sums of every ledger account of a bank account or of cash, in one read. */
export async function leer_saldos_cuentas(hasta: string = hoy()): Promise<SaldosCuentas> {
  const filas = await leer_filas<FilaSaldo>(SQL_SALDOS_CUENTAS, [hasta]);
  const por_cuenta = new Map<string, number>();
  const en_cuentas = new Map<string, number>();
  const caja = new Map<string, number>();
  const sumar = (m: Map<string, number>, clave: string, c: number) => m.set(clave, (m.get(clave) ?? 0) + c);
  for (const f of filas) {
    por_cuenta.set(`${f.cuenta_id}\u0000${f.moneda}`, f.saldo_c);
    if (f.en_cuentas) sumar(en_cuentas, f.moneda, f.saldo_c);
    if (f.caja) sumar(caja, f.moneda, f.hasta_c);
  }
  return {
    hasta,
    de: (cuenta_id, moneda) => por_cuenta.get(`${cuenta_id}\u0000${moneda}`) ?? 0,
    en_cuentas: (moneda) => en_cuentas.get(moneda) ?? 0,
    caja_hasta: (moneda) => caja.get(moneda) ?? 0,
  };
}

/** Gives the balances to the computations of one screen; they ask for them when they need them. */
export type FuenteSaldos = () => Promise<SaldosCuentas>;

/** A source that reads the balances once, on the first ask, and gives the same answer to every later
 * one: the overview's key figures, alerts and forecast share one read. */
export function saldos_compartidos(hasta: string = hoy()): FuenteSaldos {
  let lectura: Promise<SaldosCuentas> | null = null;
  return () => (lectura ??= leer_saldos_cuentas(hasta));
}
