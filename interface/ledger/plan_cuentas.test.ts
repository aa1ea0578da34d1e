// The chart of accounts against a real seeded database, through the headless bridge.
import { describe, expect, it } from "vitest";

import { escribir_lote, leer_fila } from "./datos";
import { guardar_asiento_manual } from "./libro";
import {
  activar_cuenta,
  armar_subcuenta,
  codigo_subcuenta,
  crear_subcuenta,
  cuentas_imputables,
  leer_plan_cuentas,
} from "./plan_cuentas";
import { libros_disponibles } from "./prueba_libros";
import { usar_libros_prueba } from "../audit/libros_auditados";

const listo = await libros_disponibles();

const codigos = async (todas = false) => (await leer_plan_cuentas(todas)).map((c) => c.codigo);
const imputables = async () => (await cuentas_imputables()).map((c) => c.codigo);
const cuenta = (id: string) =>
  leer_fila<{ codigo: string; tipo: string; padre_id: string; activa: number; nombre: string; subtipo: string | null }>(
    "SELECT codigo, tipo, padre_id, activa, nombre, subtipo FROM cuenzo_cuentas_contables WHERE id = ?",
    [id],
  );

describe.skipIf(!listo)("the chart of accounts", () => {
  usar_libros_prueba();

  it("starts as the seeded tree, and only postable accounts take lines", async () => {
    const todas = await codigos();
    expect(todas).toHaveLength(62);
    expect(todas.slice(0, 3)).toEqual(["1", "1.1", "1.1.01"]);
    const postables = await imputables();
    expect(postables).toContain("1.1.01");
    expect(postables).toContain("3.1");
    expect(postables).not.toContain("1.1");
    expect(postables).not.toContain("5");
  });

  it("numbers new sub-accounts one above the highest child, with at least two digits", async () => {
    expect(await codigo_subcuenta("cc-5.4")).toBe("5.4.03");
    const id = await crear_subcuenta("cc-5.4", "  Gastos de viaje  ");
    expect(await cuenta(id)).toMatchObject({ codigo: "5.4.03", tipo: "gasto", padre_id: "cc-5.4", nombre: "Gastos de viaje",
      activa: 1, subtipo: null });

    const ingreso = await crear_subcuenta("cc-4", "Donaciones");
    expect(await cuenta(ingreso)).toMatchObject({ codigo: "4.03", tipo: "ingreso" });
    const orden = await codigos();
    expect(orden.indexOf("4.03")).toBe(orden.indexOf("4") + 1);
    expect(orden.indexOf("4.03")).toBeLessThan(orden.indexOf("4.1"));

    expect(await codigo_subcuenta("cc-1.1.06")).toBe("1.1.06.01");

    await escribir_lote([
      {
        sql: "INSERT INTO cuenzo_cuentas_contables (id, codigo, nombre, tipo, padre_id) VALUES (?, ?, ?, ?, ?)",
        params: ["fijo-99", "5.4.99", "Noventa y nueve", "gasto", "cc-5.4"],
      },
    ]);
    expect(await codigo_subcuenta("cc-5.4")).toBe("5.4.100");

    const banco = await armar_subcuenta("cc-1.1.02", "Banco Uno", "bank");
    expect(banco.sentencias[0]!.params).toEqual([banco.id, "1.1.02.01", "Banco Uno", "activo", "bank", "cc-1.1.02"]);

    await expect(codigo_subcuenta("cc-no-existe")).rejects.toThrow("cuenta_padre_no_existe");
    await expect(armar_subcuenta("cc-no-existe", "x")).rejects.toThrow("cuenta_padre_no_existe");
  });

  it("refuses, as a whole batch, a second sub-account built on the same read", async () => {
    const a = await armar_subcuenta("cc-5.2", "Capacitación");
    const b = await armar_subcuenta("cc-5.2", "Capacitación");
    expect(a.sentencias[0]!.params![1]).toBe(b.sentencias[0]!.params![1]);
    await escribir_lote(a.sentencias);
    await expect(escribir_lote(b.sentencias)).rejects.toThrow(/^sentencia 1: .*UNIQUE/);
    expect(await cuenta(b.id)).toBeNull();
  });

  it("turns an account with lines into a heading while it has an active child", async () => {
    await guardar_asiento_manual({
      fecha: "2026-03-10",
      descripcion: "Anticipo",
      moneda: "CRC",
      lineas: [
        { cuenta_id: "cc-1.1.06", debe_c: 4000, haber_c: 0 },
        { cuenta_id: "cc-1.1.01", debe_c: 0, haber_c: 4000 },
      ],
    });
    const hijo = await crear_subcuenta("cc-1.1.06", "Seguro anual");
    expect(await imputables()).not.toContain("1.1.06");
    expect(await imputables()).toContain("1.1.06.01");

    await activar_cuenta(hijo, false);
    expect(await imputables()).toContain("1.1.06");
    expect(await codigos()).not.toContain("1.1.06.01");
    expect(await codigos(true)).toContain("1.1.06.01");

    await activar_cuenta(hijo, true);
    expect(await imputables()).not.toContain("1.1.06");
  });

  it("never deactivates protected accounts or accounts with a role", async () => {
    for (const id of ["cc-3.1", "cc-1", "cc-1.1.02"]) {
      await activar_cuenta(id, false);
      expect((await cuenta(id))!.activa).toBe(1);
    }
  });
});
