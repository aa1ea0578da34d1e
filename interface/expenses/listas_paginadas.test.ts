// The long lists of sales and expenses, each with each of its filters, read a page from an index in
// the list's own order, against the real store's plan: never a sort of the rows, never a scan of the
// table, however many rows the books hold.
import { describe, expect, it } from "vitest";

import { usar_libros_prueba } from "../audit/libros_auditados";
import { leer_filas } from "../ledger/datos";
import { hoy } from "../ledger/fechas";
import { libros_disponibles } from "../ledger/prueba_libros";
import { consulta_clientes } from "../sales/clientes";
import { CONSULTA_COBROS } from "../sales/cobros";
import { consulta_documentos } from "../sales/lista_documentos";
import { CONSULTA_POR_COBRAR } from "../sales/por_cobrar";
import { consulta_productos } from "../sales/productos";
import type { ConsultaLista } from "../shell/kit";
import { consulta_gastos } from "./gastos";
import { CONSULTA_POR_PAGAR } from "./por_pagar";
import { consulta_proveedores } from "./proveedores";

const listo = await libros_disponibles();
const HOY = hoy();

const LISTAS: [string, ConsultaLista, string][] = [
  ["invoices", consulta_documentos("factura", "todas", "", HOY), "cuenzo_documentos_lista"],
  ["issued invoices", consulta_documentos("factura", "emitida", "", HOY), "cuenzo_documentos_lista_estado"],
  ["part-paid invoices", consulta_documentos("factura", "parcial", "", HOY), "cuenzo_documentos_lista_estado"],
  ["overdue invoices", consulta_documentos("factura", "vencida", "", HOY), "cuenzo_documentos_lista_estado"],
  ["invoices searched", consulta_documentos("factura", "todas", "ana", HOY), "cuenzo_documentos_lista"],
  ["draft quotes", consulta_documentos("cotizacion", "borrador", "", HOY), "cuenzo_documentos_lista_estado"],
  ["credit notes", consulta_documentos("nota_credito", "todas", "", HOY), "cuenzo_documentos_lista"],
  ["receipts", CONSULTA_COBROS, "cuenzo_cobros_lista"],
  ["expenses", consulta_gastos("todos", ""), "cuenzo_gastos_lista"],
  ["pending expenses", consulta_gastos("pendiente", ""), "cuenzo_gastos_lista_estado"],
  ["expenses of a category", consulta_gastos("todos", "cat-x"), "cuenzo_gastos_lista_categoria"],
  ["receivables", CONSULTA_POR_COBRAR, "cuenzo_documentos_abiertas_lista"],
  ["payables", CONSULTA_POR_PAGAR, "cuenzo_gastos_pendientes_lista"],
  ["customers", consulta_clientes(false, ""), "cuenzo_clientes_lista"],
  ["customers with the archived ones", consulta_clientes(true, ""), "cuenzo_clientes_lista"],
  ["customers searched", consulta_clientes(false, "ana"), "cuenzo_clientes_lista"],
  ["suppliers", consulta_proveedores(false), "cuenzo_proveedores_lista"],
  ["suppliers with the archived ones", consulta_proveedores(true), "cuenzo_proveedores_lista"],
  ["catalogue items", consulta_productos(null), "cuenzo_productos_lista"],
  ["goods", consulta_productos("producto"), "cuenzo_productos_lista"],
];

const orden = (c: ConsultaLista) => c.orden.map((k) => `${k.expr}${k.desc ? " DESC" : ""}`).join(", ");

describe.skipIf(!listo)("the long lists' pages", () => {
  usar_libros_prueba();

  it.each(LISTAS)("read the %s from their index, in order", async (_, c, indice) => {
    const plan = await leer_filas<{ detail: string }>(
      `EXPLAIN QUERY PLAN SELECT ${c.columnas} FROM ${c.desde} WHERE ${c.donde ?? "1"} ORDER BY ${orden(c)} LIMIT 60`,
      [...(c.params ?? [])],
    );
    const detalle = plan.map((p) => p.detail).join("\n");
    expect(detalle).toContain(indice);
    expect(detalle).not.toMatch(/TEMP B-TREE FOR ORDER BY/);
  });

  // A list that counts its rows without its joins counts the same rows, from the list's own table (a
  // search may look up another table once, in a subquery of its own, never joined row by row).
  it.each(LISTAS.filter(([, c]) => c.desde_filas))("count the %s without the tables joined for their names", async (_, c) => {
    const contar = (desde: string) =>
      leer_filas<{ n: number }>(`SELECT count(*) AS n FROM ${desde} WHERE ${c.donde ?? "1"}`, [...(c.params ?? [])]);
    expect(await contar(c.desde_filas!)).toEqual(await contar(c.desde));
    const plan = await leer_filas<{ parent: number; detail: string }>(`EXPLAIN QUERY PLAN SELECT count(*) FROM ${c.desde_filas} WHERE ${c.donde ?? "1"}`, [
      ...(c.params ?? []),
    ]);
    expect(plan.filter((p) => p.parent === 0 && /^(SCAN|SEARCH)/.test(p.detail))).toHaveLength(1);
    expect(plan.map((p) => p.detail).join("\n")).not.toMatch(/CORRELATED/);
  });
});
