// The backup tab: save a copy under a password, restore one, and delete everything on this computer.
import { useEffect, useRef, useState } from "preact/hooks";

import { hoy } from "../../ledger/fechas";
import { cuenzo_borrar_todo, cuenzo_copia_guardar, cuenzo_copia_restaurar } from "../comandos";
import { usar_contexto } from "../contexto";
import { t } from "../idioma";
import { Boton, CajaAviso, Campo, ConfirmarConMotivo, Icono } from "../kit";
import { recargar_pagina } from "./recarga";
import { borrado_confirmado, copia_lista, LARGO_MINIMO_CLAVE, largo_clave, nombre_copia } from "./reglas";

/** How long the restore's success notice stays before the page reloads on the restored data. */
export const ESPERA_RECARGA_MS = 800;

const valor_de = (e: Event) => (e.currentTarget as HTMLInputElement).value;

function TarjetaGuardar() {
  const { avisar, error } = usar_contexto();
  const [clave, poner_clave] = useState("");
  const [repetida, poner_repetida] = useState("");
  const [ocupado, poner_ocupado] = useState(false);
  const distintas = repetida !== "" && repetida !== clave;

  const guardar = async () => {
    poner_ocupado(true);
    try {
      const guardada = await cuenzo_copia_guardar(clave, nombre_copia(hoy()));
      if (guardada === true) avisar(t("ajustes.copia.guardada"), "ok");
      // Saved or cancelled: the password leaves the screen.
      poner_clave("");
      poner_repetida("");
    } catch (e) {
      avisar(error(e, "copia"), "error");
    } finally {
      poner_ocupado(false);
    }
  };

  return (
    <section class="tarjeta">
      <h2>
        <Icono nombre="shield-lock" />
        <span>{t("ajustes.copia.titulo")}</span>
      </h2>
      <p class="muted">{t("ajustes.copia.texto")}</p>
      <CajaAviso clase="atencion" texto={t("ajustes.copia.limite")} />
      <div class="formulario">
        <Campo etiqueta={t("ajustes.copia.clave")} ayuda={t("ajustes.copia.claveAyuda")}>
          <input type="password" autocomplete="new-password" value={clave} onInput={(e) => poner_clave(valor_de(e))} />
        </Campo>
        <Campo etiqueta={t("ajustes.copia.repetir")} error={distintas ? t("ajustes.copia.noCoinciden") : null}>
          <input
            type="password"
            autocomplete="new-password"
            value={repetida}
            onInput={(e) => poner_repetida(valor_de(e))}
          />
        </Campo>
      </div>
      <div class="fila">
        <Boton
          tipo="primario"
          icono="download"
          deshabilitado={ocupado || !copia_lista(clave, repetida)}
          accion={() => void guardar()}
        >
          {t("ajustes.copia.guardar")}
        </Boton>
      </div>
    </section>
  );
}

function TarjetaRestaurar() {
  const { avisar, error } = usar_contexto();
  const [clave, poner_clave] = useState("");
  const [confirmando, poner_confirmando] = useState(false);
  const [ocupado, poner_ocupado] = useState(false);
  const reloj = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(reloj.current), []);

  const restaurar = async () => {
    poner_ocupado(true);
    try {
      const restaurada = await cuenzo_copia_restaurar(clave);
      if (restaurada === true) {
        avisar(t("ajustes.copia.restaurada"), "ok");
        reloj.current = setTimeout(recargar_pagina, ESPERA_RECARGA_MS);
      }
    } catch (e) {
      avisar(error(e, "copia"), "error");
    } finally {
      poner_ocupado(false);
    }
  };

  return (
    <section class="tarjeta">
      <h2>{t("ajustes.copia.restaurarTitulo")}</h2>
      <p class="muted">{t("ajustes.copia.restaurarTexto")}</p>
      <div class="formulario">
        <Campo etiqueta={t("ajustes.copia.claveDeLaCopia")}>
          <input type="password" autocomplete="off" value={clave} onInput={(e) => poner_clave(valor_de(e))} />
        </Campo>
      </div>
      <div class="fila">
        <Boton
          icono="upload"
          deshabilitado={ocupado || largo_clave(clave) < LARGO_MINIMO_CLAVE}
          accion={() => poner_confirmando(true)}
        >
          {t("ajustes.copia.restaurar")}
        </Boton>
      </div>
      {confirmando ? (
        <ConfirmarConMotivo
          titulo={t("ajustes.copia.restaurar")}
          texto={t("ajustes.copia.restaurarAviso")}
          boton={t("ajustes.copia.restaurar")}
          peligro
          alConfirmar={() => void restaurar()}
          alCerrar={() => poner_confirmando(false)}
        />
      ) : null}
    </section>
  );
}

function TarjetaBorrar() {
  const { avisar, error } = usar_contexto();
  const [texto, poner_texto] = useState("");
  const [confirmando, poner_confirmando] = useState(false);
  const [ocupado, poner_ocupado] = useState(false);

  const borrar = async () => {
    poner_ocupado(true);
    try {
      await cuenzo_borrar_todo(texto.trim());
      recargar_pagina();
    } catch (e) {
      avisar(error(e, "borrar"), "error");
      poner_ocupado(false);
    }
  };

  return (
    <section class="tarjeta">
      <h2>{t("ajustes.borrar.titulo")}</h2>
      <p class="muted">{t("ajustes.borrar.texto")}</p>
      <div class="formulario">
        <Campo etiqueta={t("ajustes.borrar.escribi")}>
          <input type="text" autocomplete="off" value={texto} onInput={(e) => poner_texto(valor_de(e))} />
        </Campo>
      </div>
      <div class="fila">
        <Boton
          tipo="peligro"
          icono="trash3"
          deshabilitado={ocupado || !borrado_confirmado(texto)}
          accion={() => poner_confirmando(true)}
        >
          {t("ajustes.borrar.boton")}
        </Boton>
      </div>
      {confirmando ? (
        <ConfirmarConMotivo
          titulo={t("ajustes.borrar.titulo")}
          texto={t("ajustes.borrar.ultimaVez")}
          boton={t("ajustes.borrar.boton")}
          peligro
          alConfirmar={() => void borrar()}
          alCerrar={() => poner_confirmando(false)}
        />
      ) : null}
    </section>
  );
}

export function AjustesCopia() {
  return (
    <>
      <TarjetaGuardar />
      <TarjetaRestaurar />
      <TarjetaBorrar />
    </>
  );
}
