// Ageing of open amounts: the one rule that sorts what is owed by days overdue, shared by receivables
// and payables. Amounts stay in their own currency; sums are never mixed across currencies.
import { dias_entre } from "../ledger/fechas";

/** The ageing buckets, in the order they are shown (catalogue namespace `tramos`). */
export const TRAMOS = ["al_dia", "d1_30", "d31_60", "d61_90", "mas_90"] as const;
export type Tramo = (typeof TRAMOS)[number];

/** The bucket of a number of whole days overdue: 0 or fewer is `al_dia`, then 1-30, 31-60, 61-90, 91+. */
export function tramo_de_atraso(dias: number): Tramo {
  if (!(dias > 0)) return "al_dia";
  if (dias <= 30) return "d1_30";
  if (dias <= 60) return "d31_60";
  if (dias <= 90) return "d61_90";
  return "mas_90";
}

/** A row due on `vence` as it stands on `hoy`: whole days overdue (never below 0) and its bucket. */
export function con_atraso<F extends { vence: string }>(fila: F, hoy: string): F & { dias: number; tramo: Tramo } {
  const dias = Math.max(0, dias_entre(fila.vence, hoy));
  return { ...fila, dias, tramo: tramo_de_atraso(dias) };
}

/** The rows read, each with its days overdue on `hoy` and its bucket. */
export const con_atrasos =
  (hoy: string) =>
  <F extends { vence: string }>(filas: readonly F[]) =>
    filas.map((f) => con_atraso(f, hoy));

/** The five sums of one currency, one per bucket, in cents. */
export type SumasTramo = Record<Tramo, number>;

/** Per currency, in the order each currency first occurs among the rows, the five sums of its bucket. */
export type TotalesPorTramo = Map<string, SumasTramo>;

/** What a row needs to be added: its bucket, its open amount in cents and its currency. */
export interface FilaConTramo {
  tramo: Tramo;
  saldo_c: number;
  moneda: string;
}

/** A row of receivables or payables: what is owed, by whom, since when, and how late. */
export interface FilaVencida extends FilaConTramo {
  id: string;
  numero: string | null;
  /** Who owes or is owed. */
  nombre: string;
  /** The due date, or the document's date when it has none. */
  vence: string;
  /** Whole days overdue, never below 0. */
  dias: number;
  /** The open balance. */
  saldo_c: number;
}

function sumas_en_cero(): SumasTramo {
  return { al_dia: 0, d1_30: 0, d31_60: 0, d61_90: 0, mas_90: 0 };
}

/** Walks the rows in order: the first row of a currency opens its five sums at 0, each row adds its amount. */
export function totales_por_tramo(filas: readonly FilaConTramo[]): TotalesPorTramo {
  const totales: TotalesPorTramo = new Map();
  for (const f of filas) {
    let sumas = totales.get(f.moneda);
    if (!sumas) {
      sumas = sumas_en_cero();
      totales.set(f.moneda, sumas);
    }
    sumas[f.tramo] += f.saldo_c;
  }
  return totales;
}

/** The sums by bucket from a grouped read of open amounts by currency and due date (each group's due
 * date aged on `hoy`), currencies in the order of their earliest due date, as the rows would give. */
export function totales_vencidas(grupos: readonly { moneda: string; vence: string; saldo_c: number }[], hoy: string): TotalesPorTramo {
  const por_fecha = [...grupos].sort((a, b) => (a.vence < b.vence ? -1 : a.vence > b.vence ? 1 : 0));
  return totales_por_tramo(por_fecha.map((g) => con_atraso(g, hoy)));
}
