// The dialog "Recordatorio de pago": the message, editable, sent through the user's mail program as a
// mailto: link or copied to the clipboard. Either way the invoice's reminder date is stamped.
import { useRef, useState } from "preact/hooks";

import { abrir_enlace_externo } from "../shell/errores";
import { usar_contexto } from "../shell/contexto";
import { usar_accion } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, Campo, Dialogo } from "../shell/kit";
import { enlace_correo, marcar_recordatorio, type FilaPorCobrar } from "./por_cobrar";
import { copiar_texto, texto_recordatorio } from "./recordatorio";

export function DialogoRecordatorio(props: { fila: FilaPorCobrar; alCerrar: () => void }) {
  const { ajustes, dinero, avisar } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const f = props.fila;
  const [mensaje, poner_mensaje] = useState(() => texto_recordatorio(f, ajustes.empresa?.nombre ?? "", dinero));
  const campo = useRef<HTMLTextAreaElement>(null);

  const copiar = async () => {
    if (!(await copiar_texto(mensaje, campo.current))) {
      // Nothing was copied: say so, leave the message selected to copy by hand, stamp nothing.
      campo.current?.focus();
      campo.current?.select();
      avisar(t("recordatorio.noSeCopio"), "error");
      return;
    }
    await ejecutar(() => marcar_recordatorio(f.id), t("recordatorio.copiado"));
  };

  const abrir_correo = async () => {
    const asunto = t("recordatorio.asunto", { numero: f.numero ?? "" });
    await abrir_enlace_externo(enlace_correo(f.correo, asunto, mensaje));
    if (await ejecutar(() => marcar_recordatorio(f.id))) props.alCerrar();
  };

  return (
    <Dialogo
      titulo={t("recordatorio.titulo")}
      alCerrar={props.alCerrar}
      pie={
        <>
          <Boton icono="clipboard" deshabilitado={ocupado} accion={() => void copiar()}>
            {t("recordatorio.copiar")}
          </Boton>
          <Boton tipo="primario" icono="envelope" deshabilitado={ocupado} accion={() => void abrir_correo()}>
            {t("recordatorio.abrirCorreo")}
          </Boton>
        </>
      }
    >
      <p class="muted">{t("recordatorio.explicacion")}</p>
      <Campo etiqueta={t("recordatorio.mensaje")} ancho>
        <textarea
          ref={campo}
          name="mensaje"
          rows={12}
          value={mensaje}
          onInput={(e) => poner_mensaje((e.currentTarget as HTMLTextAreaElement).value)}
        />
      </Campo>
    </Dialogo>
  );
}
