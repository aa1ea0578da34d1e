// The attachments of one record: list, view, save a copy, delete, add. Outside texts (file names) are
// drawn as text. The viewer forgets the content when it closes and gives back the object URL of a PDF.
import { useEffect, useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { cuenzo_adjunto_descargar, cuenzo_adjunto_ver } from "../shell/comandos";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, CajaAviso, Dialogo, EstadoVacio, FallaCarga } from "../shell/kit";
import { adjuntar_archivo, kilobytes, listar_adjuntos, quitar_adjunto, url_objeto, type FilaAdjunto } from "./adjuntos";

/** Media types the web view draws as an image; a HEIC photo is offered as a copy to save instead. */
const IMAGENES_VISIBLES = new Set(["image/png", "image/jpeg", "image/webp"]);

interface Vista {
  fila: FilaAdjunto;
  base64: string;
}

export function PanelAdjuntos(props: { entidad: string; id: string }) {
  const { avisar } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const carga = usar_carga(() => listar_adjuntos(props.entidad, props.id), [props.entidad, props.id]);
  const [vista, poner_vista] = useState<Vista | null>(null);
  const filas = carga.datos;

  const ver = (fila: FilaAdjunto) =>
    void ejecutar(
      async () => {
        const base64 = (await cuenzo_adjunto_ver(fila.id)) as string;
        poner_vista({ fila, base64 });
      },
      undefined,
      "adjunto",
    );
  const descargar = (fila: FilaAdjunto) =>
    void ejecutar(() => cuenzo_adjunto_descargar(fila.id, fila.nombre), undefined, "adjunto");
  const eliminar = (fila: FilaAdjunto) => void ejecutar(() => quitar_adjunto(fila.id), t("comun.eliminado"), "adjunto");
  // The notice only when a file was attached: a cancelled dialog says nothing.
  const adjuntar = () =>
    void ejecutar(
      async () => {
        if (await adjuntar_archivo(props.entidad, props.id)) avisar(t("adjuntos.agregado"), "ok");
      },
      undefined,
      "adjunto",
    );

  return (
    <div class="adjuntos">
      <FallaCarga falla={carga.falla} />
      {filas && filas.length === 0 ? (
        <EstadoVacio icono="paperclip" titulo={t("adjuntos.vacioTitulo")} texto={t("adjuntos.vacioTexto")} />
      ) : null}
      {filas && filas.length > 0 ? (
        <ul class="lista-adjuntos">
          {filas.map((f) => (
            <li key={f.id} class="tarjeta fila entre">
              <span class="adjunto-nombre">
                {f.nombre} <span class="muted chico sin-corte">{t("adjuntos.tamano", { n: kilobytes(f.tamano) })}</span>
              </span>
              <span class="fila sin-corte">
                <Boton chico icono="eye" deshabilitado={ocupado} accion={() => ver(f)}>
                  {t("adjuntos.ver")}
                </Boton>
                <Boton chico icono="download" deshabilitado={ocupado} accion={() => descargar(f)}>
                  {t("adjuntos.descargar")}
                </Boton>
                <Boton chico tipo="peligro" icono="trash3" deshabilitado={ocupado} accion={() => eliminar(f)}>
                  {t("comun.eliminar")}
                </Boton>
              </span>
            </li>
          ))}
        </ul>
      ) : null}
      <div class="fila">
        <Boton icono="paperclip" deshabilitado={ocupado} accion={adjuntar}>
          {t("adjuntos.agregar")}
        </Boton>
      </div>
      <p class="muted chico">{t("adjuntos.privacidad")}</p>
      {vista ? (
        <VisorAdjunto vista={vista} alGuardar={() => descargar(vista.fila)} alCerrar={() => poner_vista(null)} />
      ) : null}
    </div>
  );
}

function VisorAdjunto(props: { vista: Vista; alGuardar: () => void; alCerrar: () => void }) {
  const { fila, base64 } = props.vista;
  const pdf = fila.tipo === "application/pdf";
  const [url, poner_url] = useState<string | null>(null);
  const [sin_vista, poner_sin_vista] = useState(!pdf && !IMAGENES_VISIBLES.has(fila.tipo));
  useEffect(() => {
    if (!pdf) return;
    const u = url_objeto(base64, fila.tipo);
    poner_url(u);
    return () => URL.revokeObjectURL(u);
  }, [pdf, base64, fila.tipo]);
  return (
    <Dialogo titulo={fila.nombre} tam="ancho" alCerrar={props.alCerrar}>
      {sin_vista ? (
        <CajaAviso
          clase="info"
          texto={t("adjuntos.sinVista")}
          accion={
            <Boton icono="download" accion={props.alGuardar}>
              {t("adjuntos.descargar")}
            </Boton>
          }
        />
      ) : pdf ? (
        // No sandbox: the web view's own PDF viewer draws nothing in a sandboxed frame. The blob carries
        // the type application/pdf, so the frame is handed to the PDF viewer.
        url ? <iframe title={fila.nombre} src={url} style={{ width: "100%", height: "70vh", border: "none" }} /> : null
      ) : (
        <img
          alt={fila.nombre}
          src={`data:${fila.tipo};base64,${base64}`}
          style={{ maxWidth: "100%" }}
          onError={() => poner_sin_vista(true)}
        />
      )}
    </Dialogo>
  );
}
