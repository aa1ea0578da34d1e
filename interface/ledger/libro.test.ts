// The journal against a real database, through the headless bridge: what the engine's batches do, what
// the triggers refuse, numbering under failure, and that an action built on a stale read changes
// nothing. The books audit runs after every case.
import { describe, expect, it } from "vitest";

import { crear_cuenta_banco } from "../accounts/cuentas_banco";
import { registrar_movimiento } from "../accounts/movimientos";
import { texto_de_error } from "../shell/errores";
import { armar_asiento, armar_reversion, siguiente_numero } from "./asientos";
import { guardar_contador, leer_contadores } from "./contadores";
import { escribir_lote, leer_fila, leer_filas } from "./datos";
import {
  borrar_borrador,
  guardar_asiento_manual,
  guardar_saldos_iniciales,
  consulta_asientos,
  leer_asientos,
  leer_lineas_asiento,
  libro_mayor,
  mayorizar_borrador,
  revertir_asiento,
} from "./libro";
import { lote_de, libros_disponibles } from "./prueba_libros";
import { leer_por_paginas, plan_de_pagina } from "./prueba_paginas";
import { usar_libros_prueba } from "../audit/libros_auditados";

const listo = await libros_disponibles();

const CAJA = "cc-1.1.01";
const DOCUMENTOS = "cc-1.1.04";
const DOC_PAGAR = "cc-2.1.02";
const CAPITAL = "cc-3.1";
const GASTOS = "cc-5.4.02";

async function siguiente_asiento(): Promise<number> {
  const f = await leer_fila<{ siguiente: number }>("SELECT siguiente FROM cuenzo_contadores WHERE clave = 'asiento'");
  return f!.siguiente;
}

async function asiento(id: string) {
  return leer_fila<{ numero: number; estado: string; descripcion: string; origen: string; origen_id: string | null;
    revierte_id: string | null; moneda: string; fecha: string }>(
    "SELECT numero, estado, descripcion, origen, origen_id, revierte_id, moneda, fecha FROM cuenzo_asientos WHERE id = ?",
    [id],
  );
}

async function cuantos_asientos(): Promise<number> {
  return (await leer_fila<{ n: number }>("SELECT count(*) AS n FROM cuenzo_asientos"))!.n;
}

/** Sends a batch and gives the error text it fails with (null when it succeeds). */
async function falla_de(lote: Promise<unknown>): Promise<string | null> {
  try {
    await lote;
    return null;
  } catch (e) {
    return (e as Error).message;
  }
}

const manual = (lineas: [string, number, number][], extra: { mayorizar?: boolean; moneda?: string } = {}) =>
  guardar_asiento_manual({
    fecha: "2026-03-14",
    descripcion: "Asiento manual",
    moneda: extra.moneda ?? "CRC",
    lineas: lineas.map(([cuenta_id, debe_c, haber_c]) => ({ cuenta_id, debe_c, haber_c })),
    mayorizar: extra.mayorizar ?? true,
  });

describe.skipIf(!listo)("the journal in a real database", () => {
  usar_libros_prueba();

  it("posts a balanced entry with the counter's number and advances the counter", async () => {
    const antes = await siguiente_asiento();
    const id = await manual([
      [CAJA, 50000, 0],
      [CAPITAL, 0, 50000],
    ]);
    expect(await asiento(id)).toMatchObject({ numero: antes, estado: "mayorizado", origen: "manual", moneda: "CRC" });
    expect(await siguiente_asiento()).toBe(antes + 1);
    const lineas = await leer_lineas_asiento(id);
    expect(lineas.map((l) => [l.codigo, l.debe_c, l.haber_c])).toEqual([
      ["1.1.01", 50000, 0],
      ["3.1", 0, 50000],
    ]);
  });

  it("refuses an unbalanced posting in the database, spending no number, with the catalogue's text", async () => {
    const antes = await siguiente_asiento();
    const n = await cuantos_asientos();
    // Built by hand past the builder's own check: the trigger must refuse it.
    const lote = armar_asiento({
      fecha: "2026-03-14",
      descripcion: "Descuadrado",
      origen: "manual",
      moneda: "CRC",
      lineas: [
        { cuenta_id: CAJA, debe_c: 10000, haber_c: 0 },
        { cuenta_id: CAPITAL, debe_c: 0, haber_c: 9999 },
      ],
      mayorizar: false,
    });
    lote.sentencias.push({ sql: "UPDATE cuenzo_asientos SET estado = 'mayorizado' WHERE id = ?", params: [lote.id] });
    const error = await falla_de(escribir_lote(lote.sentencias));
    expect(error).toBe("sentencia 5: asiento_descuadrado");
    expect(texto_de_error(new Error(error!), "asiento")).toBe(
      "El asiento no cuadra: el debe y el haber tienen que ser iguales.",
    );
    expect(await siguiente_asiento()).toBe(antes);
    expect(await cuantos_asientos()).toBe(n);
  });

  it("numbers drafts too, posts and deletes them, and refuses to change a posted entry", async () => {
    const antes = await siguiente_asiento();
    const vacio = await manual([], { mayorizar: false });
    const una = await manual([[GASTOS, 1500, 0]], { mayorizar: false });
    const dos = await manual(
      [
        [GASTOS, 1500, 0],
        [CAJA, 0, 1500],
      ],
      { mayorizar: false },
    );
    expect((await asiento(vacio))!.numero).toBe(antes);
    expect((await asiento(una))!.numero).toBe(antes + 1);
    expect((await asiento(dos))!).toMatchObject({ numero: antes + 2, estado: "borrador" });

    // A draft of one line cannot be posted: the database refuses it, and it stays a draft.
    const error = await falla_de(mayorizar_borrador(una));
    expect(texto_de_error(new Error(error!), "asiento")).toBe(
      "El asiento no cuadra: el debe y el haber tienen que ser iguales.",
    );
    expect((await asiento(una))!.estado).toBe("borrador");

    await mayorizar_borrador(dos);
    expect((await asiento(dos))!.estado).toBe("mayorizado");
    const cambio = await falla_de(
      escribir_lote([{ sql: "UPDATE cuenzo_asientos SET descripcion = 'otra' WHERE id = ?", params: [dos] }]),
    );
    expect(texto_de_error(new Error(cambio!), "asiento")).toBe("Ese asiento ya está mayorizado: no se cambia, se revierte.");

    await borrar_borrador(vacio);
    await borrar_borrador(una);
    expect(await asiento(vacio)).toBeNull();
    expect(await leer_filas("SELECT id FROM cuenzo_asiento_lineas WHERE asiento_id = ?", [una])).toEqual([]);
    // A posted entry is not a draft: deleting it changes nothing and says so.
    expect(await falla_de(borrar_borrador(dos))).toContain("dato_cambiado");
    expect((await asiento(dos))!.estado).toBe("mayorizado");
  });

  it("replaces a draft under the same id with a new number", async () => {
    const id = await manual([[GASTOS, 700, 0]], { mayorizar: false });
    const numero = (await asiento(id))!.numero;
    await guardar_asiento_manual({
      id,
      fecha: "2026-03-15",
      descripcion: "Corregido",
      moneda: "CRC",
      lineas: [
        { cuenta_id: GASTOS, debe_c: 700, haber_c: 0 },
        { cuenta_id: CAJA, debe_c: 0, haber_c: 700 },
      ],
    });
    expect(await asiento(id)).toMatchObject({ numero: numero + 1, estado: "mayorizado", descripcion: "Corregido" });
    // The draft is gone now: replacing it again fails as a whole.
    const antes = await siguiente_asiento();
    const error = await falla_de(
      guardar_asiento_manual({ id, fecha: "2026-03-15", descripcion: "Otra vez", moneda: "CRC", lineas: [], mayorizar: false }),
    );
    expect(error).toContain("dato_cambiado");
    expect(texto_de_error(new Error(error!), "asiento")).toBe(
      "Esto cambió mientras lo tenías abierto. Revisá la lista y volvé a intentarlo.",
    );
    expect(await siguiente_asiento()).toBe(antes);
  });

  it("gives consecutive numbers to two entries of one batch", async () => {
    const antes = await siguiente_asiento();
    const datos = {
      fecha: "2026-03-16",
      descripcion: "Par",
      origen: "manual" as const,
      moneda: "CRC",
      lineas: [
        { cuenta_id: GASTOS, debe_c: 100, haber_c: 0 },
        { cuenta_id: CAJA, debe_c: 0, haber_c: 100 },
      ],
    };
    const a = armar_asiento(datos);
    const b = armar_asiento(datos);
    await escribir_lote([...a.sentencias, ...b.sentencias]);
    expect((await asiento(a.id))!.numero).toBe(antes);
    expect((await asiento(b.id))!.numero).toBe(antes + 1);
  });

  it("reverses a posted entry once, line by line with the sides swapped", async () => {
    const id = await guardar_asiento_manual({
      fecha: "2026-03-01",
      descripcion: "Tres renglones",
      moneda: "CRC",
      lineas: [
        { cuenta_id: GASTOS, debe_c: 1000, haber_c: 0, detalle: "uno" },
        { cuenta_id: DOCUMENTOS, debe_c: 500, haber_c: 0 },
        { cuenta_id: CAJA, debe_c: 0, haber_c: 1500, detalle: "tres" },
      ],
    });
    const numero = (await asiento(id))!.numero;
    // Two clicks on "Revertir" built from the same list: the second batch must change nothing.
    const primero = await lote_de(() => revertir_asiento(id, "2026-04-02", "  Error de digitación "));
    const segundo = await lote_de(() => revertir_asiento(id, "2026-04-02", "Error de digitación"));
    await escribir_lote(primero);
    const antes = await siguiente_asiento();
    const n = await cuantos_asientos();
    expect(await falla_de(escribir_lote(segundo))).toContain("dato_cambiado");
    expect(await siguiente_asiento()).toBe(antes);
    expect(await cuantos_asientos()).toBe(n);

    const original = (await asiento(id))!;
    expect(original).toMatchObject({ estado: "revertido", numero, descripcion: "Tres renglones", fecha: "2026-03-01" });
    const espejo = await leer_fila<{ id: string; numero: number; estado: string; descripcion: string; origen: string;
      origen_id: string; fecha: string }>(
      "SELECT id, numero, estado, descripcion, origen, origen_id, fecha FROM cuenzo_asientos WHERE revierte_id = ?",
      [id],
    );
    expect(espejo).toMatchObject({
      numero: antes - 1,
      estado: "mayorizado",
      descripcion: "Error de digitación",
      origen: "reversa",
      origen_id: id,
      fecha: "2026-04-02",
    });
    const lineas = await leer_filas<{ id: string; orden: number; cuenta_id: string; debe_c: number; haber_c: number;
      detalle: string | null }>(
      "SELECT id, orden, cuenta_id, debe_c, haber_c, detalle FROM cuenzo_asiento_lineas WHERE asiento_id = ? ORDER BY orden",
      [espejo!.id],
    );
    expect(lineas.map(({ id: _, ...l }) => l)).toEqual([
      { orden: 0, cuenta_id: GASTOS, debe_c: 0, haber_c: 1000, detalle: "uno" },
      { orden: 1, cuenta_id: DOCUMENTOS, debe_c: 0, haber_c: 500, detalle: null },
      { orden: 2, cuenta_id: CAJA, debe_c: 1500, haber_c: 0, detalle: "tres" },
    ]);
    for (const l of lineas) expect(l.id).toMatch(/^[0-9a-f]{32}$/);

    // A reversed entry, and a draft, cannot be reversed again: the whole batch fails, no number is spent.
    const borrador = await manual([[GASTOS, 100, 0]], { mayorizar: false });
    const despues = await siguiente_asiento();
    for (const r of [id, borrador]) {
      expect(await falla_de(escribir_lote(armar_reversion(r, "2026-04-03", "x", "reversa", r).sentencias))).toContain(
        "dato_cambiado",
      );
    }
    expect(await siguiente_asiento()).toBe(despues);
    await borrar_borrador(borrador);
  });

  it("reverses from the ledger only manual and bank-opening entries", async () => {
    const id = await manual([
      [GASTOS, 2500, 0],
      [CAJA, 0, 2500],
    ]);
    await revertir_asiento(id, "2026-04-05", "   ");
    const espejo = await leer_fila<{ descripcion: string }>("SELECT descripcion FROM cuenzo_asientos WHERE revierte_id = ?", [
      id,
    ]);
    expect(espejo!.descripcion).toBe("Asiento manual");

    // A movement's entry, written by the movement itself: it is reversed by voiding the movement. (A bank
    // account, whose sub-account goes under Bancos: the cash account stays postable for the cases below.)
    const banco = await crear_cuenta_banco({ nombre: "Banco", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: null });
    const mov = await registrar_movimiento({ cuenta_banco_id: banco, tipo: "egreso", monto_c: 300, fecha: "2026-03-20",
      categoria_id: "cat-otros-gastos", descripcion: "Luz" });
    const movimiento = (await leer_fila<{ id: string }>("SELECT asiento_id AS id FROM cuenzo_movimientos WHERE id = ?", [mov]))!;
    expect((await asiento(movimiento.id))!.origen).toBe("movimiento");
    const antes = await siguiente_asiento();
    const error = await falla_de(revertir_asiento(movimiento.id, "2026-04-05", "no"));
    expect(texto_de_error(new Error(error!), "asiento")).toBe("Ese asiento se revierte anulando su documento.");
    expect((await asiento(movimiento.id))!.estado).toBe("mayorizado");
    expect(await siguiente_asiento()).toBe(antes);
    // An entry that does not exist: nothing to do, nothing written.
    await revertir_asiento("no-existe", "2026-04-05", "motivo");
    expect(await siguiente_asiento()).toBe(antes);
  });

  it("posts a draft once when two clicks were built from the same list", async () => {
    const id = await manual(
      [
        [GASTOS, 900, 0],
        [CAJA, 0, 900],
      ],
      { mayorizar: false },
    );
    const primero = await lote_de(() => mayorizar_borrador(id));
    const segundo = await lote_de(() => mayorizar_borrador(id));
    await escribir_lote(primero);
    expect(await falla_de(escribir_lote(segundo))).toContain("dato_cambiado");
    expect((await asiento(id))!.estado).toBe("mayorizado");
  });

  it("lists the entries of one currency, newest first", async () => {
    const usd = await manual(
      [
        [GASTOS, 100, 0],
        [CAJA, 0, 100],
      ],
      { moneda: "USD" },
    );
    const crc = await leer_asientos("CRC");
    expect(crc.some((a) => a.id === usd)).toBe(false);
    expect(crc.every((a) => a.moneda === "CRC")).toBe(true);
    const orden = crc.map((a) => `${a.fecha}#${String(a.numero).padStart(6, "0")}`);
    expect(orden).toEqual([...orden].sort().reverse());
    expect((await leer_asientos("USD")).map((a) => [a.id, a.total_c])).toEqual([[usd, 100]]);
    expect(await leer_asientos("CRC", 2)).toHaveLength(2);
  });

  it("reads every entry of a currency a page at a time, newest first, from the index by currency, date and number", async () => {
    for (const moneda of ["CRC", "USD"]) {
      const { filas, total } = await leer_por_paginas(consulta_asientos(moneda), 3);
      expect(filas).toEqual(await leer_asientos(moneda, 100_000));
      expect(total).toBe(filas.length);
    }
    const plan = await plan_de_pagina(consulta_asientos("CRC"), ["9999-12-31", 0]);
    expect(plan[0]).toMatch(/^SEARCH a USING INDEX cuenzo_asientos_moneda_numero \(moneda=\? AND /);
    expect(plan.join("\n")).not.toContain("TEMP B-TREE");
  });
});

describe.skipIf(!listo)("opening balances and the general ledger", () => {
  usar_libros_prueba();

  const vigente = () =>
    leer_filas<{ id: string; numero: number }>(
      "SELECT id, numero FROM cuenzo_asientos WHERE origen = 'saldo_inicial' AND moneda = 'CRC' AND estado = 'mayorizado'",
    );

  it("posts the difference against capital and replaces the whole balance on every save", async () => {
    await guardar_saldos_iniciales("2026-01-01", "CRC", [
      { cuenta_id: DOCUMENTOS, monto_c: 100000, tipo: "activo" },
      { cuenta_id: DOC_PAGAR, monto_c: 30000, tipo: "pasivo" },
    ]);
    const [primero] = await vigente();
    const lineas = await leer_filas(
      "SELECT cuenta_id, debe_c, haber_c, detalle FROM cuenzo_asiento_lineas WHERE asiento_id = ? ORDER BY orden",
      [primero!.id],
    );
    expect(lineas).toEqual([
      { cuenta_id: DOCUMENTOS, debe_c: 100000, haber_c: 0, detalle: null },
      { cuenta_id: DOC_PAGAR, debe_c: 0, haber_c: 30000, detalle: null },
      { cuenta_id: CAPITAL, debe_c: 0, haber_c: 70000, detalle: "Contrapartida" },
    ]);

    // The general ledger of a liability shows credits as a positive balance, in its currency only.
    await manual(
      [
        [DOC_PAGAR, 0, 5000],
        [CAJA, 5000, 0],
      ],
      { moneda: "USD" },
    );
    expect(await libro_mayor(DOC_PAGAR, "CRC")).toEqual([
      { fecha: "2026-01-01", numero: primero!.numero, descripcion: "Saldo inicial", debe_c: 0, haber_c: 30000, saldo_c: 30000 },
    ]);

    // Saving again reverses the first in the same batch; numbers run on.
    await guardar_saldos_iniciales("2026-01-02", "CRC", [
      { cuenta_id: DOCUMENTOS, monto_c: 50000, tipo: "activo" },
      { cuenta_id: DOC_PAGAR, monto_c: -2000, tipo: "pasivo" },
    ]);
    const [segundo] = await vigente();
    expect((await asiento(primero!.id))!.estado).toBe("revertido");
    const espejo = await leer_fila<{ numero: number; origen: string; descripcion: string; fecha: string }>(
      "SELECT numero, origen, descripcion, fecha FROM cuenzo_asientos WHERE revierte_id = ?",
      [primero!.id],
    );
    // The replaced entry is reversed on its own date, never before it.
    expect(espejo).toEqual({ numero: segundo!.numero - 1, origen: "saldo_inicial_reversa",
      descripcion: "Reemplazo del saldo inicial", fecha: "2026-01-01" });
    expect(
      await leer_filas("SELECT cuenta_id, debe_c, haber_c FROM cuenzo_asiento_lineas WHERE asiento_id = ? ORDER BY orden", [
        segundo!.id,
      ]),
    ).toEqual([
      { cuenta_id: DOCUMENTOS, debe_c: 50000, haber_c: 0 },
      { cuenta_id: DOC_PAGAR, debe_c: 2000, haber_c: 0 },
      { cuenta_id: CAPITAL, debe_c: 0, haber_c: 52000 },
    ]);
    const mayor = await libro_mayor(DOC_PAGAR, "CRC");
    expect(mayor.map((f) => f.saldo_c)).toEqual([30000, 0, -2000]);

    // Saving with no amount only reverses.
    await guardar_saldos_iniciales("2026-01-03", "CRC", [{ cuenta_id: DOCUMENTOS, monto_c: 0, tipo: "activo" }]);
    expect(await vigente()).toEqual([]);
  });

  it("keeps one opening balance when two saves were built from the same read", async () => {
    for (const previo of [false, true]) {
      if (previo) {
        await guardar_saldos_iniciales("2026-02-01", "CRC", [{ cuenta_id: DOCUMENTOS, monto_c: 1000, tipo: "activo" }]);
      }
      const filas = [{ cuenta_id: DOCUMENTOS, monto_c: 2000, tipo: "activo" as const }];
      const primero = await lote_de(() => guardar_saldos_iniciales("2026-02-02", "CRC", filas));
      const segundo = await lote_de(() => guardar_saldos_iniciales("2026-02-02", "CRC", filas));
      await escribir_lote(primero);
      expect(await falla_de(escribir_lote(segundo))).toContain("dato_cambiado");
      expect(await vigente()).toHaveLength(1);
    }
  });
});

describe.skipIf(!listo)("document counters", () => {
  usar_libros_prueba(false);

  it("only go up, keep a short prefix and never touch the entry counter", async () => {
    const numero = async () =>
      (await leer_fila<{ n: string }>(`SELECT ${siguiente_numero("factura").valor} AS n`))!.n;
    expect(await numero()).toBe("FAC-00001");
    expect((await leer_contadores()).map((c) => c.clave)).toEqual(["cotizacion", "factura", "nota_credito"]);

    await guardar_contador("factura", "FAC-", 100000);
    expect(await numero()).toBe("FAC-100000");
    // A lower next number keeps the stored one.
    await guardar_contador("factura", "  ABCDEFGHIJKLMNO ", 1);
    expect(await leer_fila("SELECT prefijo, siguiente FROM cuenzo_contadores WHERE clave = 'factura'")).toEqual({
      prefijo: "ABCDEFGHIJKL",
      siguiente: 100000,
    });
    // A next number that is not a whole number from 1 to 2^53, or a prefix that is not text, is refused
    // with its own code, and nothing changes.
    for (const malo of [0, 0.7, Number.NaN, 2.9, -3, 2 ** 53 + 2, Number.POSITIVE_INFINITY, "12" as unknown as number]) {
      await expect(guardar_contador("nota_credito", "NC-", malo), String(malo)).rejects.toMatchObject({ codigo: "siguiente_invalido" });
    }
    await expect(guardar_contador("nota_credito", null as unknown as string, 5)).rejects.toMatchObject({ codigo: "prefijo_invalido" });
    expect(await leer_fila("SELECT prefijo, siguiente FROM cuenzo_contadores WHERE clave = 'nota_credito'")).toEqual({
      prefijo: "NC-",
      siguiente: 1,
    });
    await guardar_contador("nota_credito", "NC-", 2 ** 53);
    expect(await leer_fila("SELECT siguiente FROM cuenzo_contadores WHERE clave = 'nota_credito'")).toEqual({ siguiente: 2 ** 53 });

    const asiento_antes = await leer_fila("SELECT prefijo, siguiente FROM cuenzo_contadores WHERE clave = 'asiento'");
    await guardar_contador("asiento", "X", 99);
    expect(await leer_fila("SELECT prefijo, siguiente FROM cuenzo_contadores WHERE clave = 'asiento'")).toEqual(asiento_antes);

    // The number is taken and advanced inside the batch: a failing batch spends none.
    const n = siguiente_numero("cotizacion");
    const falla = await falla_de(
      escribir_lote([
        { sql: `UPDATE cuenzo_contadores SET prefijo = ${n.valor} WHERE clave = 'cotizacion'` },
        n.avanzar,
        { sql: "INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id) VALUES ('l', 'no-existe', 'cc-1')" },
      ]),
    );
    expect(falla).toMatch(/^sentencia 3: /);
    expect(await leer_fila("SELECT prefijo, siguiente FROM cuenzo_contadores WHERE clave = 'cotizacion'")).toEqual({
      prefijo: "COT-",
      siguiente: 1,
    });
  });

  it("refuse a prefix and next number that would give a number already issued", async () => {
    await escribir_lote([
      { sql: "INSERT INTO cuenzo_clientes (id, nombre) VALUES ('cli-contador', 'Cliente')" },
      {
        sql:
          "INSERT INTO cuenzo_documentos (id, tipo, numero, cliente_id, fecha, moneda, estado) VALUES " +
          "('doc-c1', 'cotizacion', 'Q-00007', 'cli-contador', '2026-01-05', 'CRC', 'enviada'), " +
          "('doc-c2', 'cotizacion', 'Q-00009', 'cli-contador', '2026-01-05', 'CRC', 'enviada'), " +
          "('doc-c3', 'cotizacion', 'Q-7', 'cli-contador', '2026-01-05', 'CRC', 'enviada')",
      },
    ]);
    const antes = await leer_fila("SELECT prefijo, siguiente FROM cuenzo_contadores WHERE clave = 'cotizacion'");
    // From 5 on, Q- would give Q-00007 again: the first number it would repeat is named.
    await expect(guardar_contador("cotizacion", " Q- ", 5)).rejects.toMatchObject({
      codigo: "numero_ya_emitido",
      valores: { numero: "Q-00007" },
    });
    await expect(guardar_contador("cotizacion", "Q-", 8)).rejects.toMatchObject({ valores: { numero: "Q-00009" } });
    expect(await leer_fila("SELECT prefijo, siguiente FROM cuenzo_contadores WHERE clave = 'cotizacion'")).toEqual(antes);
    // Past the last issued number, or with another prefix, it is kept; Q-7 is not a number the width gives.
    await guardar_contador("cotizacion", "Q-", 10);
    await guardar_contador("cotizacion", "QQ-", 10);
    expect(await leer_fila("SELECT prefijo, siguiente FROM cuenzo_contadores WHERE clave = 'cotizacion'")).toEqual({
      prefijo: "QQ-",
      siguiente: 10,
    });
  });
});
