// Accounts and categories against a real database: the sub-accounts and their codes, the opening
// balance of every sign and kind, editing, the balance in the account's own currency, and the list
// orders. The books audit, with the bank checks, runs after every test.
import { describe, expect, it } from "vitest";

import { armar_asiento } from "../ledger/asientos";
import { escribir_lote, leer_fila, leer_filas } from "../ledger/datos";
import { libros_disponibles } from "../ledger/prueba_libros";
import { crear_categoria, desactivar_categoria, leer_categorias, renombrar_categoria } from "./categorias";
import {
  crear_cuenta_banco,
  editar_cuenta_banco,
  leer_cuentas_banco,
  leer_nombres_cuentas_banco,
  reactivar_cuenta_banco,
  type TipoCuentaBanco,
} from "./cuentas_banco";
import { conciliar_movimiento, movimiento_prueba } from "../reconciliation/prueba_conciliacion";
import { cuentas_de_filas, falla_de, saldo_en_libros } from "./prueba_cuentas";
import { usar_libros_prueba } from "../audit/libros_auditados";

const listo = await libros_disponibles();

const subcuenta = (id: string) =>
  leer_fila<{ codigo: string; nombre: string; subtipo: string | null; tipo: string }>(
    "SELECT cc.codigo, cc.nombre, cc.subtipo, cc.tipo FROM cuenzo_cuentas_banco b " +
      "JOIN cuenzo_cuentas_contables cc ON cc.id = b.cuenta_contable_id WHERE b.id = ?",
    [id],
  );

const apertura = (id: string) =>
  leer_filas<{ codigo: string; debe_c: number; haber_c: number; descripcion: string; moneda: string }>(
    "SELECT cc.codigo, l.debe_c, l.haber_c, a.descripcion, a.moneda FROM cuenzo_asientos a " +
      "JOIN cuenzo_asiento_lineas l ON l.asiento_id = a.id JOIN cuenzo_cuentas_contables cc ON cc.id = l.cuenta_id " +
      "WHERE a.origen = 'apertura' AND a.origen_id = ? AND a.estado = 'mayorizado' ORDER BY l.orden",
    [id],
  );

const movimientos_de = (id: string) =>
  leer_filas("SELECT tipo, monto_c, descripcion, origen, origen_id, conciliado FROM cuenzo_movimientos WHERE cuenta_banco_id = ?", [id]);

const saldo = async (id: string) => (await leer_cuentas_banco(true)).find((c) => c.id === id)!.saldo_c;

describe.skipIf(!listo)("bank, cash and card accounts", () => {
  usar_libros_prueba();

  it("gives each kind its sub-account under the account of its role, numbered in order", async () => {
    const casos: [TipoCuentaBanco, string, string, string][] = [
      ["banco", "BCR", "1.1.02.01", "bank"],
      ["ahorro", "bna ahorros", "1.1.02.02", "bank"],
      ["efectivo", "Caja", "1.1.01.01", "cash"],
      ["tarjeta", "Visa", "2.1.08.01", "credit_card"],
      ["otra", "Fondo", "1.1.02.03", "bank"],
    ];
    for (const [tipo, nombre, codigo, subtipo] of casos) {
      const id = await crear_cuenta_banco({ nombre: `  ${nombre} `, tipo, moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
      expect(await subcuenta(id), tipo).toMatchObject({ codigo, subtipo, nombre });
    }
    expect((await subcuenta((await leer_cuentas_banco()).find((c) => c.nombre === "Visa")!.id))!.tipo).toBe("pasivo");
  });

  it("posts the opening balance by its sign and kind, with a reconciled opening movement", async () => {
    const casos: { tipo: TipoCuentaBanco; saldo: number; lineas: [string, number, number][]; mov: string | null; saldo_c: number }[] = [
      { tipo: "banco", saldo: 100000, lineas: [["sub", 100000, 0], ["3.1", 0, 100000]], mov: "ingreso", saldo_c: 100000 },
      { tipo: "banco", saldo: -20000, lineas: [["3.1", 20000, 0], ["sub", 0, 20000]], mov: "egreso", saldo_c: -20000 },
      { tipo: "tarjeta", saldo: 50000, lineas: [["3.1", 50000, 0], ["sub", 0, 50000]], mov: "egreso", saldo_c: -50000 },
      { tipo: "efectivo", saldo: 0, lineas: [], mov: null, saldo_c: 0 },
    ];
    for (const caso of casos) {
      const antes = await cuentas_de_filas();
      const nombre = `Apertura ${caso.tipo} ${caso.saldo}`;
      const id = await crear_cuenta_banco({
        nombre,
        tipo: caso.tipo,
        moneda: "CRC",
        saldo_inicial_c: caso.saldo,
        fecha_inicial: "2026-02-01",
        alerta_minimo_c: -100000,
      });
      const codigo = (await subcuenta(id))!.codigo;
      const lineas = await apertura(id);
      expect(lineas.map((l) => [l.codigo === codigo ? "sub" : l.codigo, l.debe_c, l.haber_c]), nombre).toEqual(caso.lineas);
      if (caso.mov) {
        expect(lineas[0]).toMatchObject({ descripcion: `Saldo inicial · ${nombre}`, moneda: "CRC" });
        expect(await movimientos_de(id)).toEqual([
          { tipo: caso.mov, monto_c: Math.abs(caso.saldo), descripcion: "Saldo inicial", origen: "apertura", origen_id: id, conciliado: 1 },
        ]);
      } else {
        expect(await movimientos_de(id)).toEqual([]);
        const despues = await cuentas_de_filas();
        expect([despues.asientos, despues.movimientos]).toEqual([antes.asientos, antes.movimientos]);
      }
      const fila = (await leer_cuentas_banco()).find((c) => c.id === id)!;
      expect(fila).toMatchObject({ saldo_c: caso.saldo_c, saldo_inicial_c: caso.saldo, fecha_inicial: "2026-02-01", alerta_minimo_c: -100000, activa: 1, por_conciliar: 0 });
      expect(await saldo_en_libros(id)).toBe(caso.saldo_c);
    }
  });

  it("refuses a blank name and an opening balance that is not an integer of cents, writing nothing", async () => {
    const antes = await cuentas_de_filas();
    const casos: [string, number, string][] = [
      ["   ", 0, "nombre_requerido"],
      ["Caja chica", 10.5, "monto_invalido"],
      ["Caja chica", Number.NaN, "monto_invalido"],
      ["Caja chica", 2 ** 53, "monto_invalido"],
    ];
    for (const [nombre, saldo_inicial_c, codigo] of casos) {
      await expect(
        crear_cuenta_banco({ nombre, tipo: "efectivo", moneda: "CRC", saldo_inicial_c, fecha_inicial: "2026-01-01" }),
      ).rejects.toMatchObject({ codigo });
    }
    await expect(editar_cuenta_banco("x", { nombre: " " })).rejects.toMatchObject({ codigo: "nombre_requerido" });
    expect(await cuentas_de_filas()).toEqual(antes);
  });

  it("names the sub-account with the last digits and renames it on edit, never touching the opening", async () => {
    const id = await crear_cuenta_banco({
      nombre: "Banco Nacional",
      tipo: "banco",
      moneda: "USD",
      banco: " BN ",
      ultimos4: "1234",
      saldo_inicial_c: 5000,
      fecha_inicial: "2026-01-15",
    });
    expect((await subcuenta(id))!.nombre).toBe("Banco Nacional ••1234");
    await editar_cuenta_banco(id, { nombre: "BN dólares", banco: "  ", ultimos4: "", alerta_minimo_c: 1000 });
    expect((await subcuenta(id))!.nombre).toBe("BN dólares");
    expect((await leer_cuentas_banco()).find((c) => c.id === id)).toMatchObject({
      nombre: "BN dólares",
      banco: null,
      ultimos4: null,
      alerta_minimo_c: 1000,
      tipo: "banco",
      moneda: "USD",
      saldo_inicial_c: 5000,
      fecha_inicial: "2026-01-15",
      saldo_c: 5000,
    });
    await editar_cuenta_banco(id, { nombre: "BN dólares", ultimos4: "9876", activa: false });
    expect((await subcuenta(id))!.nombre).toBe("BN dólares ••9876");
    expect((await leer_cuentas_banco()).some((c) => c.id === id)).toBe(false);
    expect((await leer_cuentas_banco(true)).find((c) => c.id === id)).toMatchObject({ activa: 0, saldo_c: 5000 });
    // Editing an inactive account keeps it inactive; reactivating brings it back, once.
    await editar_cuenta_banco(id, { nombre: "BN viejos", ultimos4: "9876" });
    expect((await leer_cuentas_banco(true)).find((c) => c.id === id)).toMatchObject({ nombre: "BN viejos", activa: 0 });
    await reactivar_cuenta_banco(id);
    expect((await leer_cuentas_banco()).find((c) => c.id === id)).toMatchObject({ nombre: "BN viejos", activa: 1, saldo_c: 5000 });
    expect(await falla_de(reactivar_cuenta_banco(id))).toMatch(/dato_cambiado/);
  });

  it("keeps no bank and no last digits for a cash box, whatever is sent, on creation and on edit", async () => {
    const id = await crear_cuenta_banco({
      nombre: "Caja chica",
      tipo: "efectivo",
      moneda: "CRC",
      banco: "BCR",
      ultimos4: "4321",
      saldo_inicial_c: 0,
      fecha_inicial: "2026-01-15",
    });
    const caja = async () => (await leer_cuentas_banco()).find((c) => c.id === id);
    expect(await caja()).toMatchObject({ banco: null, ultimos4: null });
    expect((await subcuenta(id))!.nombre).toBe("Caja chica");
    await editar_cuenta_banco(id, { nombre: "Caja del local", banco: "BN", ultimos4: "1111" });
    expect(await caja()).toMatchObject({ nombre: "Caja del local", banco: null, ultimos4: null });
    expect((await subcuenta(id))!.nombre).toBe("Caja del local");
  });

  it("counts in the balance only entries of the account's own currency", async () => {
    const id = await crear_cuenta_banco({ nombre: "Moneda propia", tipo: "banco", moneda: "CRC", saldo_inicial_c: 30000, fecha_inicial: "2026-01-01" });
    const sub = (await leer_fila<{ cuenta_contable_id: string }>("SELECT cuenta_contable_id FROM cuenzo_cuentas_banco WHERE id = ?", [id]))!.cuenta_contable_id;
    // A manual entry in dollars on the colones account's sub-account (the ledger screen allows it),
    // and its counterpart, so that the movements and the books agree again for the audit.
    const en_dolares = (debe: string, haber: string) =>
      armar_asiento({
        fecha: "2026-01-02",
        descripcion: "En dólares",
        origen: "manual",
        moneda: "USD",
        lineas: [
          { cuenta_id: debe, debe_c: 999, haber_c: 0 },
          { cuenta_id: haber, debe_c: 0, haber_c: 999 },
        ],
      }).sentencias;
    await escribir_lote(en_dolares(sub, "cc-3.1"));
    expect(await saldo(id)).toBe(30000);
    await escribir_lote(en_dolares("cc-3.1", sub));
  });

  it("lists accounts by name without regard to case and counts pending statement lines", async () => {
    const zeta = await crear_cuenta_banco({ nombre: "zeta", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
    await crear_cuenta_banco({ nombre: "Alfa", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
    await crear_cuenta_banco({ nombre: "beta", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
    await escribir_lote(
      ["pendiente", "pendiente", "ignorada"].map((estado, i) => ({
        sql: "INSERT INTO cuenzo_lineas_banco (id, cuenta_banco_id, fecha, monto_c, huella, estado) VALUES (?, ?, '2026-01-05', 100, ?, ?)",
        params: [`linea-${i}`, zeta, `h${i}`, estado],
      })),
    );
    // A reconciled line, paired with a movement of its own.
    await conciliar_movimiento(await movimiento_prueba(zeta, "ingreso", 100, "2026-01-05"));
    const nombres = (await leer_cuentas_banco()).map((c) => c.nombre).filter((n) => ["zeta", "Alfa", "beta"].includes(n));
    expect(nombres).toEqual(["Alfa", "beta", "zeta"]);
    expect((await leer_cuentas_banco()).find((c) => c.id === zeta)!.por_conciliar).toBe(2);
  });

  it("names for a choice the active accounts alone, in the order of the accounts' list", async () => {
    for (const nombre of ["Omega", "delta", "Gamma"]) {
      await crear_cuenta_banco({ nombre, tipo: "banco", moneda: nombre === "Gamma" ? "USD" : "CRC", saldo_inicial_c: 1000, fecha_inicial: "2026-01-01" });
    }
    const vieja = await crear_cuenta_banco({ nombre: "Vieja", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
    await editar_cuenta_banco(vieja, { nombre: "Vieja", activa: false });
    const nombres = await leer_nombres_cuentas_banco();
    expect(nombres.map((c) => [c.id, c.nombre, c.moneda])).toEqual((await leer_cuentas_banco()).map((c) => [c.id, c.nombre, c.moneda]));
    expect(nombres.some((c) => c.id === vieja)).toBe(false);
    expect(nombres.filter((c) => ["Omega", "delta", "Gamma"].includes(c.nombre)).map((c) => c.nombre)).toEqual(["delta", "Gamma", "Omega"]);
  });
});

describe.skipIf(!listo)("income and expense categories", () => {
  usar_libros_prueba();

  const cuenta_de = (id: string) =>
    leer_fila<{ codigo: string; nombre: string }>(
      "SELECT cc.codigo, cc.nombre FROM cuenzo_categorias c JOIN cuenzo_cuentas_contables cc ON cc.id = c.cuenta_contable_id WHERE c.id = ?",
      [id],
    );

  it("gives new categories their own accounts under 5.4 and 4.2, even with the same name", async () => {
    const combustible = await crear_categoria(" Combustible ", "egreso");
    const otro = await crear_categoria("Combustible", "egreso");
    const donaciones = await crear_categoria("Donaciones", "ingreso");
    expect(await cuenta_de(combustible)).toEqual({ codigo: "5.4.03", nombre: "Combustible" });
    expect(await cuenta_de(otro)).toEqual({ codigo: "5.4.04", nombre: "Combustible" });
    expect(await cuenta_de(donaciones)).toEqual({ codigo: "4.2.04", nombre: "Donaciones" });
    expect((await leer_categorias("egreso")).find((c) => c.id === combustible)).toMatchObject({
      nombre: "Combustible",
      tipo: "egreso",
      sistema: 0,
      cuenta: "5.4.03 · Combustible",
    });
    const antes = await cuentas_de_filas();
    await expect(crear_categoria("  ", "egreso")).rejects.toMatchObject({ codigo: "nombre_requerido" });
    await expect(renombrar_categoria(combustible, "")).rejects.toMatchObject({ codigo: "nombre_requerido" });
    expect(await cuentas_de_filas()).toEqual(antes);
  });

  it("renames a category without renaming its account, and archives only the user's categories", async () => {
    await renombrar_categoria("cat-alquiler", " Renta ");
    expect(await cuenta_de("cat-alquiler")).toEqual({ codigo: "5.2.03", nombre: "Alquileres" });
    expect((await leer_categorias()).find((c) => c.id === "cat-alquiler")!.nombre).toBe("Renta");
    const propia = await crear_categoria("Viáticos", "egreso");
    await desactivar_categoria(propia);
    await desactivar_categoria("cat-ventas");
    const ids = (await leer_categorias()).map((c) => c.id);
    expect(ids).not.toContain(propia);
    expect(ids).toContain("cat-ventas");
  });

  it("lists every expense category before every income category, each by name without regard to case", async () => {
    await crear_categoria("aseo", "egreso");
    const todas = await leer_categorias();
    const tipos = todas.map((c) => c.tipo);
    expect(tipos.lastIndexOf("egreso")).toBeLessThan(tipos.indexOf("ingreso"));
    const gastos = todas.filter((c) => c.tipo === "egreso").map((c) => c.nombre.toLowerCase());
    expect(gastos).toEqual([...gastos].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)));
    expect(gastos[0]).toBe("aseo");
  });
});

// The rollback of a refused creation (a sub-account code taken meanwhile) leaves nothing behind.
describe.skipIf(!listo)("an account whose batch is refused", () => {
  usar_libros_prueba();

  it("leaves neither account nor sub-account", async () => {
    const antes = await cuentas_de_filas();
    const error = await falla_de(
      crear_cuenta_banco({ nombre: "Sin moneda", tipo: "banco", moneda: null as unknown as string, saldo_inicial_c: 100, fecha_inicial: "2026-01-01" }),
    );
    expect(error).not.toBeNull();
    expect(await cuentas_de_filas()).toEqual(antes);
  });
});
