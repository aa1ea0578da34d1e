// One stored statement line as a row of the tab's list: its amount with sign in the account's currency,
// its date, its description and reference, the actions of its state; and the dialog of its candidates.
import { usar_contexto } from "../shell/contexto";
import { usar_accion } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { ancho_fechas, Boton, Dialogo, Etiqueta, type Columna } from "../shell/kit";
import { deshacer_conciliacion, ignorar_linea } from "./acciones";
import type { LineaBanco } from "./lineas_banco";
import { PanelCandidatos } from "./PanelCandidatos";

/** The amount in bold: "+" in the positive style for what entered, the money format's own minus sign in
 * the negative style for what left, as every other amount. */
function MontoLinea(props: { linea: LineaBanco; moneda: string }) {
  const { dinero } = usar_contexto();
  const entra = props.linea.monto_c > 0;
  return (
    <strong class={entra ? "positivo" : "negativo"}>
      {entra ? "+" : ""}
      {dinero(props.linea.monto_c, props.moneda)}
    </strong>
  );
}

/** The description, and " · " and the reference when there is one. */
export const texto_linea = (l: LineaBanco) => `${l.descripcion ?? ""}${l.referencia ? ` · ${l.referencia}` : ""}`;

/** The actions of a line's state: a pending one is searched for or ignored, a reconciled one corrected. */
function AccionesLinea(props: { linea: LineaBanco; alBuscar: () => void; alActuar: () => void }) {
  const { linea } = props;
  const { ejecutar, ocupado } = usar_accion();
  const actuar = (op: () => Promise<void>) => {
    props.alActuar();
    void ejecutar(op, t("comun.guardado"));
  };
  return (
    <div class="fila acciones-linea">
      {linea.estado === "pendiente" ? (
        <>
          <Boton chico icono="search" accion={props.alBuscar}>
            {t("conciliacion.buscar")}
          </Boton>
          <Boton chico tipo="fantasma" deshabilitado={ocupado} accion={() => actuar(() => ignorar_linea(linea.id))}>
            {t("conciliacion.ignorar")}
          </Boton>
        </>
      ) : null}
      {linea.estado === "conciliada" ? (
        <>
          <Etiqueta color="verde">{t("estados.conciliada")}</Etiqueta>
          <Boton chico tipo="fantasma" deshabilitado={ocupado} accion={() => actuar(() => deshacer_conciliacion(linea.id))}>
            {t("conciliacion.corregir")}
          </Boton>
        </>
      ) : null}
      {linea.estado === "ignorada" ? <Etiqueta color="gris">{t("estados.ignorada")}</Etiqueta> : null}
    </div>
  );
}

/** The list's columns: amount, date, description and the row's actions. */
export function columnas_lineas(
  moneda: string,
  fecha: (texto: string) => string,
  alBuscar: (l: LineaBanco) => void,
  alActuar: (l: LineaBanco) => void,
): Columna<LineaBanco>[] {
  return [
    { titulo: t("movimientos.monto"), num: true, ancho: 160, celda: (l) => <MontoLinea linea={l} moneda={moneda} /> },
    { titulo: t("movimientos.fecha"), fecha: true, ancho: ancho_fechas(fecha), celda: (l) => fecha(l.fecha) },
    { titulo: t("movimientos.descripcion"), celda: texto_linea },
    {
      titulo: "",
      acciones: true,
      ancho: "36%",
      celda: (l) => <AccionesLinea linea={l} alBuscar={() => alBuscar(l)} alActuar={() => alActuar(l)} />,
    },
  ];
}

/** The candidates of a pending line, in a dialog headed by the line; it closes once the line is reconciled. */
export function BuscarCoincidencia(props: { linea: LineaBanco; moneda: string; alCerrar: () => void }) {
  const { fecha } = usar_contexto();
  const { linea } = props;
  return (
    <Dialogo titulo={t("conciliacion.buscar")} alCerrar={props.alCerrar}>
      <p class="linea-extracto-texto">
        <MontoLinea linea={linea} moneda={props.moneda} />
        <span class="muted">
          {" · "}
          <span class="sin-corte">{fecha(linea.fecha)}</span>
          {" · "}
          {texto_linea(linea)}
        </span>
      </p>
      <PanelCandidatos linea={linea} alConciliar={props.alCerrar} />
    </Dialogo>
  );
}
