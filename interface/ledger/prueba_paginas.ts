// For tests in Node: a list read through the kit's reader of pages as a screen reads it, and the plan
// the store makes for its page reads. Only tests import this file.
import { condicion_keyset, contar_lista, filas_en, filas_junto_a, valores_de, type ConsultaLista } from "../shell/kit";
import { leer_filas, type Fila } from "./datos";

/**
 * The list's rows read in pages of `tam`: from its start, each page right after the last row of the one
 * before, until a page comes back short; and, for every position, the page read at it (as a jump of the
 * scroll bar reads it) must start with the row the walk found there. Gives the rows and the count.
 */
export async function leer_por_paginas(c: ConsultaLista, tam: number): Promise<{ filas: Fila[]; total: number }> {
  const filas: Fila[] = [];
  for (;;) {
    const tras = filas.length > 0 ? valores_de(c, filas.at(-1)!) : null;
    const pagina = await filas_junto_a(c, tras, tam);
    filas.push(...pagina);
    if (pagina.length < tam) break;
  }
  for (let i = 0; i < filas.length; i++) {
    const salto = await filas_en(c, i, 1);
    if (JSON.stringify(salto[0]) !== JSON.stringify(filas[i])) throw new Error(`la fila ${i} leída por su posición no es la del recorrido`);
  }
  return { filas, total: await contar_lista(c) };
}

/** The store's plan of a page read right after a row with these order values (each line the detail of
 * one step of `EXPLAIN QUERY PLAN`). */
export async function plan_de_pagina(c: ConsultaLista, tras: readonly (string | number)[]): Promise<string[]> {
  const [cond, valores] = condicion_keyset(c.orden, tras, false);
  const orden = c.orden.map((k) => `${k.expr} ${k.desc ? "DESC" : "ASC"}`).join(", ");
  const sql = `EXPLAIN QUERY PLAN SELECT ${c.columnas} FROM ${c.desde} WHERE (${c.donde?.trim() || "1"}) AND ${cond} ORDER BY ${orden} LIMIT ?`;
  const plan = await leer_filas<{ detail: string }>(sql, [...(c.params ?? []), ...valores, 10]);
  return plan.map((p) => p.detail);
}
