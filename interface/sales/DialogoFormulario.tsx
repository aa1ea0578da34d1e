// A dialog whose body is one form: "Cancelar" closes, "Guardar" (or Enter in a field) saves. The form
// does its own checks, so the browser's validation is off.
import type { ComponentChildren } from "preact";

import { t } from "../shell/idioma";
import { Boton, Dialogo } from "../shell/kit";

export function DialogoFormulario(props: {
  titulo: ComponentChildren;
  tam?: "angosto" | "ancho";
  ocupado: boolean;
  alGuardar: () => void;
  alCerrar: () => void;
  children?: ComponentChildren;
}) {
  return (
    <Dialogo
      titulo={props.titulo}
      tam={props.tam}
      alCerrar={props.alCerrar}
      pie={
        <>
          <Boton accion={props.alCerrar}>{t("comun.cancelar")}</Boton>
          <Boton tipo="primario" deshabilitado={props.ocupado} accion={() => props.alGuardar()}>
            {t("comun.guardar")}
          </Boton>
        </>
      }
    >
      <form
        class="formulario"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          props.alGuardar();
        }}
      >
        {props.children}
        <button type="submit" hidden />
      </form>
    </Dialogo>
  );
}
