// The assistant screen: a chat kept on screen only, five suggested questions, and each question sent
// to the chosen AI program inside a prompt with the summary of the current figures.
import "./asistente.css";

import { useRef, useState } from "preact/hooks";

import { cuenzo_sistema } from "../shell/comandos";
import { SITIO_DESCARGAS } from "../shell/configuracion";
import { usar_contexto } from "../shell/contexto";
import { usar_carga, usar_montado } from "../shell/ganchos";
import { idioma_para_ia, t } from "../shell/idioma";
import { Boton, CajaAviso, Campo, Encabezado } from "../shell/kit";
import { cancelar_ia, nombre_programa, preguntar_ia } from "./ia";
import { PanelIa } from "./PanelIa";
import { armar_pregunta } from "./pregunta";

export const PREGUNTAS_SUGERIDAS = ["deben", "factura", "gasto", "recordatorio", "informes"] as const;
export type ClaveSugerida = (typeof PREGUNTAS_SUGERIDAS)[number];
export const LARGO_PREGUNTA = 2000;

export interface Mensaje {
  quien: "persona" | "ia";
  texto: string;
}

function Chat() {
  const contexto = usar_contexto();
  const { ajustes, idioma } = contexto;
  const nombre = nombre_programa(ajustes.ia);
  const [mensajes, poner_mensajes] = useState<Mensaje[]>([]);
  const [pregunta, poner_pregunta] = useState("");
  const [ocupado, poner_ocupado] = useState(false);
  const [error, poner_error] = useState<string | null>(null);
  const corriendo = useRef(false);
  const vivo = usar_montado();
  const agregar = (m: Mensaje) => {
    if (vivo.current) poner_mensajes((lista) => [...lista, m]);
  };

  const preguntar_asistente = async (texto: string, clave: ClaveSugerida | null) => {
    const programa = ajustes.ia;
    if (texto.trim() === "" || programa === null || corriendo.current) return;
    corriendo.current = true;
    agregar({ quien: "persona", texto });
    poner_pregunta("");
    poner_ocupado(true);
    poner_error(null);
    try {
      const prompt = await armar_pregunta(texto, ajustes, idioma, idioma_para_ia(idioma));
      const r = await preguntar_ia(programa, prompt);
      if (r.estado === "disponible") agregar({ quien: "ia", texto: r.texto });
      else if (r.estado !== "cancelado" && vivo.current) poner_error(t("ia.remedio." + r.estado, { nombre }));
      if (clave === "factura") agregar({ quien: "ia", texto: t("asistente.irFactura") });
    } catch (e) {
      const texto_error = contexto.error(e, "asistente");
      if (vivo.current) poner_error(texto_error);
    } finally {
      corriendo.current = false;
      if (vivo.current) poner_ocupado(false);
    }
  };

  return (
    <div class="chat">
      {mensajes.length === 0 && !ocupado ? (
        <section class="tarjeta">
          <h2>{t("asistente.sugeridas")}</h2>
          <div class="sugerencias">
            {PREGUNTAS_SUGERIDAS.map((clave) => (
              <Boton key={clave} accion={() => void preguntar_asistente(t("asistente.preguntas." + clave), clave)}>
                {t("asistente.preguntas." + clave)}
              </Boton>
            ))}
          </div>
        </section>
      ) : null}
      {mensajes.map((m, i) => (
        <div key={i} class={"burbuja " + m.quien}>
          {m.texto}
        </div>
      ))}
      {ocupado ? (
        <div class="burbuja ia pensando muted" role="status" aria-live="polite">
          <span>{t("asistente.pensando", { nombre })}</span>
          <Boton tipo="fantasma" chico accion={() => void cancelar_ia().catch(() => null)}>
            {t("comun.cancelar")}
          </Boton>
        </div>
      ) : null}
      {error !== null ? (
        <CajaAviso
          clase="error"
          titulo={error}
          texto={t("asistente.conservado")}
          accion={
            <Boton chico icono="stars" accion={() => contexto.irA("ajustes", "ia")}>
              {t("asistente.revisarIa")}
            </Boton>
          }
        />
      ) : null}
      <form
        class="asistente-pregunta"
        onSubmit={(e) => {
          e.preventDefault();
          void preguntar_asistente(pregunta, null);
        }}
      >
        <Campo etiqueta={t("asistente.tuPregunta")}>
          <input
            type="text"
            value={pregunta}
            maxLength={LARGO_PREGUNTA}
            placeholder={t("asistente.ejemplo")}
            onInput={(e) => poner_pregunta((e.currentTarget as HTMLInputElement).value)}
          />
        </Campo>
        <Boton tipo="primario" icono="send" enviar deshabilitado={ocupado || pregunta.trim() === ""}>
          {t("asistente.preguntar")}
        </Boton>
      </form>
      <p class="muted chico">{t("ia.frase")}</p>
    </div>
  );
}

export function PantallaAsistente() {
  const { ajustes } = usar_contexto();
  const sistema = usar_carga(() => cuenzo_sistema().catch(() => null));
  if (sistema.datos?.tienda === true) {
    return (
      <div>
        <h1>{t("secciones.asistente")}</h1>
        <CajaAviso clase="info" texto={t("asistente.tienda", { sitio: SITIO_DESCARGAS })} />
      </div>
    );
  }
  return (
    <div class="pantalla-asistente">
      <Encabezado titulo={t("secciones.asistente")} texto={t("asistente.texto")} />
      {ajustes.ia === null ? (
        <section class="tarjeta">
          <h2>{t("asistente.conectarPrimero")}</h2>
          <PanelIa />
        </section>
      ) : (
        <Chat />
      )}
    </div>
  );
}
