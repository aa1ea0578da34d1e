// The section "Gastos y pagos": the expenses, the suppliers and what is still owed, one tab each.
import { usar_contexto } from "../shell/contexto";
import { t } from "../shell/idioma";
import { Encabezado, Pestanas } from "../shell/kit";
import { ListaGastos } from "./ListaGastos";
import { ListaProveedores } from "./ListaProveedores";
import { VistaPorPagar } from "./VistaPorPagar";

export const VISTAS_GASTOS = ["gastos", "proveedores", "porPagar"] as const;
export type VistaGastos = (typeof VISTAS_GASTOS)[number];

/** The tab to show: the view when it is one of the section's, else the expenses. */
export function vista_gastos(vista: string | null): VistaGastos {
  return (VISTAS_GASTOS as readonly string[]).includes(vista ?? "") ? (vista as VistaGastos) : "gastos";
}

export function PantallaGastos() {
  const { vista, irA } = usar_contexto();
  const actual = vista_gastos(vista);
  return (
    <div>
      <Encabezado titulo={t("secciones.gastosYPagos")} texto={t("gastos.texto")} />
      <Pestanas
        opciones={VISTAS_GASTOS.map((v) => ({ valor: v, texto: t(`gastos.${v}`) }))}
        valor={actual}
        alCambiar={(v) => irA("gastosYPagos", v)}
      />
      {actual === "gastos" ? <ListaGastos /> : null}
      {actual === "proveedores" ? <ListaProveedores /> : null}
      {actual === "porPagar" ? <VistaPorPagar /> : null}
    </div>
  );
}
