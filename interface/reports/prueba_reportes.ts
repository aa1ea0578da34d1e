// For tests in Node: posted entries written by account code through the journal engine itself, so the
// books the reports read are the books the program keeps. Only tests import this file.
import { armar_asiento, armar_reversion, type Origen } from "../ledger/asientos";
import { escribir_lote } from "../ledger/datos";

/** One line as [account code, debit, credit]. */
export type LineaPorCodigo = [codigo: string, debe_c: number, haber_c: number];

export interface OpcionesAsiento {
  moneda?: string;
  /** False leaves the entry as a draft. */
  mayorizar?: boolean;
  descripcion?: string;
  detalles?: (string | null)[];
}

/** Posts an entry on the seeded accounts (their ids are "cc-" and the code) and gives its id. */
export async function asentar(
  fecha: string,
  origen: Origen,
  lineas: LineaPorCodigo[],
  opciones: OpcionesAsiento = {},
): Promise<string> {
  const lote = armar_asiento({
    fecha,
    descripcion: opciones.descripcion ?? `Prueba ${origen}`,
    origen,
    moneda: opciones.moneda ?? "CRC",
    mayorizar: opciones.mayorizar,
    lineas: lineas.map(([codigo, debe_c, haber_c], i) => ({
      cuenta_id: `cc-${codigo}`,
      debe_c,
      haber_c,
      detalle: opciones.detalles?.[i] ?? null,
    })),
  });
  await escribir_lote(lote.sentencias);
  return lote.id;
}

/** Reverses a posted entry on `fecha` with the origin of the void or reversal; gives the mirror's id. */
export async function revertir(asiento_id: string, fecha: string, origen: Origen): Promise<string> {
  const lote = armar_reversion(asiento_id, fecha, "Reversión de prueba", origen);
  await escribir_lote(lote.sentencias);
  return lote.id;
}

let serie = 0;
function id_prueba(prefijo: string): string {
  serie += 1;
  return `${prefijo}-${serie}`;
}

/** A customer row; gives its id. */
export async function insertar_cliente(nombre: string, archivado = false): Promise<string> {
  const id = id_prueba("cli");
  await escribir_lote([
    { sql: "INSERT INTO cuenzo_clientes (id, nombre, archivado) VALUES (?, ?, ?)", params: [id, nombre, archivado ? 1 : 0] },
  ]);
  return id;
}

/** A project row; gives its id. */
export async function insertar_proyecto(nombre: string): Promise<string> {
  const id = id_prueba("pry");
  await escribir_lote([{ sql: "INSERT INTO cuenzo_proyectos (id, nombre) VALUES (?, ?)", params: [id, nombre] }]);
  return id;
}

export interface DocumentoPrueba {
  tipo?: "factura" | "nota_credito" | "cotizacion";
  estado?: string;
  cliente_id: string;
  proyecto_id?: string | null;
  fecha: string;
  moneda?: string;
  subtotal_c: number;
  impuesto_c?: number;
}

/**
 * A sales document row as the sales operations leave it (amounts already computed), with one line that
 * carries them (at 13 % when it has tax, else at 0 %); gives its id. The line goes in while the row is
 * a draft, as the store allows, and the row then takes its state.
 */
export async function insertar_documento(d: DocumentoPrueba): Promise<string> {
  const id = id_prueba("doc");
  const impuesto = d.impuesto_c ?? 0;
  const estado = d.estado ?? "emitida";
  await escribir_lote([
    {
      sql:
        "INSERT INTO cuenzo_documentos (id, tipo, numero, cliente_id, proyecto_id, fecha, moneda, estado, " +
        "subtotal_c, impuesto_c, total_c) VALUES (?, ?, ?, ?, ?, ?, ?, 'borrador', ?, ?, ?)",
      params: [id, d.tipo ?? "factura", id, d.cliente_id, d.proyecto_id ?? null, d.fecha, d.moneda ?? "CRC",
        d.subtotal_c, impuesto, d.subtotal_c + impuesto],
    },
    {
      sql:
        "INSERT INTO cuenzo_documento_lineas (id, documento_id, descripcion, cantidad, precio_c, tasa, subtotal_c, impuesto_c, total_c) " +
        "VALUES (?, ?, 'Renglón de prueba', 1, ?, ?, ?, ?, ?)",
      params: [`${id}-l`, id, d.subtotal_c, impuesto > 0 ? 13 : 0, d.subtotal_c, impuesto, d.subtotal_c + impuesto],
    },
    { sql: "UPDATE cuenzo_documentos SET estado = ? WHERE id = ?", params: [estado, id] },
  ]);
  return id;
}

export interface GastoPrueba {
  fecha: string;
  moneda?: string;
  subtotal_c: number;
  impuesto_c?: number;
  estado?: "pendiente" | "pagado" | "anulado";
  iva_acreditable?: boolean;
  deducible?: boolean;
  cliente_id?: string | null;
  proyecto_id?: string | null;
  descripcion?: string;
}

/** An expense row as the expense operations leave it; gives its id. */
export async function insertar_gasto(g: GastoPrueba): Promise<string> {
  const id = id_prueba("gas");
  const impuesto = g.impuesto_c ?? 0;
  await escribir_lote([
    {
      sql:
        "INSERT INTO cuenzo_gastos (id, categoria_id, cliente_id, proyecto_id, fecha, descripcion, moneda, " +
        "subtotal_c, impuesto_c, total_c, estado, iva_acreditable, deducible) " +
        "VALUES (?, 'cat-otros-gastos', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      params: [id, g.cliente_id ?? null, g.proyecto_id ?? null, g.fecha, g.descripcion ?? "Gasto de prueba",
        g.moneda ?? "CRC", g.subtotal_c, impuesto, g.subtotal_c + impuesto, g.estado ?? "pendiente",
        g.iva_acreditable === false ? 0 : 1, g.deducible === false ? 0 : 1],
    },
  ]);
  return id;
}

export interface MesSembrado {
  mes: string;
  factura: string;
  anulada: string;
  gasto: string;
}

/**
 * A month of a small business made through the program's own operations: the worked invoice (two units
 * at 100,000.00 with 10 % off and 13 % IVA), a second invoice that is then voided (its entry reversed),
 * and the worked creditable expense (20,000.00 plus 13 %). The reports of that month, computed by hand:
 * income 180,000.00, expenses 20,000.00, IVA 23,400.00 − 2,600.00 = 20,800.00 to pay.
 */
export async function sembrar_mes(
  mes: string,
  dias = { factura: "05", anulada: "08", anulacion: "09", gasto: "12" },
): Promise<MesSembrado> {
  const { guardar_cliente } = await import("../sales/clientes");
  const { anular_factura, emitir_factura, guardar_documento } = await import("../sales/documentos");
  const { registrar_gasto } = await import("../expenses/gastos");
  const cliente = await guardar_cliente({ nombre: "Ana Mora" });
  const factura = async (dia: string, precio_c: number) => {
    const id = await guardar_documento({
      tipo: "factura",
      cliente_id: cliente,
      fecha: `${mes}-${dia}`,
      moneda: "CRC",
      lineas: [{ descripcion: "Asesoría", cantidad: 2, precio_c, descuento_pct: 10, impuesto_id: "imp-13", tasa: 13 }],
    });
    await emitir_factura(id);
    return id;
  };
  const primera = await factura(dias.factura, 10_000_000);
  const anulada = await factura(dias.anulada, 5_000_000);
  await anular_factura(anulada, "Se facturó dos veces", `${mes}-${dias.anulacion}`);
  const gasto = await registrar_gasto({
    descripcion: "Alquiler de equipo",
    categoria_id: "cat-alquiler",
    fecha: `${mes}-${dias.gasto}`,
    moneda: "CRC",
    subtotal_c: 2_000_000,
    tasa: 13,
  });
  return { mes, factura: primera, anulada, gasto };
}
