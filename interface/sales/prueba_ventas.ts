// For sales tests against a real database: a customer, a goods item and a service item, and readers of
// what a document posted. Only tests import this file.
import { escribir_lote, leer_fila, leer_filas } from "../ledger/datos";
import { guardar_cliente } from "./clientes";
import type { LineaDocumento } from "./lineas";
import { guardar_producto } from "./productos";

export interface FixturaVentas {
  cliente: string;
  bien: string;
  servicio: string;
}

export async function fixtura_ventas(nombre = "Ana Mora", dias_credito = 0): Promise<FixturaVentas> {
  const cliente = await guardar_cliente({ nombre, dias_credito });
  const bien = await guardar_producto({ tipo: "producto", nombre: "Silla", precio_c: 10000, moneda: "CRC", impuesto_id: "imp-13" });
  const servicio = await guardar_producto({ tipo: "servicio", nombre: "Armado", precio_c: 5000, moneda: "CRC", impuesto_id: "imp-13" });
  return { cliente, bien, servicio };
}

export const renglon = (
  producto_id: string | null,
  precio_c: number,
  extra: Partial<LineaDocumento> = {},
): LineaDocumento => ({
  producto_id,
  descripcion: "Renglón",
  cantidad: 1,
  precio_c,
  descuento_pct: 0,
  impuesto_id: "imp-13",
  tasa: 13,
  ...extra,
});

/** The lines of an entry as account code, debit and credit, in order. */
export function lineas_de_asiento(asiento_id: string | null): Promise<{ codigo: string; debe_c: number; haber_c: number; detalle: string | null }[]> {
  return leer_filas(
    "SELECT c.codigo, l.debe_c, l.haber_c, l.detalle FROM cuenzo_asiento_lineas l " +
      "JOIN cuenzo_cuentas_contables c ON c.id = l.cuenta_id WHERE l.asiento_id = ? ORDER BY l.orden",
    [asiento_id],
  );
}

export function fila_documento(id: string) {
  return leer_fila<{
    numero: string | null;
    estado: string;
    aplicado_c: number;
    total_c: number;
    vence: string | null;
    asiento_id: string | null;
    asiento_anulacion_id: string | null;
    referencia_id: string | null;
    motivo: string | null;
  }>("SELECT * FROM cuenzo_documentos WHERE id = ?", [id]);
}

export async function contador(clave: string): Promise<number> {
  const f = await leer_fila<{ siguiente: number }>("SELECT siguiente FROM cuenzo_contadores WHERE clave = ?", [clave]);
  return f!.siguiente;
}

/** How many rows the tables that an issue or a void writes hold, to show a refused batch wrote nothing. */
export async function huella(): Promise<Record<string, unknown>> {
  const f = await leer_fila(
    "SELECT (SELECT count(*) FROM cuenzo_asientos) AS asientos, (SELECT count(*) FROM cuenzo_asiento_lineas) AS lineas, " +
      "(SELECT count(*) FROM cuenzo_aplicaciones) AS aplicaciones, (SELECT count(*) FROM cuenzo_documentos) AS documentos, " +
      "(SELECT group_concat(clave || '=' || siguiente) FROM cuenzo_contadores) AS contadores",
  );
  return f!;
}

export async function falla_de(p: Promise<unknown>): Promise<string | null> {
  try {
    await p;
    return null;
  } catch (e) {
    return (e as { codigo?: string }).codigo ?? (e as Error).message;
  }
}

export { escribir_lote };
