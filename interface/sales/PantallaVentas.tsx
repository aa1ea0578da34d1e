// The section "Ventas y cobros": one tab per list, in the section's order.
import "./ventas.css";

import { usar_contexto } from "../shell/contexto";
import { t } from "../shell/idioma";
import { Encabezado, Pestanas } from "../shell/kit";
import { ListaDocumentos } from "./ListaDocumentos";
import { TasasImpuesto } from "./TasasImpuesto";
import { VistaCobros, VistaPorCobrar } from "./vistas_cobro";

export const VISTAS_VENTAS = ["facturas", "cotizaciones", "cobros", "notas", "porCobrar", "impuestos"] as const;
export type VistaVentas = (typeof VISTAS_VENTAS)[number];

/** The tab to show: the view when it is one of the section's, else the invoices. */
export function vista_ventas(vista: string | null): VistaVentas {
  return (VISTAS_VENTAS as readonly string[]).includes(vista ?? "") ? (vista as VistaVentas) : "facturas";
}

export function PantallaVentas() {
  const { vista, irA } = usar_contexto();
  const actual = vista_ventas(vista);
  return (
    <div>
      <Encabezado titulo={t("secciones.ventasYCobros")} texto={t("ventas.texto")} />
      <Pestanas
        opciones={VISTAS_VENTAS.map((v) => ({ valor: v, texto: t(`ventas.${v}`) }))}
        valor={actual}
        alCambiar={(v) => irA("ventasYCobros", v)}
      />
      {actual === "facturas" ? <ListaDocumentos key="factura" tipo="factura" /> : null}
      {actual === "cotizaciones" ? <ListaDocumentos key="cotizacion" tipo="cotizacion" /> : null}
      {actual === "cobros" ? <VistaCobros /> : null}
      {actual === "notas" ? <ListaDocumentos key="nota_credito" tipo="nota_credito" /> : null}
      {actual === "porCobrar" ? <VistaPorCobrar /> : null}
      {actual === "impuestos" ? <TasasImpuesto /> : null}
    </div>
  );
}
