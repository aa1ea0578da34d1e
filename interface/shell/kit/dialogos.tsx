// Dialogs: the modal box that holds the focus, closes on Escape and asks before it throws away a changed
// form, its usual foot, and the confirmation that may ask for a reason.
import type { ComponentChildren } from "preact";
import { useId, useLayoutEffect, useRef, useState } from "preact/hooks";

import { t } from "../idioma";
import { Boton } from "./botones";
import { seguir_cambios, type CambiosFormulario } from "./cambios_formulario";
import { Campo } from "./campos";
import { Icono } from "./iconos";
import { apilar, desapilar, dialogo_arriba, enfocar_borde, GUARDIA, puede_volver_el_foco, type DialogoAbierto } from "./pila_dialogos";

/** The fields a dialog gives the focus to when it opens. */
const CAMPO_ENFOCABLE = "input:not([disabled]), select:not([disabled]), textarea:not([disabled])";

/**
 * A modal dialog over a veil. While it is open it is the only live part of the page (see
 * pila_dialogos.ts): the focus stays inside it and nothing behind it hears a key or a press. Escape, a
 * press on the veil and the close button close it, except when the user has changed its form (see
 * cambios_formulario.ts): then they ask first whether to throw away what was typed. `guardaLoEscrito`
 * false closes at once (a confirmation, whose reason is no work to keep). The dialog is named by its
 * title for assistive technology.
 */
export function Dialogo(props: {
  titulo: ComponentChildren;
  tam?: "angosto" | "ancho";
  pie?: ComponentChildren;
  alCerrar: () => void;
  guardaLoEscrito?: boolean;
  children?: ComponentChildren;
}) {
  const velo = useRef<HTMLDivElement>(null);
  const caja = useRef<HTMLDivElement>(null);
  const cambios = useRef<CambiosFormulario | null>(null);
  const id_titulo = useId();
  const [preguntando, poner_preguntando] = useState(false);
  const al_cerrar = useRef(props.alCerrar);
  al_cerrar.current = props.alCerrar;
  const guarda = props.guardaLoEscrito !== false;
  /** Escape, the veil and the close button. */
  const pedir_cierre = useRef(() => {});
  pedir_cierre.current = () => {
    if (guarda && cambios.current?.cambiado()) poner_preguntando(true);
    else al_cerrar.current();
  };

  useLayoutEffect(() => {
    const raiz = caja.current!;
    const abierto: DialogoAbierto = { velo: velo.current!, caja: raiz, escape: () => pedir_cierre.current() };
    const previo = document.activeElement;
    apilar(abierto);
    cambios.current = seguir_cambios(raiz);
    let espera: MutationObserver | null = null;
    const campo = () => raiz.querySelector<HTMLElement>(CAMPO_ENFOCABLE);
    // A dialog that opens under another (both in one drawing) leaves the focus to the one on top.
    const arriba = dialogo_arriba() === abierto;
    const primero = campo() ?? raiz.querySelector<HTMLElement>("button:not([disabled]):not(.modal-cerrar)");
    if (arriba) primero?.focus();
    // A form drawn once its data has loaded: its first field takes the focus when it appears, unless
    // the user has moved the focus meanwhile (else Enter would press the footer's first button).
    if (arriba && !campo() && typeof MutationObserver !== "undefined") {
      const provisional = document.activeElement;
      espera = new MutationObserver(() => {
        if (document.activeElement !== provisional) {
          espera?.disconnect();
          return;
        }
        const aparecido = campo();
        if (!aparecido) return;
        espera?.disconnect();
        aparecido.focus();
      });
      espera.observe(raiz, { childList: true, subtree: true });
    }
    return () => {
      espera?.disconnect();
      cambios.current?.soltar();
      desapilar(abierto);
      if (puede_volver_el_foco(previo)) previo.focus();
    };
  }, []);

  const clases = ["modal"];
  if (props.tam) clases.push(props.tam);
  // The guards at both ends of the box take a focus that Tab carries past its first or last element
  // (a date's last part, an element the engine counts and the list does not) and hand it on.
  const guardia = (atras: boolean) => (
    <span class={GUARDIA} tabIndex={0} onFocus={() => caja.current && enfocar_borde(caja.current, atras)} />
  );
  return (
    <div
      class="velo"
      ref={velo}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) pedir_cierre.current();
      }}
    >
      <div class={clases.join(" ")} role="dialog" aria-modal="true" aria-labelledby={id_titulo} ref={caja}>
        {guardia(true)}
        <div class="modal-cabecera">
          <h2 id={id_titulo}>{props.titulo}</h2>
          <button
            type="button"
            class="boton fantasma boton-icono modal-cerrar"
            aria-label={t("comun.cerrar")}
            title={t("comun.cerrar")}
            onClick={() => pedir_cierre.current()}
          >
            <Icono nombre="x-lg" />
          </button>
        </div>
        <div class="modal-cuerpo">{props.children}</div>
        {props.pie ? <div class="modal-pie">{props.pie}</div> : null}
        {guardia(false)}
        {preguntando ? (
          <ConfirmarConMotivo
            titulo={t("comun.descartarTitulo")}
            boton={t("comun.descartar")}
            cancelar={t("comun.seguirEditando")}
            peligro
            alConfirmar={() => al_cerrar.current()}
            alCerrar={() => poner_preguntando(false)}
          />
        ) : null}
      </div>
    </div>
  );
}

/**
 * The usual foot of a dialog: the button that closes it ("Cancelar", or "Cerrar" where there is nothing
 * to lose), any further buttons, then the primary one that does the dialog's work (none without `accion`).
 */
export function PieDialogo(props: {
  alCerrar: () => void;
  cerrar?: "cancelar" | "cerrar";
  /** The closing button's own text, in place of "Cancelar" or "Cerrar". */
  textoCerrar?: ComponentChildren;
  accion?: () => void;
  texto?: ComponentChildren;
  icono?: string;
  tipo?: "primario" | "peligro";
  deshabilitado?: boolean;
  children?: ComponentChildren;
}) {
  return (
    <>
      <Boton accion={props.alCerrar}>{props.textoCerrar ?? t(props.cerrar === "cerrar" ? "comun.cerrar" : "comun.cancelar")}</Boton>
      {props.children}
      {props.accion ? (
        <Boton
          tipo={props.tipo ?? "primario"}
          icono={props.icono}
          deshabilitado={props.deshabilitado}
          accion={props.accion}
        >
          {props.texto}
        </Boton>
      ) : null}
    </>
  );
}

export function ConfirmarConMotivo(props: {
  titulo: ComponentChildren;
  texto?: ComponentChildren;
  boton: ComponentChildren;
  peligro?: boolean;
  pideMotivo?: { etiqueta: ComponentChildren; minimo: number };
  /** The text of the button that closes without confirming ("Cancelar" unless told). */
  cancelar?: ComponentChildren;
  alConfirmar: (motivo: string) => void;
  alCerrar: () => void;
}) {
  const [motivo, poner_motivo] = useState("");
  const limpio = motivo.trim();
  const minimo = props.pideMotivo?.minimo ?? 0;
  const listo = !props.pideMotivo || limpio.length >= minimo;
  return (
    <Dialogo
      titulo={props.titulo}
      tam="angosto"
      alCerrar={props.alCerrar}
      guardaLoEscrito={false}
      pie={
        <PieDialogo
          alCerrar={props.alCerrar}
          textoCerrar={props.cancelar}
          tipo={props.peligro ? "peligro" : "primario"}
          deshabilitado={!listo}
          accion={() => {
            props.alConfirmar(props.pideMotivo ? limpio : "");
            props.alCerrar();
          }}
          texto={props.boton}
        />
      }
    >
      {props.texto ? <p>{props.texto}</p> : null}
      {props.pideMotivo ? (
        <Campo etiqueta={props.pideMotivo.etiqueta} ayuda={t("comun.minimoLetras", { n: minimo })}>
          <input
            type="text"
            maxLength={300}
            value={motivo}
            onInput={(e) => poner_motivo((e.currentTarget as HTMLInputElement).value)}
          />
        </Campo>
      ) : null}
    </Dialogo>
  );
}
