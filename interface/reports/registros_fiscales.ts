// Fiscal records: what was declared, paid, withheld or carried in favour. Only two kinds enter the
// computations: an IVA `saldo_favor` (the carry of its month) and income-tax `retencion`/`pago_parcial`.

import { escribir_lote, leer_filas } from "../ledger/datos";
import { nuevo_id } from "../ledger/ids";
import { fecha_opcional, fecha_requerida } from "../ledger/valores";
import { ErrorImpuesto } from "./errores";

export const IMPUESTOS_FISCALES = ["iva", "renta"] as const;
export type ImpuestoFiscal = (typeof IMPUESTOS_FISCALES)[number];
export const TIPOS_REGISTRO = ["declaracion", "pago", "saldo_favor", "retencion", "pago_parcial", "rectificacion"] as const;
export type TipoRegistro = (typeof TIPOS_REGISTRO)[number];

export interface RegistroFiscal {
  id: string;
  impuesto: ImpuestoFiscal;
  tipo: TipoRegistro;
  desde: string;
  hasta: string;
  monto_c: number;
  moneda: string;
  numero: string | null;
  presentado: string | null;
  pagado: string | null;
  creado: string;
  [columna: string]: unknown;
}

export function leer_registros_fiscales(): Promise<RegistroFiscal[]> {
  return leer_filas<RegistroFiscal>(
    "SELECT id, impuesto, tipo, desde, hasta, monto_c, moneda, numero, presentado, pagado, creado " +
      "FROM cuenzo_registros_fiscales ORDER BY hasta DESC, creado DESC, rowid DESC",
  );
}

/**
 * Keeps a record. Refused, writing nothing, with `fecha_invalida` when a date is not a day (the filing
 * and payment dates may be absent), and with `datos_invalidos` when the period ends before it starts, the amount is not whole cents of 0 or more, or the tax or kind is unknown.
 */
export async function guardar_registro_fiscal(
  impuesto: ImpuestoFiscal,
  tipo: TipoRegistro,
  desde: string,
  hasta: string,
  monto_c: number,
  moneda: string,
  numero: string | null,
  presentado: string | null,
  pagado: string | null,
): Promise<void> {
  const inicio = fecha_requerida(desde);
  const fin = fecha_requerida(hasta);
  const presentado_el = fecha_opcional(presentado);
  const pagado_el = fecha_opcional(pagado);
  const valido =
    (IMPUESTOS_FISCALES as readonly string[]).includes(impuesto) &&
    (TIPOS_REGISTRO as readonly string[]).includes(tipo) &&
    fin >= inicio &&
    Number.isSafeInteger(monto_c) &&
    monto_c >= 0 &&
    typeof moneda === "string" &&
    moneda.trim() !== "";
  if (!valido) throw new ErrorImpuesto("datos_invalidos");
  await escribir_lote([
    {
      sql:
        "INSERT INTO cuenzo_registros_fiscales (id, impuesto, tipo, desde, hasta, monto_c, moneda, numero, presentado, pagado) " +
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      params: [nuevo_id(), impuesto, tipo, inicio, fin, monto_c, moneda.trim().toUpperCase(), numero, presentado_el, pagado_el],
    },
  ]);
}

export async function borrar_registro_fiscal(id: string): Promise<void> {
  await escribir_lote([{ sql: "DELETE FROM cuenzo_registros_fiscales WHERE id = ?", params: [id] }]);
}
