// Planning and overview: what other sections (the assistant, the test driver) take from here.
export {
  avance_hilo,
  cifras_panorama,
  DESTINO_ETAPAS,
  ETAPAS_HILO,
  grafico_seis_meses,
  primeros_pasos_hechos,
  type AvanceHilo,
  type CifrasPanorama,
  type EstadoEtapa,
  type Etapa,
  type MesGrafico,
  type PrimerosPasos,
} from "./cifras";
export { calcular_alertas, reglas_alertas, valores_alerta, type Alerta, type ClaseAlerta } from "./alertas";
export { prevision_caja, type ResultadoPrevision } from "./prevision";
export {
  borrar_presupuesto,
  guardar_presupuesto,
  leer_presupuestos,
  pct_presupuesto,
  type DatosPresupuesto,
  type Presupuesto,
} from "./presupuestos";
