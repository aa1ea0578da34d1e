// Customers against a real database: what a save stores, and delete versus archive.
import { describe, expect, it } from "vitest";

import { escribir_lote, leer_fila } from "../ledger/datos";
import { libros_disponibles } from "../ledger/prueba_libros";
import { usar_libros_prueba } from "../audit/libros_auditados";
import { borrar_cliente, guardar_cliente, leer_clientes, leer_saldos_clientes, restaurar_cliente } from "./clientes";

const listo = await libros_disponibles();

const fila = (id: string) => leer_fila("SELECT * FROM cuenzo_clientes WHERE id = ?", [id]);

async function factura(cliente_id: string, estado: string, total_c = 1000) {
  const id = "doc-" + Math.random().toString(36).slice(2);
  await escribir_lote([
    {
      sql:
        "INSERT INTO cuenzo_documentos (id, tipo, cliente_id, fecha, moneda, estado, subtotal_c, total_c) " +
        "VALUES (?, 'factura', ?, '2026-03-01', 'CRC', ?, ?, ?)",
      params: [id, cliente_id, estado, total_c, total_c],
    },
  ]);
  return id;
}

describe.skipIf(!listo)("customers in a real database", () => {
  // The fixtures write invoice and expense rows in the states these rules need, without their lines and
  // entries.
  usar_libros_prueba({ omitir: ["ventas", "gastos", "reportes"] });

  it("stores the trimmed name, NULL for blank texts and whole days, and never touches the archived mark", async () => {
    const id = await guardar_cliente({ nombre: "  Ana Mora  ", correo: "   ", dias_credito: 2.7, moneda: "USD" });
    expect(await fila(id)).toMatchObject({ nombre: "Ana Mora", correo: null, dias_credito: 2, moneda: "USD", archivado: 0 });
    await escribir_lote([{ sql: "UPDATE cuenzo_clientes SET archivado = 1 WHERE id = ?", params: [id] }]);
    await guardar_cliente({ id, nombre: "Ana", dias_credito: -3 });
    expect(await fila(id)).toMatchObject({ nombre: "Ana", dias_credito: 0, moneda: null, archivado: 1 });
    expect(await guardar_cliente({ id: "no-hay", nombre: "Nadie" })).toBe("no-hay");
    expect(await fila("no-hay")).toBeNull();
  });

  it("refuses a blank name and a bad e-mail with nothing written", async () => {
    const antes = (await leer_clientes(true)).length;
    await expect(guardar_cliente({ nombre: "  " })).rejects.toMatchObject({ codigo: "nombre_requerido" });
    await expect(guardar_cliente({ nombre: "X", correo: "x@y" })).rejects.toMatchObject({ codigo: "correo_invalido" });
    expect((await leer_clientes(true)).length).toBe(antes);
  });

  it("archives a customer whose only document is void, lists it only with the archived, and restores it", async () => {
    const id = await guardar_cliente({ nombre: "Archivable" });
    await factura(id, "anulada");
    expect(await borrar_cliente(id)).toBe("archivado");
    expect((await leer_clientes()).map((c) => c.id)).not.toContain(id);
    expect((await leer_clientes(true)).map((c) => c.id)).toContain(id);
    await restaurar_cliente(id);
    expect((await leer_clientes()).map((c) => c.id)).toContain(id);
  });

  it("archives a customer that only an expense names instead of failing on the reference", async () => {
    const id = await guardar_cliente({ nombre: "Con gasto" });
    await escribir_lote([
      {
        sql:
          "INSERT INTO cuenzo_gastos (id, categoria_id, cliente_id, fecha, descripcion, moneda, subtotal_c, total_c, estado) " +
          "VALUES ('g-1', 'cat-salarios', ?, '2026-03-01', 'Viáticos', 'CRC', 500, 500, 'pendiente')",
        params: [id],
      },
    ]);
    expect(await borrar_cliente(id)).toBe("archivado");
  });

  it("deletes a customer named only by a project, which stays without customer", async () => {
    const id = await guardar_cliente({ nombre: "Solo proyecto" });
    await escribir_lote([
      { sql: "INSERT INTO cuenzo_proyectos (id, nombre, cliente_id) VALUES ('pr-1', 'Obra', ?)", params: [id] },
    ]);
    expect(await borrar_cliente(id)).toBe("borrado");
    expect(await fila(id)).toBeNull();
    expect(await leer_fila("SELECT cliente_id FROM cuenzo_proyectos WHERE id = 'pr-1'")).toEqual({ cliente_id: null });
  });

  it("orders by name without regard to case and sums what issued invoices still owe per currency", async () => {
    const b = await guardar_cliente({ nombre: "beta" });
    const a = await guardar_cliente({ nombre: "Alfa" });
    const nombres = (await leer_clientes()).map((c) => c.nombre);
    expect(nombres.indexOf("Alfa")).toBeLessThan(nombres.indexOf("beta"));
    await factura(a, "emitida", 1000);
    await factura(a, "emitida", 250);
    await factura(a, "borrador", 999);
    await factura(b, "pagada", 400);
    const saldos = await leer_saldos_clientes([a, b]);
    expect(saldos.filter((s) => s.cliente_id === a)).toEqual([{ cliente_id: a, moneda: "CRC", saldo_c: 1250 }]);
    expect(saldos.filter((s) => s.cliente_id === b)).toEqual([]);
  });
});
