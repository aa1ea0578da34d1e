// The pieces the tax screen's tabs share: the tab's card, the notice of missing exchange rates and a list
// row's delete button.
import type { ComponentChildren } from "preact";

import { t } from "../shell/idioma";
import { Boton, CajaAviso, ancho_acciones, type Columna } from "../shell/kit";
import type { Faltante } from "./iva";

export function AvisoFaltan(props: { faltan: Faltante[] }) {
  if (props.faltan.length === 0) return null;
  const monedas = [...new Set(props.faltan.map((f) => f.moneda))].join(", ");
  return <CajaAviso clase="atencion" titulo={t("impuestos.faltaCambio", { monedas })} texto={t("impuestos.faltaCambioTexto")} />;
}

export function Tarjeta(props: { titulo: ComponentChildren; control?: ComponentChildren; children?: ComponentChildren }) {
  return (
    <section class="tarjeta">
      <div class="fila entre">
        <h2>{props.titulo}</h2>
        {props.control ?? null}
      </div>
      {props.children}
    </section>
  );
}

/** The small delete button of a list row: deletes at once, without confirmation. */
export function BotonEliminar(props: { ocupado: boolean; borrar: () => Promise<void>; ejecutar: (op: () => Promise<unknown>, texto?: string) => Promise<boolean> }) {
  return (
    <Boton chico icono="trash3" deshabilitado={props.ocupado} accion={() => void props.ejecutar(props.borrar, t("comun.eliminado"))}>
      {t("comun.eliminar")}
    </Boton>
  );
}

/** A long list's column of the row's delete button; the row's place is marked first, so the rows around
 * it stay in view once it is gone. */
export function columna_eliminar<F>(props: {
  ocupado: boolean;
  ejecutar: (op: () => Promise<unknown>, texto?: string) => Promise<boolean>;
  actuar_en: (fila: F) => void;
  borrar: (fila: F) => Promise<void>;
}): Columna<F> {
  return {
    titulo: "",
    acciones: true,
    ancho: ancho_acciones(1),
    celda: (f) => (
      <BotonEliminar
        ocupado={props.ocupado}
        ejecutar={props.ejecutar}
        borrar={() => {
          props.actuar_en(f);
          return props.borrar(f);
        }}
      />
    ),
  };
}
