// A random walk of the real operations against a real database, beside a model of the books kept here
// on its own: invoices and their receipts, credit notes (naming an invoice or not) and their credit
// applied, expenses and their payments, the voids of each (an invoice a standing note names among them)
// dated at random, a currency taken out of the settings and put back, and backups restored with writes
// sent while the restore runs (each lands in the restored books, or is refused there with its own
// code). Each step's outcome, a refusal's code and the day it names included, is the model's; after
// each step every document, receipt, expense and payment stands as the model has it, and the whole
// books audit passes. Each seed walks 2,000 steps (CUENZO_PASEO_PASOS sets fewer for a quick run); the
// test files paseo_libros_*.test.ts walk two seeds each, so that the eight run side by side. Only tests
// import this file.
import { join } from "node:path";
import { describe, expect, it } from "vitest";

import { crear_cuenta_banco } from "../accounts/cuentas_banco";
import { anular_gasto, anular_pago, pagar_gasto, registrar_gasto } from "../expenses/gastos";
import { olvidar_roles } from "../ledger/asientos";
import { escribir_lote, leer_fila, leer_filas } from "../ledger/datos";
import { libros_disponibles, lote_de, type LibrosPrueba } from "../ledger/prueba_libros";
import { guardar_cliente } from "../sales/clientes";
import { anular_cobro, aplicar_saldo_a_favor, registrar_cobro } from "../sales/cobros";
import {
  anular_factura,
  anular_nota_credito,
  emitir_factura,
  emitir_nota_credito,
  guardar_documento,
} from "../sales/documentos";
import { renglon } from "../sales/prueba_ventas";
import { guardar_ajuste, olvidar_ajustes } from "../shell/ajustes";
import { cuenzo_copia_guardar, cuenzo_copia_restaurar, cuenzo_sistema } from "../shell/comandos";
import { codigo_de_error, texto_codigo } from "../shell/errores";
import { auditar_libros } from "./auditoria_libros";
import { usar_libros_prueba } from "./libros_auditados";

const listo = await libros_disponibles();

const PASOS = Number(process.env["CUENZO_PASEO_PASOS"] ?? 2_000);
const MONEDAS = ["CRC", "USD", "EUR"] as const;
type Moneda = (typeof MONEDAS)[number];

/** A small seeded generator (mulberry32): the same seed walks the same steps. */
function generador(semilla: number) {
  let s = semilla >>> 0;
  const siguiente = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
  };
  const entero = (desde: number, hasta: number) => desde + Math.floor(siguiente() * (hasta - desde + 1));
  return {
    entero,
    uno: <T>(lista: readonly T[]): T | undefined => (lista.length === 0 ? undefined : lista[entero(0, lista.length - 1)]),
    /** A day of the first quarter of 2026. */
    dia: () => {
      const d = new Date(Date.UTC(2026, 0, 1 + entero(0, 89)));
      return d.toISOString().slice(0, 10);
    },
  };
}

// The model ------------------------------------------------------------------------------------------

interface Documento {
  id: string;
  tipo: "factura" | "nota_credito";
  cliente: string;
  moneda: Moneda;
  fecha: string;
  total: number;
  impuesto: number;
  aplicado: number;
  estado: "borrador" | "emitida" | "pagada" | "anulada";
  referencia: string | null;
  anulada_el: string | null;
}

interface Aplicacion {
  factura: string;
  origen: "cobro" | "nota_credito";
  origen_id: string;
  monto: number;
  fecha: string;
  anulada: boolean;
}

interface Cobro {
  id: string;
  factura: string;
  monto: number;
  fecha: string;
  anulado_el: string | null;
}

interface Gasto {
  id: string;
  moneda: Moneda;
  fecha: string;
  total: number;
  pagado: number;
  estado: "pendiente" | "pagado" | "anulado";
}

interface Pago {
  id: string;
  gasto: string;
  monto: number;
  fecha: string;
  anulado_el: string | null;
}

class Modelo {
  documentos = new Map<string, Documento>();
  aplicaciones: Aplicacion[] = [];
  cobros = new Map<string, Cobro>();
  gastos = new Map<string, Gasto>();
  pagos = new Map<string, Pago>();
  monedas: Moneda[] = [...MONEDAS];

  de_tipo(tipo: Documento["tipo"]): Documento[] {
    return [...this.documentos.values()].filter((d) => d.tipo === tipo);
  }

  /** The standing credit notes that name the invoice. */
  notas_en_pie(factura: string): Documento[] {
    return this.de_tipo("nota_credito").filter((n) => n.referencia === factura && (n.estado === "emitida" || n.estado === "pagada"));
  }

  /** The latest day among the given ones (null for none). */
  static ultimo(...dias: (string | null)[]): string | null {
    return dias.reduce<string | null>((a, d) => (d !== null && (a === null || d > a) ? d : a), null);
  }

  /** Every day an act on the invoice happened: its applications (voided or not), the voids of the
   * receipts and notes behind them, the notes that name it and their voids. */
  dias_de_actos_sobre(factura: string): (string | null)[] {
    const dias: (string | null)[] = [];
    for (const a of this.aplicaciones.filter((x) => x.factura === factura)) {
      dias.push(a.fecha);
      dias.push(a.origen === "cobro" ? this.cobros.get(a.origen_id)!.anulado_el : this.documentos.get(a.origen_id)!.anulada_el);
    }
    for (const n of this.de_tipo("nota_credito").filter((x) => x.referencia === factura && x.estado !== "borrador")) {
      dias.push(n.fecha, n.anulada_el);
    }
    return dias;
  }

  abonar(factura: Documento, monto: number): void {
    factura.aplicado += monto;
    if (factura.aplicado >= factura.total) factura.estado = "pagada";
  }

  devolver(factura: Documento, monto: number): void {
    factura.aplicado -= monto;
    if (factura.estado === "pagada") factura.estado = "emitida";
  }

  /** The model as it stands, on its own: what a backup made now holds. */
  copia(): Modelo {
    const c = new Modelo();
    c.tomar(this);
    return c;
  }

  /** Becomes a copy of `otro` (the books a restore brings back). */
  tomar(otro: Modelo): void {
    const copiar = <T extends object>(mapa: Map<string, T>) => new Map([...mapa].map(([k, v]) => [k, { ...v }]));
    this.documentos = copiar(otro.documentos);
    this.aplicaciones = otro.aplicaciones.map((a) => ({ ...a }));
    this.cobros = copiar(otro.cobros);
    this.gastos = copiar(otro.gastos);
    this.pagos = copiar(otro.pagos);
    this.monedas = [...otro.monedas];
  }
}

/** A refusal expected: its code, and the day a `fecha_anterior` names. */
type Rechazo = [codigo: string, fecha?: string];

class Divergencia extends Error {}

/** Runs the operation and holds its outcome against the model's: done, or refused with `esperado`. */
async function resultado<T>(operacion: () => Promise<T>, esperado: Rechazo | null, paso: string): Promise<T | null> {
  try {
    const r = await operacion();
    if (esperado) throw new Divergencia(`${paso}: hecho, y el modelo esperaba ${esperado.join(" ")}`);
    return r;
  } catch (e) {
    if (e instanceof Divergencia) throw e;
    const codigo = codigo_de_error(texto_codigo(e));
    const fecha = (e as { fecha?: unknown }).fecha;
    const visto: Rechazo = typeof fecha === "string" ? [codigo, fecha] : [codigo];
    if (!esperado || JSON.stringify(visto) !== JSON.stringify(esperado)) {
      throw new Divergencia(`${paso}: rechazado con ${visto.join(" ")} (${texto_codigo(e)}), y el modelo esperaba ` +
        `${esperado ? esperado.join(" ") : "que se hiciera"}`);
    }
    return null;
  }
}

/** A value as JSON with every object's keys in order (the host gives a row's columns by name). */
function canonico(valor: unknown): string {
  return JSON.stringify(valor, (_clave, v: unknown) =>
    v !== null && typeof v === "object" && !Array.isArray(v)
      ? Object.fromEntries(Object.entries(v as Record<string, unknown>).sort(([a], [b]) => (a < b ? -1 : 1)))
      : v,
  );
}

/** The model's books against the database's, row by row. */
async function comparar(m: Modelo, paso: string): Promise<void> {
  const documentos = await leer_filas<{ id: string; estado: string; aplicado_c: number; total_c: number }>(
    "SELECT id, estado, aplicado_c, total_c FROM cuenzo_documentos WHERE tipo IN ('factura', 'nota_credito') ORDER BY id",
  );
  const esperados = [...m.documentos.values()].sort((a, b) => (a.id < b.id ? -1 : 1))
    .map((d) => ({ id: d.id, estado: d.estado, aplicado_c: d.aplicado, total_c: d.total }));
  const cobros = await leer_filas<{ id: string; anulado: number }>("SELECT id, anulado IS NOT NULL AS anulado FROM cuenzo_cobros ORDER BY id");
  const aplicaciones = await leer_filas<{ n: number; monto: number | null }>(
    "SELECT count(*) AS n, sum(monto_c) AS monto FROM cuenzo_aplicaciones WHERE anulado IS NULL",
  );
  const gastos = await leer_filas<{ id: string; estado: string; pagado_c: number }>("SELECT id, estado, pagado_c FROM cuenzo_gastos ORDER BY id");
  const pagos = await leer_filas<{ id: string; anulado: number }>("SELECT id, anulado IS NOT NULL AS anulado FROM cuenzo_pagos ORDER BY id");
  const en_pie = m.aplicaciones.filter((a) => !a.anulada);
  const visto = { documentos, cobros, aplicaciones: aplicaciones[0], gastos, pagos };
  const modelo = {
    documentos: esperados,
    cobros: [...m.cobros.values()].sort((a, b) => (a.id < b.id ? -1 : 1)).map((c) => ({ id: c.id, anulado: c.anulado_el ? 1 : 0 })),
    aplicaciones: { n: en_pie.length, monto: en_pie.length ? en_pie.reduce((s, a) => s + a.monto, 0) : null },
    gastos: [...m.gastos.values()].sort((a, b) => (a.id < b.id ? -1 : 1)).map((g) => ({ id: g.id, estado: g.estado, pagado_c: g.pagado })),
    pagos: [...m.pagos.values()].sort((a, b) => (a.id < b.id ? -1 : 1)).map((p) => ({ id: p.id, anulado: p.anulado_el ? 1 : 0 })),
  };
  if (canonico(visto) !== canonico(modelo)) {
    throw new Divergencia(`${paso}: los libros se apartan del modelo\n${canonico(visto)}\n${canonico(modelo)}`);
  }
}

// Backups and restores --------------------------------------------------------------------------------

const CONTRASENA_COPIA = "contraseña del paseo";

/** Whether the host shows a restore under way (batches wait at its gate exactly while it shows). */
async function restaurando(): Promise<boolean> {
  const info = await cuenzo_sistema();
  return (info["trabajo"] as { operacion?: string } | undefined)?.operacion === "restaurar";
}

/**
 * Waits until the restore `restauracion` shows as under way, or has answered: true when it was seen
 * under way (what is sent from then on waits for the restored books).
 */
async function a_la_vista(restauracion: Promise<unknown>): Promise<boolean> {
  let respondida = false;
  void restauracion.then(() => (respondida = true), () => (respondida = true));
  while (!respondida) {
    if (await restaurando()) return true;
  }
  return false;
}

// The walk -------------------------------------------------------------------------------------------

interface Cuenta {
  hechos: number;
  rechazos: Record<string, number>;
  /** Restores during which writes were sent, and reads answered from the open books meanwhile. */
  restauraciones_con_escrituras: number;
  lecturas_durante: number;
}

async function pasear(semilla: number, pasos: number, libros: () => LibrosPrueba): Promise<Cuenta> {
  const g = generador(semilla);
  const m = new Modelo();
  /** What the last backup holds, and where it is. */
  let respaldo: Modelo | null = null;
  const ruta_copia = join(libros().puente.carpeta, `paseo-${semilla}.ardelcuenzo`);
  let restauraciones_con_escrituras = 0;
  let lecturas_durante = 0;
  olvidar_ajustes();
  await guardar_ajuste("monedas", [...MONEDAS]);
  const clientes = [await guardar_cliente({ nombre: `Ana ${semilla}` }), await guardar_cliente({ nombre: `Beto ${semilla}` })];
  const cliente_eur = await guardar_cliente({ nombre: `Éric ${semilla}`, moneda: "EUR" });
  const cuentas: Record<Moneda, string> = { CRC: "", USD: "", EUR: "" };
  for (const moneda of MONEDAS) {
    cuentas[moneda] = await crear_cuenta_banco({ nombre: `Banco ${moneda} ${semilla}`, tipo: "banco", moneda, saldo_inicial_c: 0,
      fecha_inicial: "2025-12-31" });
  }
  let hechos = 0;
  const rechazos: Record<string, number> = {};

  /** A line of the amount, taxed at 13 % or not. */
  const linea = (precio_c: number, gravada: boolean) =>
    renglon(null, precio_c, gravada ? { impuesto_id: "imp-13", tasa: 13 } : { impuesto_id: "imp-0", tasa: 0 });
  const leer_montos = async (id: string) =>
    (await leer_fila<{ total_c: number; impuesto_c: number }>("SELECT total_c, impuesto_c FROM cuenzo_documentos WHERE id = ?", [id]))!;
  const fuera = (moneda: Moneda): Rechazo | null => (m.monedas.includes(moneda) ? null : ["moneda_invalida"]);

  const operaciones: [peso: number, nombre: string, correr: (paso: string) => Promise<Rechazo | null | "nada">][] = [
    [14, "factura", async (paso) => {
      const moneda = g.uno(MONEDAS)!;
      const cliente = g.uno(clientes)!;
      const fecha = g.dia();
      const esperado = fuera(moneda);
      const id = await resultado(() => guardar_documento({ tipo: "factura", cliente_id: cliente, fecha, moneda,
        lineas: [linea(g.entero(1, 50_000) * 100, g.entero(0, 1) === 1)] }), esperado, paso);
      if (id === null) return esperado;
      const { total_c, impuesto_c } = await leer_montos(id);
      m.documentos.set(id, { id, tipo: "factura", cliente, moneda, fecha, total: total_c, impuesto: impuesto_c, aplicado: 0,
        estado: "borrador", referencia: null, anulada_el: null });
      if (g.entero(0, 4) > 0) {
        await resultado(() => emitir_factura(id), null, paso);
        m.documentos.get(id)!.estado = "emitida";
      }
      return null;
    }],
    [3, "emitir", async (paso) => {
      const d = g.uno(m.de_tipo("factura").filter((x) => x.estado === "borrador"));
      if (!d) return "nada";
      await resultado(() => emitir_factura(d.id), null, paso);
      d.estado = "emitida";
      return null;
    }],
    [3, "borrador editado", async (paso) => {
      // A draft is saved again in its own currency (taken out of the settings or not), or moved to
      // another, which must be in the list.
      const d = g.uno(m.de_tipo("factura").filter((x) => x.estado === "borrador"));
      if (!d) return "nada";
      const moneda = g.entero(0, 2) === 0 ? g.uno(MONEDAS)! : d.moneda;
      const esperado = moneda === d.moneda ? null : fuera(moneda);
      const hecho = await resultado(() => guardar_documento({ id: d.id, tipo: "factura", cliente_id: d.cliente, fecha: d.fecha, moneda,
        lineas: [linea(g.entero(1, 50_000) * 100, g.entero(0, 1) === 1)] }), esperado, paso);
      if (hecho === null) return esperado;
      const { total_c, impuesto_c } = await leer_montos(d.id);
      Object.assign(d, { moneda, total: total_c, impuesto: impuesto_c });
      return null;
    }],
    [12, "cobro", async (paso) => {
      const f = g.uno(m.de_tipo("factura"));
      if (!f) return "nada";
      const fecha = g.dia();
      const abierto = f.total - f.aplicado;
      const monto = g.entero(0, 3) === 0 ? abierto + g.entero(1, 1000) : g.entero(1, Math.max(1, abierto));
      const esperado: Rechazo | null =
        f.estado !== "emitida" ? ["factura_no_cobrable"] :
        fecha < f.fecha ? ["fecha_anterior", f.fecha] :
        monto > abierto ? ["monto_mayor_que_saldo"] : null;
      const id = await resultado(() => registrar_cobro({ documento_id: f.id, fecha, monto_c: monto, cuenta_banco_id: cuentas[f.moneda],
        metodo: "Transferencia", confirmado: true }), esperado, paso);
      if (id === null) return esperado;
      m.cobros.set(id, { id, factura: f.id, monto, fecha, anulado_el: null });
      m.aplicaciones.push({ factura: f.id, origen: "cobro", origen_id: id, monto, fecha, anulada: false });
      m.abonar(f, monto);
      return null;
    }],
    [8, "cobro anulado", async (paso) => {
      const c = g.uno([...m.cobros.values()]);
      if (!c) return "nada";
      const fecha = g.dia();
      const esperado: Rechazo | null = c.anulado_el === null && fecha < c.fecha ? ["fecha_anterior", c.fecha] : null;
      await resultado(() => anular_cobro(c.id, fecha), esperado, paso);
      if (esperado || c.anulado_el !== null) return esperado;
      c.anulado_el = fecha;
      const a = m.aplicaciones.find((x) => x.origen === "cobro" && x.origen_id === c.id)!;
      a.anulada = true;
      m.devolver(m.documentos.get(c.factura)!, c.monto);
      return null;
    }],
    [10, "nota", async (paso) => {
      // A note naming an invoice (of any state), or none, for part of it, all of it or more.
      const f = g.entero(0, 4) === 0 ? null : g.uno(m.de_tipo("factura"));
      const moneda = f?.moneda ?? g.uno(MONEDAS)!;
      const cliente = f?.cliente ?? g.uno(clientes)!;
      const fecha = g.dia();
      const gravada = f ? f.impuesto > 0 : g.entero(0, 1) === 1;
      const base = f ? Math.max(1, Math.round((f.total - f.impuesto) / 100)) : 500;
      const precio = g.entero(1, g.entero(0, 3) === 0 ? base * 2 : base) * 100;
      // Only an issued invoice is named: a draft's or a voided one's note is not even saved.
      const esperado_borrador: Rechazo | null =
        fuera(moneda) ?? (f && (f.estado === "borrador" || f.estado === "anulada") ? ["factura_no_valida"] : null);
      const id = await resultado(() => guardar_documento({ tipo: "nota_credito", cliente_id: cliente, fecha, moneda, referencia_id: f?.id ?? null,
        motivo: "Devolución", lineas: [linea(precio, gravada)] }), esperado_borrador, paso);
      if (id === null) return esperado_borrador;
      const { total_c, impuesto_c } = await leer_montos(id);
      const n: Documento = { id, tipo: "nota_credito", cliente, moneda, fecha, total: total_c, impuesto: impuesto_c, aplicado: 0,
        estado: "borrador", referencia: f?.id ?? null, anulada_el: null };
      m.documentos.set(id, n);
      let esperado: Rechazo | null = null;
      if (f) {
        const en_pie = m.notas_en_pie(f.id);
        const tope_total = Math.max(f.total - en_pie.reduce((s, x) => s + x.total, 0), 0);
        const tope_impuesto = Math.max(f.impuesto - en_pie.reduce((s, x) => s + x.impuesto, 0), 0);
        esperado =
          fecha < f.fecha ? ["fecha_anterior", f.fecha] :
          n.total > tope_total || n.impuesto > tope_impuesto ? ["nota_excede_factura"] : null;
      }
      await resultado(() => emitir_nota_credito(id), esperado, paso);
      if (esperado) return esperado;
      n.estado = "emitida";
      if (f) {
        const aplicado = f.estado === "pagada" ? 0 : Math.min(n.total, Math.max(f.total - f.aplicado, 0));
        if (aplicado > 0) {
          n.aplicado = aplicado;
          m.aplicaciones.push({ factura: f.id, origen: "nota_credito", origen_id: id, monto: aplicado, fecha, anulada: false });
          m.abonar(f, aplicado);
        }
      }
      return null;
    }],
    [5, "nota anulada", async (paso) => {
      const n = g.uno(m.de_tipo("nota_credito"));
      if (!n) return "nada";
      const fecha = g.dia();
      const propias = m.aplicaciones.filter((a) => a.origen === "nota_credito" && a.origen_id === n.id);
      const ultimo = Modelo.ultimo(n.fecha, ...propias.map((a) => a.fecha))!;
      const esperado: Rechazo | null = n.estado === "emitida" && fecha < ultimo ? ["fecha_anterior", ultimo] : null;
      await resultado(() => anular_nota_credito(n.id, "Devolución anulada", fecha), esperado, paso);
      if (esperado) return esperado;
      if (n.estado === "borrador") {
        m.documentos.delete(n.id);
      } else if (n.estado === "emitida") {
        for (const a of propias.filter((x) => !x.anulada)) {
          a.anulada = true;
          m.devolver(m.documentos.get(a.factura)!, a.monto);
        }
        Object.assign(n, { estado: "anulada", aplicado: 0, anulada_el: fecha });
      }
      return null;
    }],
    [7, "factura anulada", async (paso) => {
      const f = g.uno(m.de_tipo("factura"));
      if (!f) return "nada";
      const fecha = g.dia();
      const ultimo = Modelo.ultimo(f.fecha, ...m.dias_de_actos_sobre(f.id))!;
      const esperado: Rechazo | null =
        f.estado === "borrador" ? null :
        f.estado === "anulada" ? ["no_se_puede_anular"] :
        m.notas_en_pie(f.id).length > 0 ? ["factura_con_nota"] :
        f.estado === "pagada" ? ["no_se_puede_anular"] :
        f.aplicado > 0 ? ["tiene_cobros"] :
        fecha < ultimo ? ["fecha_anterior", ultimo] : null;
      await resultado(() => anular_factura(f.id, "Se facturó por error", fecha), esperado, paso);
      if (esperado) return esperado;
      if (f.estado === "borrador") m.documentos.delete(f.id);
      else Object.assign(f, { estado: "anulada", anulada_el: fecha });
      return null;
    }],
    [5, "saldo a favor", async (paso) => {
      const n = g.uno(m.de_tipo("nota_credito").filter((x) => x.estado !== "borrador"));
      const f = g.uno(m.de_tipo("factura"));
      if (!n || !f) return "nada";
      const fecha = g.dia();
      const monto = Math.min(n.total - n.aplicado, f.total - f.aplicado);
      const ultimo = Modelo.ultimo(n.fecha, f.fecha)!;
      const esperado: Rechazo | null =
        n.estado !== "emitida" ? ["no_existe"] :
        f.estado !== "emitida" ? ["factura_no_cobrable"] :
        n.cliente !== f.cliente ? ["cliente_distinto"] :
        n.moneda !== f.moneda ? ["moneda_distinta"] :
        fecha < ultimo ? ["fecha_anterior", ultimo] :
        !(monto > 0) ? ["sin_saldo"] : null;
      await resultado(() => aplicar_saldo_a_favor(n.id, f.id, fecha), esperado, paso);
      if (esperado) return esperado;
      m.aplicaciones.push({ factura: f.id, origen: "nota_credito", origen_id: n.id, monto, fecha, anulada: false });
      n.aplicado += monto;
      m.abonar(f, monto);
      return null;
    }],
    [8, "gasto", async (paso) => {
      const moneda = g.uno(MONEDAS)!;
      const fecha = g.dia();
      const esperado = fuera(moneda);
      const id = await resultado(() => registrar_gasto({ descripcion: "Compra", categoria_id: "cat-otros-gastos", fecha, moneda,
        subtotal_c: g.entero(1, 30_000) * 100, tasa: g.uno([0, 13])! }), esperado, paso);
      if (id === null) return esperado;
      const { total_c } = (await leer_fila<{ total_c: number }>("SELECT total_c FROM cuenzo_gastos WHERE id = ?", [id]))!;
      m.gastos.set(id, { id, moneda, fecha, total: total_c, pagado: 0, estado: "pendiente" });
      return null;
    }],
    [7, "pago", async (paso) => {
      const gasto = g.uno([...m.gastos.values()]);
      if (!gasto) return "nada";
      const fecha = g.dia();
      const abierto = gasto.total - gasto.pagado;
      const monto = g.entero(0, 3) === 0 ? abierto + g.entero(1, 1000) : g.entero(1, Math.max(1, abierto));
      const esperado: Rechazo | null =
        gasto.estado !== "pendiente" ? ["gasto_no_pagable"] :
        fecha < gasto.fecha ? ["fecha_anterior", gasto.fecha] :
        monto > abierto ? ["monto_mayor_que_saldo"] : null;
      const id = await resultado(() => pagar_gasto(gasto.id, { fecha, monto_c: monto, cuenta_banco_id: cuentas[gasto.moneda],
        metodo: "Transferencia" }), esperado, paso);
      if (id === null) return esperado;
      m.pagos.set(id, { id, gasto: gasto.id, monto, fecha, anulado_el: null });
      gasto.pagado += monto;
      if (gasto.pagado >= gasto.total) gasto.estado = "pagado";
      return null;
    }],
    [5, "pago anulado", async (paso) => {
      const p = g.uno([...m.pagos.values()]);
      if (!p) return "nada";
      const fecha = g.dia();
      const esperado: Rechazo | null = p.anulado_el === null && fecha < p.fecha ? ["fecha_anterior", p.fecha] : null;
      await resultado(() => anular_pago(p.id, fecha), esperado, paso);
      if (esperado || p.anulado_el !== null) return esperado;
      p.anulado_el = fecha;
      const gasto = m.gastos.get(p.gasto)!;
      gasto.pagado -= p.monto;
      if (gasto.estado === "pagado") gasto.estado = "pendiente";
      return null;
    }],
    [5, "gasto anulado", async (paso) => {
      const gasto = g.uno([...m.gastos.values()]);
      if (!gasto) return "nada";
      const fecha = g.dia();
      const propios = [...m.pagos.values()].filter((p) => p.gasto === gasto.id);
      const ultimo = Modelo.ultimo(gasto.fecha, ...propios.flatMap((p) => [p.fecha, p.anulado_el]))!;
      const esperado: Rechazo | null =
        gasto.estado === "anulado" ? null :
        gasto.pagado > 0 ? ["tiene_pagos"] :
        fecha < ultimo ? ["fecha_anterior", ultimo] : null;
      await resultado(() => anular_gasto(gasto.id, "Registrado por error", fecha), esperado, paso);
      if (esperado) return esperado;
      gasto.estado = "anulado";
      return null;
    }],
    [2, "moneda quitada o puesta", async (paso) => {
      // EUR taken out of the settings, or put back.
      m.monedas = m.monedas.includes("EUR") ? ["CRC", "USD"] : [...MONEDAS];
      await resultado(() => guardar_ajuste("monedas", [...m.monedas]), null, paso);
      return null;
    }],
    [1, "copia guardada", async (paso) => {
      await libros().puente.puente.dialogo(ruta_copia);
      const guardada = await resultado(() => cuenzo_copia_guardar(CONTRASENA_COPIA, "paseo"), null, paso);
      if (guardada !== true) throw new Divergencia(`${paso}: la copia no se guardó (${String(guardada)})`);
      respaldo = m.copia();
      return null;
    }],
    [1, "restauración", async (paso) => {
      // The last backup is restored. Sent while it runs: the issue of a draft written after the backup
      // (its batch built on the open books beforehand), refused on the restored books with its guard's
      // code; a new expense, and a payment of an expense pending alike in both books, both done and in
      // the restored books afterwards. A read meanwhile of the draft answers from the open books.
      const copia: Modelo | null = respaldo;
      if (!copia) return "nada";
      const fecha = g.dia();
      const borrador = await resultado(() => guardar_documento({ tipo: "factura", cliente_id: clientes[0]!, fecha, moneda: "CRC",
        lineas: [linea(g.entero(1, 50_000) * 100, true)] }), null, paso);
      if (borrador === null) throw new Divergencia(`${paso}: el borrador no se guardó`);
      const emision = await lote_de(() => emitir_factura(borrador));
      const igual = (a: Gasto, b: Gasto | undefined) => b !== undefined && a.estado === b.estado && a.pagado === b.pagado;
      const compartido = g.uno([...copia.gastos.values()].filter((x) => x.estado === "pendiente" && igual(x, m.gastos.get(x.id))));
      const subtotal = g.entero(1, 30_000) * 100;
      const tasa = g.uno([0, 13])!;
      const pago = compartido ? { fecha: Modelo.ultimo(compartido.fecha, fecha)!, monto: g.entero(1, compartido.total - compartido.pagado) } : null;

      await libros().puente.puente.dialogo(ruta_copia);
      const restauracion = cuenzo_copia_restaurar(CONTRASENA_COPIA);
      const durante = await a_la_vista(restauracion);
      if (durante) {
        const leida = await leer_fila<{ id: string }>("SELECT id FROM cuenzo_documentos WHERE id = ?", [borrador]);
        // Answered while the restore still shows: from the open books, which hold the draft.
        if (await restaurando()) {
          if (leida?.id !== borrador) throw new Divergencia(`${paso}: una lectura durante la restauración no vio los libros abiertos`);
          lecturas_durante++;
        }
      }
      const [restaurada, , gasto_id, pago_id] = await Promise.all([
        resultado(() => restauracion, null, paso),
        resultado(() => escribir_lote(emision), ["dato_cambiado"], paso),
        resultado(() => registrar_gasto({ descripcion: "Compra durante la restauración", categoria_id: "cat-otros-gastos", fecha,
          moneda: "CRC", subtotal_c: subtotal, tasa }), null, paso),
        compartido && pago
          ? resultado(() => pagar_gasto(compartido.id, { fecha: pago.fecha, monto_c: pago.monto, cuenta_banco_id: cuentas[compartido.moneda],
            metodo: "Transferencia" }), null, paso)
          : Promise.resolve(null),
      ]);
      if (restaurada !== true) throw new Divergencia(`${paso}: la restauración respondió ${String(restaurada)}`);
      if (durante) restauraciones_con_escrituras++;
      // The page reloads after a restore: nothing read before it is kept.
      olvidar_ajustes();
      olvidar_roles();
      m.tomar(copia);
      const { total_c } = (await leer_fila<{ total_c: number }>("SELECT total_c FROM cuenzo_gastos WHERE id = ?", [gasto_id!]))!;
      m.gastos.set(gasto_id!, { id: gasto_id!, moneda: "CRC", fecha, total: total_c, pagado: 0, estado: "pendiente" });
      if (compartido && pago && pago_id) {
        m.pagos.set(pago_id, { id: pago_id, gasto: compartido.id, monto: pago.monto, fecha: pago.fecha, anulado_el: null });
        const gasto = m.gastos.get(compartido.id)!;
        gasto.pagado += pago.monto;
        if (gasto.pagado >= gasto.total) gasto.estado = "pagado";
      }
      return null;
    }],
    [2, "cliente en euros", async (paso) => {
      // The customer kept in EUR is saved again in it, whether EUR is in the settings or not; a new one
      // in EUR only while it is.
      await resultado(() => guardar_cliente({ id: cliente_eur, nombre: `Éric ${semilla} ${paso}`, moneda: "EUR" }), null, paso);
      const esperado = fuera("EUR");
      await resultado(() => guardar_cliente({ nombre: `Nuevo ${paso}`, moneda: "EUR" }), esperado, paso);
      return esperado;
    }],
  ];
  const total_pesos = operaciones.reduce((s, [peso]) => s + peso, 0);

  for (let i = 1; i <= pasos; i++) {
    let r = g.entero(1, total_pesos);
    const [, nombre, correr] = operaciones.find(([peso]) => (r -= peso) <= 0)!;
    const paso = `semilla ${semilla}, paso ${i} (${nombre})`;
    const salida = await correr(paso);
    if (salida === "nada") continue;
    if (salida === null) hechos++;
    else rechazos[salida[0]] = (rechazos[salida[0]] ?? 0) + 1;
    await comparar(m, paso);
    const fallas = await auditar_libros();
    if (fallas.length > 0) throw new Divergencia(`${paso}: la auditoría falla\n${fallas.join("\n")}`);
  }
  await guardar_ajuste("monedas", [...MONEDAS]);
  return { hechos, rechazos, restauraciones_con_escrituras, lecturas_durante };
}

/** Inside a test file: the walk of each seed, on books of its own, as one test. */
export function describir_paseo(semillas: readonly number[]): void {
  for (const semilla of semillas) {
    describe.skipIf(!listo)(`a random walk of the books against their model, seed ${semilla}`, () => {
      const libros = usar_libros_prueba();

      it(`walks ${PASOS} steps with no divergence and no audit failure`, async () => {
        const cuenta = await pasear(semilla, PASOS, libros);
        const { hechos, rechazos } = cuenta;
        console.info(`semilla ${semilla}: ${hechos} hechos, rechazos ${JSON.stringify(rechazos)}, ` +
          `${cuenta.restauraciones_con_escrituras} restauraciones con escrituras, ${cuenta.lecturas_durante} lecturas durante ellas`);
        // The walk reaches what it is for: voids refused for their date and for a standing note, notes
        // past their ceiling, a currency taken out, and writes sent while a restore ran.
        if (PASOS >= 1_000) {
          expect(Object.keys(rechazos)).toEqual(expect.arrayContaining(["fecha_anterior", "factura_con_nota", "moneda_invalida",
            "nota_excede_factura", "tiene_cobros", "tiene_pagos"]));
          expect(cuenta.restauraciones_con_escrituras).toBeGreaterThan(0);
        }
      }, 3_600_000);
    });
  }
}
