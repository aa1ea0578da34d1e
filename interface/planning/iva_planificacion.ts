// What planning takes from the monthly IVA: whether the month has documents, what keeps it from being
// computed, its due date and what is to pay.
import type { Ajustes } from "../shell/ajustes";

export interface IvaParaPlanificar {
  documentos: number;
  faltan: readonly unknown[];
  vence: string;
  aPagar_c: number;
}

/** The IVA of the month of `fecha`. */
export async function iva_para_planificar(fecha: string, ajustes: Ajustes): Promise<IvaParaPlanificar> {
  void fecha;
  void ajustes;
  throw new Error("iva_no_disponible");
}
