// The update screen: the version found, the install with its progress, the retries and, after three
// failures or when this copy cannot replace itself, the manual installer. A package that held another
// version's program is not offered again by the host: the screen says so and lets the user go on.
import { useEffect, useRef, useState } from "preact/hooks";

import icono from "../icono.png";
import { anotar_bitacora } from "../errores";
import { t } from "../idioma";
import { BarraAvance, Boton, CajaAviso } from "../kit";
import {
  aptitud_actualizacion,
  descargar_instalador,
  instalar_actualizacion,
  type Actualizacion,
} from "./actualizacion";

export type FaseActualizacion = "listo" | "bajando" | "instalando" | "fallo" | "otra_version";

/** Failed attempts after which only the manual installer is offered. */
export const FALLOS_PARA_INSTALADOR = 3;

/** The host's error for a package whose program is not the version offered. */
const VERSION_DISTINTA = "version_distinta";

export function PantallaActualizacion(props: {
  actualizacion: Actualizacion;
  alCerrar?: () => void;
  /** Going on without this version, once it was refused; the closing action when not given. */
  alSeguir?: () => void;
}) {
  const [fase, poner_fase] = useState<FaseActualizacion>("listo");
  const [hechos, poner_hechos] = useState(0);
  const [total, poner_total] = useState<number | null>(null);
  const [fallos, poner_fallos] = useState(0);
  const [integrada, poner_integrada] = useState(true);
  const vivo = useRef(true);

  useEffect(() => {
    vivo.current = true;
    void aptitud_actualizacion().then((a) => {
      if (vivo.current) poner_integrada(a.integradaPosible);
    });
    return () => {
      vivo.current = false;
    };
  }, []);

  // Closing the screen does not stop a running install (nor the restart that follows it).
  const instalar = async () => {
    poner_fase("bajando");
    poner_hechos(0);
    poner_total(null);
    try {
      await instalar_actualizacion(props.actualizacion, (h, tot) => {
        if (!vivo.current) return;
        poner_hechos(h);
        poner_total(tot);
        if (tot !== null && h >= tot) poner_fase("instalando");
      });
    } catch (e) {
      anotar_bitacora("actualizacion", e);
      if (!vivo.current) return;
      if (e instanceof Error && e.message.startsWith(VERSION_DISTINTA)) {
        poner_fase("otra_version");
        return;
      }
      poner_fallos((n) => n + 1);
      poner_fase("fallo");
    }
  };
  const seguir = props.alSeguir ?? props.alCerrar;

  const manual = !integrada || fallos >= FALLOS_PARA_INSTALADOR;
  const ocupada = fase === "bajando" || fase === "instalando";
  return (
    <div class="caja tarjeta" role="dialog" aria-modal="true" aria-label={t("actualizacion.disponible")}>
      <img class="logo" src={icono} alt="" width={64} height={64} />
      <h1>{t("actualizacion.disponible")}</h1>
      <p>{t("actualizacion.texto")}</p>
      <p>
        <strong>{t("actualizacion.nueva")}</strong> {props.actualizacion.version}
      </p>
      {fase === "bajando" ? (
        <>
          <p>{t("actualizacion.descargando")}</p>
          <BarraAvance hechos={hechos} total={total} etiqueta={t("actualizacion.descargando")} />
        </>
      ) : null}
      {fase === "instalando" ? (
        <>
          <p>{t("actualizacion.instalando")}</p>
          <BarraAvance etiqueta={t("actualizacion.instalando")} />
        </>
      ) : null}
      {fase === "fallo" && !manual ? <CajaAviso clase="atencion" texto={t("actualizacion.fallo")} /> : null}
      {fase === "otra_version" ? (
        <CajaAviso
          clase="atencion"
          texto={t("actualizacion.otraVersion", { version: props.actualizacion.version })}
        />
      ) : null}
      {!integrada ? <CajaAviso clase="info" texto={t("actualizacion.noReemplazable")} /> : null}
      {integrada && fallos >= FALLOS_PARA_INSTALADOR ? (
        <CajaAviso clase="atencion" texto={t("actualizacion.tresFallos")} />
      ) : null}
      <div class="fila">
        {fase === "otra_version" ? (
          seguir ? (
            <Boton tipo="primario" accion={seguir}>
              {t("actualizacion.seguir")}
            </Boton>
          ) : null
        ) : manual ? (
          <Boton tipo="primario" icono="download" accion={() => void descargar_instalador()}>
            {t("actualizacion.descargarInstalador")}
          </Boton>
        ) : (
          <Boton tipo="primario" icono="arrow-repeat" deshabilitado={ocupada} accion={() => void instalar()}>
            {fase === "fallo" ? t("actualizacion.reintentar") : t("actualizacion.actualizar")}
          </Boton>
        )}
        {props.alCerrar && fase !== "otra_version" ? (
          <Boton tipo="fantasma" accion={props.alCerrar}>
            {t("actualizacion.masTarde")}
          </Boton>
        ) : null}
      </div>
    </div>
  );
}
