// The monthly IVA as planning asks for it: the overview's stage test and its IVA alert both need the
// previous month's, so one load computes it once.
import { iva_del_mes, type IvaMes } from "../reports/iva";
import type { Ajustes } from "../shell/ajustes";

export type CalculoIva = (fecha: string, ajustes: Ajustes) => Promise<IvaMes>;

/** An IVA computation that keeps each month's answer (by its first seven characters) for its caller. */
export function iva_compartido(): CalculoIva {
  const meses = new Map<string, Promise<IvaMes>>();
  return (fecha, ajustes) => {
    const clave = fecha.slice(0, 7);
    let iva = meses.get(clave);
    if (!iva) {
      iva = iva_del_mes(fecha, ajustes);
      meses.set(clave, iva);
    }
    return iva;
  };
}
