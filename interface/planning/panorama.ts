// Everything the overview shows, computed when it is shown: the four computations started together
// (the previous month's IVA computed once for the stage test and the IVA alert; the accounts' balances
// read once for the key figures, the minimum alerts and the forecast), then the six-month chart.
import { saldos_compartidos } from "../accounts/saldos_cuentas";
import { hoy } from "../ledger/fechas";
import type { Ajustes } from "../shell/ajustes";
import { calcular_alertas, type Alerta } from "./alertas";
import {
  avance_hilo,
  cifras_panorama,
  grafico_seis_meses,
  primeros_pasos_hechos,
  type AvanceHilo,
  type CifrasPanorama,
  type MesGrafico,
  type PrimerosPasos,
} from "./cifras";
import { iva_compartido } from "./iva_compartido";

export interface DatosPanorama {
  avance: AvanceHilo;
  cifras: CifrasPanorama;
  pasos: PrimerosPasos;
  alertas: Alerta[];
  grafico: MesGrafico[];
}

export async function calcular_panorama(ajustes: Ajustes, hoy_: string = hoy()): Promise<DatosPanorama> {
  const iva = iva_compartido();
  const saldos = saldos_compartidos(hoy_, [ajustes.moneda]);
  const [avance, cifras, pasos, alertas] = await Promise.all([
    avance_hilo(ajustes, hoy_, iva),
    cifras_panorama(ajustes.moneda, hoy_, saldos),
    primeros_pasos_hechos(),
    calcular_alertas(ajustes, hoy_, iva, saldos),
  ]);
  const grafico = await grafico_seis_meses(ajustes.moneda, hoy_);
  return { avance, cifras, pasos, alertas, grafico };
}
