// Manual movements, transfers and voids against a real database: their entries and rows, the list and
// its filters, the refusals before anything is written, and the guards of voids built on a stale read.
// The books audit, with the bank checks, runs after every test.
import { beforeAll, describe, expect, it } from "vitest";

import { armar_asiento, cuenta_por_rol } from "../ledger/asientos";
import { escribir_lote, leer_fila, leer_filas } from "../ledger/datos";
import { nuevo_id } from "../ledger/ids";
import { libros_disponibles, lote_de } from "../ledger/prueba_libros";
import { leer_por_paginas, plan_de_pagina } from "../ledger/prueba_paginas";
import { crear_cuenta_banco, editar_cuenta_banco, leer_cuentas_banco } from "./cuentas_banco";
import { armar_movimiento_cobro } from "./movimientos_documento";
import {
  anular_movimiento,
  armar_movimiento,
  consulta_movimientos,
  leer_movimientos,
  registrar_movimiento,
  registrar_traslado,
  type DatosMovimiento,
  type FiltroMovimientos,
} from "./movimientos";
import { conciliar_movimiento } from "../reconciliation/prueba_conciliacion";
import { cuentas_de_filas, falla_de, saldo_en_libros } from "./prueba_cuentas";
import { usar_libros_prueba } from "../audit/libros_auditados";

const listo = await libros_disponibles();

const nueva = (nombre: string, moneda = "CRC", saldo_inicial_c = 0) =>
  crear_cuenta_banco({ nombre, tipo: "banco", moneda, saldo_inicial_c, fecha_inicial: "2026-01-01" });

const lineas_de = (asiento_id: string) =>
  leer_filas<{ codigo: string; debe_c: number; haber_c: number }>(
    "SELECT cc.codigo, l.debe_c, l.haber_c FROM cuenzo_asiento_lineas l JOIN cuenzo_cuentas_contables cc ON cc.id = l.cuenta_id " +
      "WHERE l.asiento_id = ? ORDER BY l.orden",
    [asiento_id],
  );

const fila_mov = (id: string) =>
  leer_fila<Record<string, unknown>>(
    "SELECT m.tipo, m.monto_c, m.descripcion, m.referencia, m.categoria_id, m.origen, m.origen_id, m.traslado_id, " +
      "m.conciliado, m.asiento_id, m.asiento_anulacion_id, m.anulado, a.descripcion AS asiento_descripcion, " +
      "a.origen AS asiento_origen, a.origen_id AS asiento_origen_id, a.estado AS asiento_estado " +
      "FROM cuenzo_movimientos m LEFT JOIN cuenzo_asientos a ON a.id = m.asiento_id WHERE m.id = ?",
    [id],
  );

const codigo_de = async (cuenta: string) =>
  (await leer_fila<{ codigo: string }>(
    "SELECT cc.codigo FROM cuenzo_cuentas_banco b JOIN cuenzo_cuentas_contables cc ON cc.id = b.cuenta_contable_id WHERE b.id = ?",
    [cuenta],
  ))!.codigo;

describe.skipIf(!listo)("manual movements and transfers", () => {
  usar_libros_prueba();
  let bcr = "";
  let caja = "";
  let dolares = "";
  let cerrada = "";
  beforeAll(async () => {
    bcr = await nueva("BCR", "CRC", 5_000_000);
    caja = await nueva("Caja", "CRC");
    dolares = await nueva("Dólares", "USD", 100_000);
    cerrada = await nueva("Cerrada", "CRC");
    await editar_cuenta_banco(cerrada, { nombre: "Cerrada", activa: false });
  });

  it("posts an expense under its category's account, described by the category when blank", async () => {
    const id = await registrar_movimiento({
      cuenta_banco_id: bcr,
      tipo: "egreso",
      monto_c: 1_250_000,
      fecha: "2026-03-14",
      categoria_id: "cat-alquiler",
      descripcion: "  ",
      referencia: " CH-12 ",
    });
    const m = (await fila_mov(id))!;
    expect(m).toMatchObject({
      tipo: "egreso",
      monto_c: 1_250_000,
      descripcion: null,
      referencia: "CH-12",
      categoria_id: "cat-alquiler",
      origen: "manual",
      origen_id: null,
      conciliado: 0,
      anulado: null,
      asiento_descripcion: "Alquiler",
      asiento_origen: "movimiento",
      asiento_origen_id: id,
      asiento_estado: "mayorizado",
    });
    expect(await lineas_de(m["asiento_id"] as string)).toEqual([
      { codigo: "5.2.03", debe_c: 1_250_000, haber_c: 0 },
      { codigo: await codigo_de(bcr), debe_c: 0, haber_c: 1_250_000 },
    ]);
    const ingreso = await registrar_movimiento({
      cuenta_banco_id: bcr,
      tipo: "ingreso",
      monto_c: 10_000,
      fecha: "2026-03-15",
      categoria_id: "cat-intereses",
      descripcion: " Intereses de marzo ",
    });
    const i = (await fila_mov(ingreso))!;
    expect(i).toMatchObject({ descripcion: "Intereses de marzo", asiento_descripcion: "Intereses de marzo", referencia: null });
    expect(await lineas_de(i["asiento_id"] as string)).toEqual([
      { codigo: await codigo_de(bcr), debe_c: 10_000, haber_c: 0 },
      { codigo: "4.2.01", debe_c: 0, haber_c: 10_000 },
    ]);
    expect(await saldo_en_libros(bcr)).toBe(5_000_000 - 1_250_000 + 10_000);
    expect((await leer_cuentas_banco()).find((c) => c.id === bcr)!.saldo_c).toBe(5_000_000 - 1_250_000 + 10_000);
  });

  it("builds a movement with the caller's id without sending it", async () => {
    const id = nuevo_id();
    const antes = await cuentas_de_filas();
    const lote = await armar_movimiento(
      { cuenta_banco_id: caja, tipo: "ingreso", monto_c: 700, fecha: "2026-03-16", categoria_id: "cat-otros-ingresos" },
      id,
    );
    expect(await cuentas_de_filas()).toEqual(antes);
    await escribir_lote(lote);
    expect(await fila_mov(id)).toMatchObject({ origen: "manual", monto_c: 700, asiento_origen_id: id });
  });

  it("moves funds between two accounts of one currency, an inactive one included", async () => {
    const antes_bcr = await saldo_en_libros(bcr);
    await registrar_traslado({ desde: bcr, hacia: caja, monto_c: 10_000, fecha: "2026-03-20" });
    await registrar_traslado({ desde: caja, hacia: cerrada, monto_c: 500, fecha: "2026-03-21", descripcion: " Al fondo " });
    const mitades = await leer_movimientos({ tipo: "traslado" });
    const primero = mitades.filter((m) => m.descripcion === "Traslado de BCR a Caja");
    expect(primero.map((m) => [m.cuenta, m.tipo, m.monto_c]).sort()).toEqual([
      ["BCR", "egreso", 10_000],
      ["Caja", "ingreso", 10_000],
    ]);
    const [a, b] = primero;
    expect(a!.traslado_id).toBe(b!.traslado_id);
    expect(a!.origen_id).toBe(a!.traslado_id);
    expect(a!.asiento_id).toBe(b!.asiento_id);
    const asiento = await leer_fila("SELECT origen, origen_id, descripcion FROM cuenzo_asientos WHERE id = ?", [a!.asiento_id]);
    expect(asiento).toEqual({ origen: "traslado", origen_id: a!.traslado_id, descripcion: "Traslado de BCR a Caja" });
    expect(await lineas_de(a!.asiento_id!)).toEqual([
      { codigo: await codigo_de(caja), debe_c: 10_000, haber_c: 0 },
      { codigo: await codigo_de(bcr), debe_c: 0, haber_c: 10_000 },
    ]);
    expect(await saldo_en_libros(bcr)).toBe(antes_bcr - 10_000);
    expect(mitades.filter((m) => m.descripcion === "Al fondo")).toHaveLength(2);
    expect(await saldo_en_libros(cerrada)).toBe(500);
  });

  it("refuses bad input with its code before writing anything", async () => {
    const mov = (cambios: Partial<DatosMovimiento>): DatosMovimiento => ({
      cuenta_banco_id: bcr,
      tipo: "egreso",
      monto_c: 100,
      fecha: "2026-03-22",
      categoria_id: "cat-alquiler",
      ...cambios,
    });
    const casos: [string, () => Promise<unknown>, string][] = [
      ["zero", () => registrar_movimiento(mov({ monto_c: 0 })), "monto_invalido"],
      ["negative", () => registrar_movimiento(mov({ monto_c: -500 })), "monto_invalido"],
      ["fractional", () => registrar_movimiento(mov({ monto_c: 10.5 })), "monto_invalido"],
      ["unreadable", () => registrar_movimiento(mov({ monto_c: Number.NaN })), "monto_invalido"],
      ["unreadable (null)", () => registrar_movimiento(mov({ monto_c: null as unknown as number })), "monto_invalido"],
      ["too large", () => registrar_movimiento(mov({ monto_c: 2 ** 53 })), "monto_invalido"],
      ["inactive account", () => registrar_movimiento(mov({ cuenta_banco_id: cerrada })), "cuenta_requerida"],
      ["no account", () => registrar_movimiento(mov({ cuenta_banco_id: "" })), "cuenta_requerida"],
      ["no category", () => registrar_movimiento(mov({ categoria_id: "" })), "categoria_requerida"],
      ["category of the other type", () => registrar_movimiento(mov({ categoria_id: "cat-ventas" })), "categoria_requerida"],
      ["transfer to the same account", () => registrar_traslado({ desde: bcr, hacia: bcr, monto_c: 0, fecha: "2026-03-22" }), "misma_cuenta"],
      ["transfer of zero", () => registrar_traslado({ desde: bcr, hacia: caja, monto_c: 0, fecha: "2026-03-22" }), "monto_invalido"],
      ["transfer of a fraction", () => registrar_traslado({ desde: bcr, hacia: caja, monto_c: 0.5, fecha: "2026-03-22" }), "monto_invalido"],
      ["transfer across currencies", () => registrar_traslado({ desde: bcr, hacia: dolares, monto_c: 100, fecha: "2026-03-22" }), "moneda_distinta"],
      ["transfer to no account", () => registrar_traslado({ desde: bcr, hacia: "no-existe", monto_c: 100, fecha: "2026-03-22" }), "cuenta_requerida"],
    ];
    const antes = await cuentas_de_filas();
    for (const [caso, operacion, codigo] of casos) {
      await expect(operacion(), caso).rejects.toMatchObject({ codigo });
    }
    expect(await cuentas_de_filas()).toEqual(antes);
  });

  it("filters by account, type and dates, newest first, transfers only under their own type", async () => {
    const todos = await leer_movimientos();
    expect(todos.length).toBeGreaterThan(0);
    const claves = todos.map((m) => m.fecha + m.creado);
    expect(claves).toEqual([...claves].sort().reverse());
    const gastos = await leer_movimientos({ tipo: "egreso" });
    expect(gastos.every((m) => m.tipo === "egreso" && m.origen !== "traslado")).toBe(true);
    expect(gastos.some((m) => m.origen === "apertura")).toBe(false);
    const ingresos = await leer_movimientos({ tipo: "ingreso" });
    expect(ingresos.some((m) => m.origen === "apertura")).toBe(true);
    expect((await leer_movimientos({ tipo: "traslado" })).every((m) => m.origen === "traslado")).toBe(true);
    const de_caja = await leer_movimientos({ cuenta: caja, desde: "2026-03-16", hasta: "2026-03-20" });
    expect(de_caja.map((m) => [m.fecha, m.cuenta, m.moneda])).toEqual([
      ["2026-03-20", "Caja", "CRC"],
      ["2026-03-16", "Caja", "CRC"],
    ]);
    expect((await leer_movimientos({ cuenta: bcr, tipo: "egreso" })).find((m) => m.categoria_id === "cat-alquiler")!.categoria).toBe("Alquiler");
  });

  it("reads each filter a page at a time in the whole read's order, walking the list's index without a sort", async () => {
    const casos: [string, FiltroMovimientos, string][] = [
      ["every account", {}, "cuenzo_movimientos_orden"],
      ["expenses", { tipo: "egreso" }, "cuenzo_movimientos_orden"],
      ["between two dates", { desde: "2026-03-16", hasta: "2026-03-20" }, "cuenzo_movimientos_orden"],
      ["one account's transfers", { cuenta: caja, tipo: "traslado" }, "cuenzo_movimientos_cuenta_orden"],
      ["one account between two dates", { cuenta: caja, desde: "2026-03-16", hasta: "2026-03-20" }, "cuenzo_movimientos_cuenta_orden"],
    ];
    for (const [caso, filtro, indice] of casos) {
      const enteros = await leer_movimientos(filtro);
      const { filas, total } = await leer_por_paginas(consulta_movimientos(filtro), 2);
      expect(filas, caso).toEqual(enteros);
      expect(total, caso).toBe(enteros.length);
      const plan = await plan_de_pagina(consulta_movimientos(filtro), ["9999-12-31", "", ""]);
      expect(plan[0], caso).toMatch(new RegExp(`^SEARCH m USING INDEX ${indice} `));
      expect(plan.join("\n"), caso).not.toContain("TEMP B-TREE");
      // The count (for the scroll bar) and a jump read the movements alone, not their accounts.
      const c = consulta_movimientos(filtro);
      const conteo = await leer_filas<{ detail: string }>(`EXPLAIN QUERY PLAN SELECT count(*) FROM ${c.desde_filas} WHERE ${c.donde}`, [...(c.params ?? [])]);
      expect(conteo.map((p) => p.detail).join("\n"), caso).not.toMatch(/cuenzo_cuentas_banco|cuenzo_categorias/);
    }
  });
});

describe.skipIf(!listo)("voids of movements", () => {
  // One case writes a receipt's entry and movement without the receipt and its invoice: the sales
  // checks do not apply to these books.
  usar_libros_prueba({ omitir: ["ventas"] });
  let a = "";
  let b = "";
  beforeAll(async () => {
    a = await nueva("Cuenta A", "CRC", 1_000_000);
    b = await nueva("Cuenta B", "CRC");
  });

  const gasto = () =>
    registrar_movimiento({ cuenta_banco_id: a, tipo: "egreso", monto_c: 25_000, fecha: "2026-04-01", categoria_id: "cat-seguros" });

  it("voids a manual movement with a mirror entry dated the day of the void, and a second void writes nothing", async () => {
    const id = await gasto();
    const antes = await saldo_en_libros(a);
    await anular_movimiento(id, "2026-04-05");
    const m = (await fila_mov(id))!;
    expect(m["anulado"]).not.toBeNull();
    expect(m["asiento_estado"]).toBe("revertido");
    const espejo = await leer_fila("SELECT id, fecha, descripcion, origen, origen_id, revierte_id FROM cuenzo_asientos WHERE id = ?", [
      m["asiento_anulacion_id"] as string,
    ]);
    expect(espejo).toMatchObject({
      fecha: "2026-04-05",
      descripcion: "Movimiento anulado",
      origen: "movimiento_anulado",
      origen_id: id,
      revierte_id: m["asiento_id"],
    });
    expect(await saldo_en_libros(a)).toBe(antes + 25_000);
    const filas = await cuentas_de_filas();
    await anular_movimiento(id, "2026-04-06");
    await anular_movimiento("no-existe");
    expect(await cuentas_de_filas()).toEqual(filas);
    // Still listed, marked voided.
    expect((await leer_movimientos({ cuenta: a })).find((x) => x.id === id)!.anulado).not.toBeNull();
  });

  it("voids both halves of a transfer together with one mirror entry", async () => {
    await registrar_traslado({ desde: a, hacia: b, monto_c: 3_000, fecha: "2026-04-02" });
    const mitades = await leer_movimientos({ tipo: "traslado", cuenta: b });
    await anular_movimiento(mitades[0]!.id, "2026-04-03");
    const ambas = await leer_filas<{ anulado: string | null; asiento_anulacion_id: string | null }>(
      "SELECT anulado, asiento_anulacion_id FROM cuenzo_movimientos WHERE traslado_id = ?",
      [mitades[0]!.traslado_id],
    );
    expect(ambas).toHaveLength(2);
    expect(ambas.every((x) => x.anulado !== null)).toBe(true);
    expect(new Set(ambas.map((x) => x.asiento_anulacion_id)).size).toBe(1);
    expect(await saldo_en_libros(b)).toBe(0);
  });

  it("refuses a reconciled movement, a transfer with one reconciled half and the movements voided from documents", async () => {
    const conciliar = conciliar_movimiento;
    const manual = await gasto();
    await conciliar(manual);
    await registrar_traslado({ desde: a, hacia: b, monto_c: 1_000, fecha: "2026-04-04" });
    const [recibe, envia] = await leer_movimientos({ tipo: "traslado", desde: "2026-04-04", hasta: "2026-04-04" }).then((l) =>
      [l.find((m) => m.tipo === "ingreso")!, l.find((m) => m.tipo === "egreso")!],
    );
    await conciliar(recibe!.id);
    const apertura = (await leer_movimientos({ cuenta: a })).find((m) => m.origen === "apertura")!;
    // A receipt's movement with the receipt's entry (the receipt row itself aside).
    const sub_b = (await leer_fila<{ cuenta_contable_id: string }>("SELECT cuenta_contable_id FROM cuenzo_cuentas_banco WHERE id = ?", [b]))!
      .cuenta_contable_id;
    const entrada = armar_asiento({
      fecha: "2026-04-04",
      descripcion: "Cobro FAC-00009 · Ana",
      origen: "cobro",
      moneda: "CRC",
      lineas: [
        { cuenta_id: sub_b, debe_c: 4_000, haber_c: 0 },
        { cuenta_id: await cuenta_por_rol("cxc"), debe_c: 0, haber_c: 4_000 },
      ],
    });
    const de_cobro = nuevo_id();
    await escribir_lote([
      ...entrada.sentencias,
      armar_movimiento_cobro({
        id: de_cobro,
        cuenta_banco_id: b,
        fecha: "2026-04-04",
        monto_c: 4_000,
        descripcion: "Cobro FAC-00009 · Ana",
        referencia: null,
        cobro_id: nuevo_id(),
        asiento_id: entrada.id,
      }),
    ]);
    const casos: [string, string, string][] = [
      ["reconciled manual movement", manual, "movimiento_conciliado"],
      ["transfer half whose other half is reconciled", envia!.id, "movimiento_conciliado"],
      ["opening movement", apertura.id, "anular_desde_documento"],
      ["receipt's movement", de_cobro, "anular_desde_documento"],
    ];
    const antes = await cuentas_de_filas();
    for (const [caso, id, codigo] of casos) await expect(anular_movimiento(id), caso).rejects.toMatchObject({ codigo });
    expect(await cuentas_de_filas()).toEqual(antes);
  });

  it("sends a void built twice from the same read once: the second fails with dato_cambiado and writes nothing", async () => {
    const id = await gasto();
    await registrar_traslado({ desde: a, hacia: b, monto_c: 2_000, fecha: "2026-04-06" });
    const mitad = (await leer_movimientos({ tipo: "traslado", desde: "2026-04-06", hasta: "2026-04-06" }))[0]!;
    for (const objetivo of [id, mitad.id]) {
      const primera = await lote_de(() => anular_movimiento(objetivo, "2026-04-07"));
      const segunda = await lote_de(() => anular_movimiento(objetivo, "2026-04-07"));
      await escribir_lote(primera);
      const antes = await cuentas_de_filas();
      expect(await falla_de(escribir_lote(segunda))).toMatch(/dato_cambiado/);
      expect(await cuentas_de_filas()).toEqual(antes);
    }
  });

  it("fails a void built before the movement was reconciled", async () => {
    const id = await gasto();
    const lote = await lote_de(() => anular_movimiento(id, "2026-04-08"));
    await conciliar_movimiento(id);
    const antes = await cuentas_de_filas();
    expect(await falla_de(escribir_lote(lote))).toMatch(/dato_cambiado/);
    expect(await cuentas_de_filas()).toEqual(antes);
    expect((await fila_mov(id))!["anulado"]).toBeNull();
  });
});

describe.skipIf(!listo)("a long history", () => {
  // The fixture writes 1001 movements behind one entry of its own, not each movement's entry.
  usar_libros_prueba({ omitir: ["bancos"] });

  it("lists only the newest 1000 movements, those of one day newest first", async () => {
    const cuenta = await nueva("Muchos");
    const sub = (await leer_fila<{ cuenta_contable_id: string }>("SELECT cuenta_contable_id FROM cuenzo_cuentas_banco WHERE id = ?", [cuenta]))!
      .cuenta_contable_id;
    // One entry moves all 1001 cents; each movement of one cent points at its line of one cent.
    const entrada = armar_asiento({
      fecha: "2026-01-01",
      descripcion: "Muchos",
      origen: "movimiento",
      moneda: "CRC",
      lineas: [
        { cuenta_id: sub, debe_c: 1, haber_c: 0 },
        { cuenta_id: sub, debe_c: 1000, haber_c: 0 },
        { cuenta_id: "cc-3.1", debe_c: 0, haber_c: 1001 },
      ],
    });
    await escribir_lote([
      ...entrada.sentencias,
      {
        sql:
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) " +
          "INSERT INTO cuenzo_movimientos (id, cuenta_banco_id, fecha, tipo, monto_c, categoria_id, origen, asiento_id, creado) " +
          "SELECT 'm' || i, ?, printf('2026-01-%02d', 1 + i % 28), 'ingreso', 1, 'cat-otros-ingresos', 'manual', ?, " +
          "printf('2026-01-01T00:00:%02d.%03dZ', i / 1000, i % 1000) FROM n",
        params: [cuenta, entrada.id],
      },
    ]);
    const lista = await leer_movimientos({ cuenta });
    expect(lista).toHaveLength(1000);
    const claves = lista.map((m) => m.fecha + m.creado);
    expect(claves).toEqual([...claves].sort().reverse());
    // The oldest left out is of the first day with the earliest creation time.
    expect(lista.some((m) => m.id === "m28")).toBe(false);
  });
});
