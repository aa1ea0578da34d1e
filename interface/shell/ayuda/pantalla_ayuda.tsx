// The help section: the course of eight lessons, the glossary and the feedback form.
import "./ayuda.css";

import { useState } from "preact/hooks";

import { cuenzo_diagnostico } from "../comandos";
import { usar_contexto } from "../contexto";
import { t } from "../idioma";
import { Boton, CajaAviso, Campo, Etiqueta, Icono, Pestanas } from "../kit";
import { enviar_comentario, ErrorRemoto, type CodigoRemoto } from "./comentarios";
import { lecciones_curso, lecciones_leidas, marcar_leida, terminos_glosario, type Leccion } from "./lecciones";

type PestanaAyuda = "curso" | "glosario" | "comentarios";
export type EstadoEnvio = "listo" | "enviando" | "ok" | CodigoRemoto;

export const LARGO_ASUNTO = 200;
export const LARGO_DETALLE = 6000;

function TarjetaLeccion(props: {
  leccion: Leccion;
  numero: number;
  abierta: boolean;
  leida: boolean;
  alAbrir: () => void;
}) {
  const { irA } = usar_contexto();
  const base = "ayuda.lecciones." + props.leccion.clave + ".";
  return (
    <section class="tarjeta">
      <button type="button" class="leccion-cabecera" aria-expanded={props.abierta} onClick={props.alAbrir}>
        <strong>
          {props.numero}. {t(base + "titulo")}
        </strong>
        {props.leida ? <Etiqueta color="verde">{t("ayuda.leida")}</Etiqueta> : <Icono nombre="chevron-right" />}
      </button>
      {props.abierta ? (
        <div class="leccion-cuerpo">
          <p>{t(base + "texto")}</p>
          <p>
            <strong>{t("ayuda.ejemplo")}</strong> {t(base + "ejemplo")}
          </p>
          <p class="muted">
            <strong>{t("ayuda.consejo")}</strong> {t(base + "consejo")}
          </p>
          <Boton chico tipo="primario" accion={() => irA(props.leccion.seccion, props.leccion.vista)}>
            {t("ayuda.irAhora")}
          </Boton>
        </div>
      ) : null}
    </section>
  );
}

function Curso() {
  const [leidas, poner_leidas] = useState<string[]>(() => lecciones_leidas());
  const [abierta, poner_abierta] = useState<string | null>(null);
  return (
    <div class="ayuda-lista">
      <p class="muted">{t("ayuda.avance", { hechas: leidas.length, total: lecciones_curso.length })}</p>
      {lecciones_curso.map((l, i) => (
        <TarjetaLeccion
          key={l.clave}
          leccion={l}
          numero={i + 1}
          abierta={abierta === l.clave}
          leida={leidas.includes(l.clave)}
          alAbrir={() => {
            poner_abierta((actual) => (actual === l.clave ? null : l.clave));
            poner_leidas(marcar_leida(l.clave));
          }}
        />
      ))}
    </div>
  );
}

function Glosario() {
  return (
    <section class="tarjeta">
      <dl class="glosario">
        {terminos_glosario.map((c) => (
          <div key={c}>
            <dt>{t("ayuda.terminos." + c + ".termino")}</dt>
            <dd class="muted">{t("ayuda.terminos." + c + ".definicion")}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

/** The diagnostic text when the user agreed to send it: none when the command fails or gives nothing. */
async function diagnostico_para_enviar(): Promise<string | null> {
  try {
    const texto = await cuenzo_diagnostico();
    return typeof texto === "string" && texto !== "" ? texto : null;
  } catch {
    return null;
  }
}

function Comentarios() {
  const [asunto, poner_asunto] = useState("");
  const [detalle, poner_detalle] = useState("");
  const [incluir, poner_incluir] = useState(false);
  const [estado, poner_estado] = useState<EstadoEnvio>("listo");

  const enviar = async () => {
    poner_estado("enviando");
    try {
      const diagnostico = incluir ? await diagnostico_para_enviar() : null;
      await enviar_comentario(asunto, detalle, diagnostico);
      poner_estado("ok");
      poner_asunto("");
      poner_detalle("");
    } catch (e) {
      poner_estado(e instanceof ErrorRemoto ? e.codigo : "servidor");
    }
  };

  const error = estado === "sin_red" || estado === "servidor" || estado === "rechazado";
  return (
    <section class="tarjeta comentarios">
      <h2>{t("ayuda.comentariosTitulo")}</h2>
      <p class="muted">{t("ayuda.comentariosTexto")}</p>
      <div class="formulario">
        <Campo etiqueta={t("ayuda.asunto")} ancho>
          <input
            type="text"
            maxLength={LARGO_ASUNTO}
            value={asunto}
            onInput={(e) => poner_asunto((e.currentTarget as HTMLInputElement).value)}
          />
        </Campo>
        <Campo etiqueta={t("ayuda.detalle")} ancho>
          <textarea
            rows={6}
            maxLength={LARGO_DETALLE}
            value={detalle}
            onInput={(e) => poner_detalle((e.currentTarget as HTMLTextAreaElement).value)}
          />
        </Campo>
        <Campo etiqueta={t("ayuda.incluirDiagnostico")} casilla ayuda={t("ayuda.diagnosticoAyuda")}>
          <input
            type="checkbox"
            checked={incluir}
            onChange={(e) => poner_incluir((e.currentTarget as HTMLInputElement).checked)}
          />
        </Campo>
      </div>
      {estado === "ok" ? <CajaAviso clase="ok" texto={t("ayuda.enviado")} /> : null}
      {error ? <CajaAviso clase="error" titulo={t("ayuda.fallos." + estado)} texto={t("ayuda.conservado")} /> : null}
      <div class="fila">
        <Boton
          tipo="primario"
          icono="send"
          deshabilitado={detalle.trim() === "" || estado === "enviando"}
          accion={() => void enviar()}
        >
          {t("ayuda.enviar")}
        </Boton>
        <Boton
          icono="clipboard"
          accion={() => {
            if (detalle === "") poner_detalle(t("ayuda.diagnosticoSolo"));
            poner_incluir(true);
          }}
        >
          {t("ayuda.enviarDiagnostico")}
        </Boton>
      </div>
    </section>
  );
}

export function PantallaAyuda() {
  const [pestana, poner_pestana] = useState<PestanaAyuda>("curso");
  return (
    <>
      <h1>{t("secciones.ayuda")}</h1>
      <p class="muted">{t("ayuda.texto")}</p>
      <Pestanas<PestanaAyuda>
        opciones={[
          { valor: "curso", texto: t("ayuda.curso") },
          { valor: "glosario", texto: t("ayuda.glosario") },
          { valor: "comentarios", texto: t("ayuda.comentarios") },
        ]}
        valor={pestana}
        alCambiar={poner_pestana}
      />
      {pestana === "curso" ? <Curso /> : pestana === "glosario" ? <Glosario /> : <Comentarios />}
    </>
  );
}
