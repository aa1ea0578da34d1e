// Fiscal records: what was declared, paid, withheld or carried in favour. Only two kinds enter the
// computations: an IVA `saldo_favor` (the carry of its month) and income-tax `retencion`/`pago_parcial`.

import { escribir_lote, leer_filas } from "../ledger/datos";
import type { ConsultaLista } from "../shell/kit";
import { fin_mes, inicio_mes } from "../ledger/fechas";
import { nuevo_id } from "../ledger/ids";
import { fecha_opcional, fecha_requerida } from "../ledger/valores";
import { codigo_moneda_de } from "../ledger/monedas";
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

const COLUMNAS_REGISTRO = "id, impuesto, tipo, desde, hasta, monto_c, moneda, numero, presentado, pagado, creado";

export function leer_registros_fiscales(): Promise<RegistroFiscal[]> {
  return leer_filas<RegistroFiscal>(
    `SELECT ${COLUMNAS_REGISTRO} FROM cuenzo_registros_fiscales ORDER BY hasta DESC, creado DESC, rowid DESC`,
  );
}

/** The records in the order of `leer_registros_fiscales`, with the row order as `lugar`, as the screen's
 * list reads them a page at a time. */
export function consulta_registros_fiscales(): ConsultaLista {
  return {
    desde: "cuenzo_registros_fiscales",
    columnas: `${COLUMNAS_REGISTRO}, rowid AS lugar`,
    orden: [
      { expr: "hasta", campo: "hasta", desc: true },
      { expr: "creado", campo: "creado", desc: true },
      { expr: "rowid", campo: "lugar", desc: true },
    ],
  };
}

const SQL_SALDO_DEL_MES =
  "SELECT 1 FROM cuenzo_registros_fiscales WHERE impuesto = 'iva' AND tipo = 'saldo_favor' AND moneda = 'CRC' " +
  "AND hasta >= ? AND hasta <= ?";

const mes_de = (fecha: string) => [inicio_mes(fecha), fin_mes(fecha)];

async function saldo_favor_del_mes(fecha: string): Promise<boolean> {
  return (await leer_filas(SQL_SALDO_DEL_MES + " LIMIT 1", mes_de(fecha))).length > 0;
}

/**
 * Keeps a record. Refused, writing nothing, with `fecha_invalida` when a date is not a day (the filing
 * and payment dates may be absent), with `datos_invalidos` when the period ends before it starts, the amount is not whole cents of 0 or more, or the tax or kind is unknown, with `moneda_invalida` for a code that upper-cased is not three letters A–Z, and with `saldo_favor_repetido` for an IVA balance in favour in colones whose month already has one.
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
    monto_c >= 0;
  if (!valido) throw new ErrorImpuesto("datos_invalidos");
  const codigo_moneda = codigo_moneda_de(moneda);
  // An IVA balance in favour states a month's carry: a second one for the same month would be ignored
  // by the computation (the first stored is read), so a correction replaces the first, never sits beside it.
  const saldo_del_mes = impuesto === "iva" && tipo === "saldo_favor" && codigo_moneda === "CRC";
  if (saldo_del_mes && (await saldo_favor_del_mes(fin))) throw new ErrorImpuesto("saldo_favor_repetido");
  await escribir_lote([
    // A record of the same month stored since the read fails the batch whole.
    ...(saldo_del_mes ? [{ sql: `SELECT 'dato_cambiado' WHERE EXISTS (${SQL_SALDO_DEL_MES})`, params: mes_de(fin) }] : []),
    {
      sql:
        "INSERT INTO cuenzo_registros_fiscales (id, impuesto, tipo, desde, hasta, monto_c, moneda, numero, presentado, pagado) " +
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      params: [nuevo_id(), impuesto, tipo, inicio, fin, monto_c, codigo_moneda, numero, presentado_el, pagado_el],
    },
  ]);
}

export async function borrar_registro_fiscal(id: string): Promise<void> {
  await escribir_lote([{ sql: "DELETE FROM cuenzo_registros_fiscales WHERE id = ?", params: [id] }]);
}
