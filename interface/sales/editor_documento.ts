// The document editor's own rules, apart from its drawing: a line being typed holds texts; these turn
// them into the numbers of the line arithmetic, decide which lines are complete, which actions a listed
// document offers, and the due date that a chosen customer gives.
import { sumar_dias } from "../ledger/fechas";
import { a_centavos, es_fecha, numero_de_texto } from "../ledger/valores";
import type { EstadoDocumento, FilaDocumento, FilaLineaDocumento, TipoDocumento } from "./documento_fila";
import { calcular_linea, sumar_lineas, type LineaCalculada, type LineaDocumento, type TotalesDocumento } from "./lineas";
import { tasa_inicial, type FilaTasa } from "./tasas";

export interface RenglonEditor {
  clave: number;
  producto_id: string | null;
  descripcion: string;
  cantidad: string;
  precio: string;
  descuento: string;
  /** The chosen rate; null until one is chosen: the starting rate of the active ones (`tasa_inicial`). */
  impuesto_id: string | null;
  /** The rate a stored line carries, kept while its rate is not changed (even if deactivated since). */
  guardado?: { impuesto_id: string; tasa: number };
}

let ultima_clave = 0;

export function renglon_nuevo(): RenglonEditor {
  return { clave: ++ultima_clave, producto_id: null, descripcion: "", cantidad: "1", precio: "", descuento: "0", impuesto_id: null };
}

/** A stored line as the editor shows it, its price written by `texto_precio` (the field's own form). */
export function renglon_de_linea(l: FilaLineaDocumento, texto_precio: (centavos: number) => string): RenglonEditor {
  return {
    clave: ++ultima_clave,
    producto_id: l.producto_id,
    descripcion: l.descripcion,
    cantidad: String(l.cantidad),
    precio: texto_precio(l.precio_c),
    descuento: String(l.descuento_pct),
    impuesto_id: l.impuesto_id ?? "",
    guardado: { impuesto_id: l.impuesto_id ?? "", tasa: l.tasa },
  };
}

/** The rate id a line shows and keeps: the chosen one, or the starting rate until one is chosen. */
export function impuesto_de_renglon(r: RenglonEditor, activas: readonly FilaTasa[]): string {
  return r.impuesto_id ?? tasa_inicial(activas);
}

/** The rate of a line: its stored one while unchanged, else that of its rate among the active rates
 * only (0 when not found: a deactivated rate is never charged on a new line). */
export function tasa_de_renglon(r: RenglonEditor, activas: readonly FilaTasa[]): number {
  if (r.guardado && r.guardado.impuesto_id === r.impuesto_id) return r.guardado.tasa;
  const id = impuesto_de_renglon(r, activas);
  return activas.find((x) => x.activo && x.id === id)?.tasa ?? 0;
}

/** The line to compute (texts that do not read count as 0 in the live totals; such a line is not
 * complete, so it is never saved). */
export function linea_de_renglon(r: RenglonEditor, tasas: readonly FilaTasa[], moneda?: string): LineaDocumento {
  return {
    producto_id: r.producto_id,
    descripcion: r.descripcion,
    cantidad: numero_de_texto(r.cantidad) ?? 0,
    precio_c: a_centavos(r.precio, moneda) ?? 0,
    descuento_pct: numero_de_texto(r.descuento) ?? 0,
    impuesto_id: impuesto_de_renglon(r, tasas) || null,
    tasa: tasa_de_renglon(r, tasas),
  };
}

/** A line is complete with a description, a quantity above 0, a price that reads as an amount (of
 * `moneda` when given) and a discount that is blank or reads as a number. */
export function renglon_completo(r: RenglonEditor, moneda?: string): boolean {
  const cantidad = numero_de_texto(r.cantidad);
  const precio = a_centavos(r.precio, moneda);
  const descuento_legible = r.descuento.trim() === "" || numero_de_texto(r.descuento) !== null;
  return r.descripcion.trim() !== "" && cantidad !== null && cantidad > 0 && precio !== null && precio >= 0 && descuento_legible;
}

export interface ResumenEditor {
  lineas: LineaCalculada[];
  totales: TotalesDocumento;
  completos: boolean;
}

/** The lines computed with the active rates `tasas`, their totals and whether all are complete. */
export function resumir_renglones(renglones: readonly RenglonEditor[], tasas: readonly FilaTasa[], moneda?: string): ResumenEditor {
  const lineas = renglones.map((r) => calcular_linea(linea_de_renglon(r, tasas, moneda)));
  return {
    lineas,
    totales: sumar_lineas(lineas),
    completos: renglones.length > 0 && renglones.every((r) => renglon_completo(r, moneda)),
  };
}

/** An invoice's due date once a customer is chosen: its date plus the customer's days, or the setting's. */
export function vence_con_cliente(fecha: string, dias_credito: number, plazo_pago: number): string {
  return sumar_dias(fecha, dias_credito > 0 ? dias_credito : plazo_pago);
}

/**
 * The due date of a document until one is typed, following its date: an invoice's date plus the
 * customer's days (the setting's when they are 0 or there is no customer), a quote's date plus the
 * setting's days; none for a credit note, or while the date is not a day.
 */
export function vence_sugerido(tipo: TipoDocumento, fecha: string, dias_cliente: number | null | undefined, plazo_pago: number): string {
  if (tipo === "nota_credito" || !es_fecha(fecha)) return "";
  return tipo === "factura" ? vence_con_cliente(fecha, dias_cliente ?? 0, plazo_pago) : sumar_dias(fecha, plazo_pago);
}

export interface AccionesDocumento {
  ver: boolean;
  editar: boolean;
  emitir: boolean;
  cobrar: boolean;
  notaCredito: boolean;
  aplicarSaldo: boolean;
  marcarEnviada: boolean;
  aceptarRechazar: boolean;
  convertir: boolean;
  eliminar: boolean;
  anular: boolean;
}

/** The actions a listed document offers, by its stored state (not the shown one). */
export function acciones_documento(d: Pick<FilaDocumento, "tipo" | "estado" | "total_c" | "aplicado_c">): AccionesDocumento {
  const e: EstadoDocumento = d.estado;
  const borrador = e === "borrador";
  const eliminar = borrador || e === "rechazada";
  return {
    ver: true,
    editar: borrador,
    emitir: borrador && d.tipo !== "cotizacion",
    cobrar: d.tipo === "factura" && e === "emitida" && d.total_c > d.aplicado_c,
    notaCredito: d.tipo === "factura" && (e === "emitida" || e === "pagada"),
    aplicarSaldo: d.tipo === "nota_credito" && e === "emitida" && d.total_c > d.aplicado_c,
    marcarEnviada: d.tipo === "cotizacion" && borrador,
    aceptarRechazar: d.tipo === "cotizacion" && (borrador || e === "enviada"),
    convertir: d.tipo === "cotizacion" && e === "aceptada",
    eliminar,
    anular: d.tipo !== "cotizacion" && e === "emitida" && !eliminar,
  };
}

/** Whether a double click opens the editor (a draft, or a quote not yet invoiced). */
export function abre_editor(d: Pick<FilaDocumento, "tipo" | "estado">): boolean {
  return d.estado === "borrador" || (d.tipo === "cotizacion" && d.estado !== "facturada");
}

/** The options of the state filter of each list, in order. */
export const FILTROS_ESTADO: Record<TipoDocumento, readonly string[]> = {
  factura: ["todas", "borrador", "emitida", "parcial", "vencida", "pagada", "anulada"],
  cotizacion: ["todas", "borrador", "enviada", "aceptada", "rechazada", "vencida", "facturada"],
  nota_credito: ["todas", "borrador", "emitida", "anulada"],
};

/** Badge colours of the shown states; a state without one is grey. */
export const COLORES_ESTADO: Record<string, "gris" | "azul" | "verde" | "ambar" | "rojo"> = {
  borrador: "gris",
  emitida: "azul",
  pagada: "verde",
  parcial: "ambar",
  vencida: "rojo",
  anulada: "gris",
  enviada: "azul",
  aceptada: "verde",
  rechazada: "rojo",
  facturada: "verde",
};

