// The section Presupuesto y proyección: budgets, the cash forecast and the alerts, one tab each.
import { usar_contexto } from "../shell/contexto";
import { t } from "../shell/idioma";
import { Encabezado, Pestanas } from "../shell/kit";
import { ListaPresupuestos } from "./ListaPresupuestos";
import { VistaAlertas } from "./VistaAlertas";
import { VistaPrevision } from "./VistaPrevision";

export const VISTAS_PRESUPUESTO = ["presupuestos", "prevision", "alertas"] as const;
export type VistaPresupuesto = (typeof VISTAS_PRESUPUESTO)[number];

/** The tab shown: the view when it is one of the section's, else the budgets. */
export function vista_presupuesto(vista: string | null): VistaPresupuesto {
  return (VISTAS_PRESUPUESTO as readonly string[]).includes(vista ?? "") ? (vista as VistaPresupuesto) : "presupuestos";
}

export function PantallaPresupuesto() {
  const { vista, irA } = usar_contexto();
  const actual = vista_presupuesto(vista);
  return (
    <div class="planificacion">
      <Encabezado titulo={t("secciones.presupuesto")} texto={t("presupuesto.textoSeccion")} />
      <Pestanas
        opciones={VISTAS_PRESUPUESTO.map((v) => ({ valor: v, texto: t(`presupuesto.vistas.${v}`) }))}
        valor={actual}
        alCambiar={(v) => irA("presupuesto", v)}
      />
      {actual === "presupuestos" ? <ListaPresupuestos /> : null}
      {actual === "prevision" ? <VistaPrevision /> : null}
      {actual === "alertas" ? <VistaAlertas /> : null}
    </div>
  );
}
