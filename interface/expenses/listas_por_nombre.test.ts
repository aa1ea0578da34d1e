// The lists by name (customers, suppliers, catalogue items) against real books: read a page at a time,
// with each filter and search, they hold the rows the whole read gives, in its order; a customer's page
// carries the open balances of its own customers as the grouped read of every customer has them.
import { beforeAll, describe, expect, it } from "vitest";

import { usar_libros_prueba } from "../audit/libros_auditados";
import { escribir_lote, leer_filas } from "../ledger/datos";
import { libros_disponibles } from "../ledger/prueba_libros";
import { con_saldos, consulta_clientes, consulta_saldos_clientes, guardar_cliente, leer_clientes, leer_saldos_clientes, type FilaCliente } from "../sales/clientes";
import { guardar_producto, leer_productos, consulta_productos, type TipoProducto } from "../sales/productos";
import { leer_tasas } from "../sales/tasas";
import { LectorPaginas, type ConsultaLista } from "../shell/kit";
import { archivar_proveedor, consulta_proveedores, guardar_proveedor, leer_proveedores } from "./proveedores";

const listo = await libros_disponibles();

/** The ids a list holds, read a page at a time: a first window, then the rest read on from it by keyset. */
async function ids_por_paginas(c: ConsultaLista): Promise<{ total: number; ids: string[] }> {
  const lector = new LectorPaginas<{ id: string }>(c, (f) => f as { id: string }[]);
  await lector.contar();
  await lector.cubrir(0, 2);
  const primera = lector.fila(0)?.id ?? "";
  await lector.cubrir(1, lector.total);
  const ids = [primera, ...Array.from({ length: Math.max(lector.total - 1, 0) }, (_, i) => lector.fila(1 + i)?.id ?? "")];
  return { total: lector.total, ids: lector.total === 0 ? [] : ids };
}

async function factura(cliente_id: string, moneda: string, estado: string, total_c: number, aplicado_c = 0) {
  await escribir_lote([
    {
      sql:
        "INSERT INTO cuenzo_documentos (id, tipo, cliente_id, fecha, moneda, estado, subtotal_c, total_c, aplicado_c) " +
        "VALUES (?, 'factura', ?, '2026-03-01', ?, ?, ?, ?, ?)",
      params: ["doc-" + Math.random().toString(36).slice(2), cliente_id, moneda, estado, total_c, total_c, aplicado_c],
    },
  ]);
}

describe.skipIf(!listo)("the lists by name, a page at a time", () => {
  // The fixtures write invoice rows in the states the balances need, without their lines and entries.
  usar_libros_prueba({ omitir: ["ventas", "reportes"] });

  const clientes: string[] = [];
  beforeAll(async () => {
    if (!listo) return;
    clientes.push(await guardar_cliente({ nombre: "beta" }));
    clientes.push(await guardar_cliente({ nombre: "Ana Mora", correo: "ana@x.cr" }));
    clientes.push(await guardar_cliente({ nombre: "ANA", identificacion: "3101" }));
    clientes.push(await guardar_cliente({ nombre: "Álvaro" }));
    clientes.push(await guardar_cliente({ nombre: "Carla", correo: "carla@y.com" }));
    for (const n of ["Distribuidora Sol", "acme", "Beto Ruiz", "Zeta"]) await guardar_proveedor({ nombre: n });
    await escribir_lote([{ sql: "UPDATE cuenzo_clientes SET archivado = 1 WHERE id = ?", params: [clientes[4]!] }]);
    const zeta = (await leer_proveedores()).find((p) => p.nombre === "Zeta")!;
    await archivar_proveedor(zeta.id, true);
    await factura(clientes[1]!, "CRC", "emitida", 15_820);
    await factura(clientes[1]!, "USD", "emitida", 1_000, 400);
    await factura(clientes[1]!, "CRC", "borrador", 999);
    await factura(clientes[0]!, "CRC", "pagada", 500, 500);
    await factura(clientes[4]!, "USD", "emitida", 700);
    const items: [TipoProducto, string, string | null][] = [
      ["servicio", "hora de consultoría", "imp-13"],
      ["producto", "Cable", "imp-4"],
      ["producto", "antena", null],
      ["servicio", "Soporte", "imp-0"],
    ];
    for (const [tipo, nombre, impuesto_id] of items) await guardar_producto({ tipo, nombre, precio_c: 1_000, moneda: "CRC", impuesto_id });
    const inactivo = await guardar_producto({ tipo: "producto", nombre: "Baja", precio_c: 1, moneda: "CRC", impuesto_id: "imp-13" });
    await escribir_lote([{ sql: "UPDATE cuenzo_productos SET activo = 0 WHERE id = ?", params: [inactivo] }]);
  });

  it.each([false, true].flatMap((archivados) => ["", "ANA", "x.cr", "3101", "carla", "beto", "nadie"].map((buscar) => [archivados, buscar] as const)))(
    "reads the customers (archived ones shown: %s) searched for '%s' as the whole read has them",
    async (archivados, buscar) => {
      // The search's rule: the text, in any case of ASCII letters, within the name, e-mail and identification.
      const coincide = (c: FilaCliente) => [c.nombre, c.correo ?? "", c.identificacion ?? ""].join(" ").toLowerCase().includes(buscar.toLowerCase());
      const esperadas = (await leer_clientes(archivados)).filter(coincide).map((c) => c.id);
      if (buscar === "") expect(esperadas.length).toBeGreaterThanOrEqual(archivados ? 5 : 4);
      const leidas = await ids_por_paginas(consulta_clientes(archivados, buscar));
      expect(leidas.total).toBe(esperadas.length);
      expect(leidas.ids).toEqual(esperadas);
    },
  );

  it("gives a page's customers the open balances the grouped read of every customer has for them", async () => {
    const lector = new LectorPaginas(consulta_clientes(true, ""), (f) => con_saldos(f as FilaCliente[]));
    await lector.contar();
    await lector.cubrir(0, lector.total);
    const todos = (await leer_saldos_clientes(clientes)).filter((s) => s.saldo_c !== 0);
    const pagina = Array.from({ length: lector.total }, (_, i) => lector.fila(i)!).filter((c) => clientes.includes(c.id));
    expect(pagina.flatMap((c) => c.saldos)).toEqual(expect.arrayContaining(todos));
    expect(pagina.flatMap((c) => c.saldos)).toHaveLength(todos.length);
    const ana = pagina.find((c) => c.id === clientes[1])!;
    expect(ana.saldos.map((s) => [s.moneda, s.saldo_c])).toEqual([
      ["CRC", 15_820],
      ["USD", 600],
    ]);
    expect(pagina.find((c) => c.id === clientes[0])!.saldos).toEqual([]);
  });

  it("reads a page's balances from the documents' index by customer, never a scan of the documents", async () => {
    const { sql, params } = consulta_saldos_clientes(clientes);
    const plan = (await leer_filas<{ detail: string }>(`EXPLAIN QUERY PLAN ${sql}`, params)).map((p) => p.detail).join("\n");
    expect(plan).toMatch(/SEARCH \S+ USING INDEX cuenzo_documentos_cliente \(cliente_id=\? AND tipo=\? AND estado=\?\)/);
    expect(plan).not.toMatch(/SCAN cuenzo_documentos/);
  });

  it.each([false, true])("reads the suppliers (archived ones shown: %s) as the whole read has them", async (archivados) => {
    const esperadas = (await leer_proveedores(archivados)).map((p) => p.id);
    expect(esperadas.length).toBeGreaterThanOrEqual(archivados ? 4 : 3);
    expect((await ids_por_paginas(consulta_proveedores(archivados))).ids).toEqual(esperadas);
  });

  it.each([null, "producto", "servicio"] as const)("reads the catalogue items of kind %s with their rate's name", async (tipo) => {
    const tasas = new Map((await leer_tasas(false)).map((r) => [r.id, r.nombre]));
    const esperadas = (await leer_productos()).filter((p) => tipo === null || p.tipo === tipo);
    expect(esperadas.length).toBeGreaterThanOrEqual(2);
    const c = consulta_productos(tipo);
    expect((await ids_por_paginas(c)).ids).toEqual(esperadas.map((p) => p.id));
    const lector = new LectorPaginas<{ id: string; impuesto: string | null }>(c, (f) => f as { id: string; impuesto: string | null }[]);
    await lector.contar();
    await lector.cubrir(0, lector.total);
    expect(Array.from({ length: lector.total }, (_, i) => lector.fila(i)!.impuesto)).toEqual(
      esperadas.map((p) => (p.impuesto_id ? (tasas.get(p.impuesto_id) ?? null) : null)),
    );
  });
});
