// The single road from the bookkeeping code to the database: every read is one `cuenzo_consultar` and
// every change one atomic batch of `cuenzo_ejecutar`. SQL text is always fixed text of the program;
// every value that comes from the user or from a row travels in `params`.

import { invocar } from "../shell/puente";

/** A value bound to a positional parameter. Amounts always travel as integers. */
export type ValorSql = string | number | null;

/** One statement of a batch. */
export interface SentenciaIn {
  sql: string;
  params?: ValorSql[];
}

/** One result row, keyed by column name or alias. */
export type Fila = Record<string, unknown>;

/** The two commands behind every read and write; tests may replace its members. */
export const acceso_datos = {
  consultar(sql: string, params: ValorSql[] = []): Promise<Fila[]> {
    return invocar("cuenzo_consultar", { sql, params });
  },
  async ejecutar(lote: SentenciaIn[]): Promise<void> {
    await invocar("cuenzo_ejecutar", {
      lote: lote.map((s) => ({ sql: s.sql, params: s.params ?? [] })),
    });
  },
};

export function leer_filas<T extends Fila = Fila>(sql: string, params: ValorSql[] = []): Promise<T[]> {
  return acceso_datos.consultar(sql, params) as Promise<T[]>;
}

/** The first row of the read, or null when it gives none. */
export async function leer_fila<T extends Fila = Fila>(sql: string, params: ValorSql[] = []): Promise<T | null> {
  const filas = await acceso_datos.consultar(sql, params);
  return (filas[0] as T | undefined) ?? null;
}

/** Sends the statements as one batch: applied entirely or not at all. An empty list sends nothing. */
export async function escribir_lote(lote: SentenciaIn[]): Promise<void> {
  if (lote.length === 0) return;
  await acceso_datos.ejecutar(lote);
}

/** The page event after which every open list reads again. */
export const EVENTO_CAMBIO = "cuenzo-cambio";

/** Tells every open list that the data changed. */
export function anunciar_cambio(): void {
  if (typeof window !== "undefined") window.dispatchEvent(new Event(EVENTO_CAMBIO));
}
