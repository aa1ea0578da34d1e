// A dialog whose body is one form: "Cancelar" closes, "Guardar" (or Enter in a field) saves. The form
// does its own checks, so the browser's validation is off.
import type { ComponentChildren } from "preact";

import { t } from "../shell/idioma";
import { Dialogo, PieDialogo } from "../shell/kit";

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
        <PieDialogo
          alCerrar={props.alCerrar}
          deshabilitado={props.ocupado}
          accion={() => props.alGuardar()}
          texto={t("comun.guardar")}
        />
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
