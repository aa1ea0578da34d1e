// One stored statement line as a card: its amount with sign in the account's currency, date,
// description and reference, and the actions of its state.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, Etiqueta } from "../shell/kit";
import { deshacer_conciliacion, ignorar_linea } from "./acciones";
import type { LineaBanco } from "./lineas_banco";
import { PanelCandidatos } from "./PanelCandidatos";

export function LineaExtracto(props: { linea: LineaBanco; moneda: string }) {
  const { linea } = props;
  const { dinero, fecha } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const [abierto, poner_abierto] = useState(false);
  const entra = linea.monto_c > 0;

  return (
    <div class="tarjeta linea-extracto">
      <div class="entre">
        <div class="linea-extracto-texto">
          <strong class={"sin-corte " + (entra ? "positivo" : "negativo")}>
            {/* An outflow carries the minus sign of the money format itself, as every other amount. */}
            {entra ? "+" : ""}
            {dinero(linea.monto_c, props.moneda)}
          </strong>
          <span class="muted">
            {" · "}
            <span class="sin-corte">{fecha(linea.fecha)}</span>
            {" · "}
            {linea.descripcion ?? ""}
            {linea.referencia ? ` · ${linea.referencia}` : ""}
          </span>
        </div>
        <div class="fila">
          {linea.estado === "pendiente" ? (
            <>
              <Boton chico icono="search" accion={() => poner_abierto((a) => !a)}>
                {t("conciliacion.buscar")}
              </Boton>
              <Boton chico tipo="fantasma" deshabilitado={ocupado}
                accion={() => void ejecutar(() => ignorar_linea(linea.id), t("comun.guardado"))}>
                {t("conciliacion.ignorar")}
              </Boton>
            </>
          ) : null}
          {linea.estado === "conciliada" ? (
            <>
              <Etiqueta color="verde">{t("estados.conciliada")}</Etiqueta>
              <Boton chico tipo="fantasma" deshabilitado={ocupado}
                accion={() => void ejecutar(() => deshacer_conciliacion(linea.id), t("comun.guardado"))}>
                {t("conciliacion.corregir")}
              </Boton>
            </>
          ) : null}
          {linea.estado === "ignorada" ? <Etiqueta color="gris">{t("estados.ignorada")}</Etiqueta> : null}
        </div>
      </div>
      {abierto && linea.estado === "pendiente" ? <PanelCandidatos linea={linea} /> : null}
    </div>
  );
}
