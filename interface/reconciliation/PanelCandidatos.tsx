// The candidates of one pending line, found when the user asks (nothing is precomputed), each with the
// button that pairs the line with it; below them, the category to create the missing movement with,
// which the user chooses: none is taken for them, and "Crear y conciliar" waits for it.
import { useState } from "preact/hooks";

import { leer_categorias } from "../accounts";
import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, Campo, Etiqueta, FallaCarga } from "../shell/kit";
import { conciliar, conciliar_con_categoria, conciliar_con_documento } from "./acciones";
import { buscar_coincidencias, type Candidato } from "./coincidencias";
import type { LineaBanco } from "./lineas_banco";

const BOTON_DE_CLASE = { movimiento: "conciliacion.confirmar", factura: "conciliacion.registrarCobro", gasto: "conciliacion.registrarPago" };

export function PanelCandidatos(props: { linea: LineaBanco; alConciliar?: () => void }) {
  const { linea } = props;
  const { fecha } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const tipo = linea.monto_c > 0 ? "ingreso" : "egreso";
  const candidatos = usar_carga(() => buscar_coincidencias(linea), [linea.id, linea.estado]);
  const categorias = usar_carga(() => leer_categorias(tipo), [tipo]);
  const [categoria, poner_categoria] = useState("");
  const lista_categorias = categorias.datos ?? [];
  // A choice that is no longer among the active categories counts as none.
  const elegida = lista_categorias.some((c) => c.id === categoria) ? categoria : "";

  const hecho = (listo: boolean) => {
    if (listo) props.alConciliar?.();
  };
  const elegir = (c: Candidato) =>
    ejecutar(
      () => (c.clase === "movimiento" ? conciliar(linea.id, c.id) : conciliar_con_documento(linea, c.clase, c.id)),
      t("conciliacion.conciliada"),
      "conciliacion",
    ).then(hecho);

  const datos = candidatos.datos;
  return (
    <div class="candidatos">
      <FallaCarga falla={candidatos.falla} />
      {datos && datos.lista.length === 0 ? <p class="chico muted">{t("conciliacion.sinCoincidencias")}</p> : null}
      {datos?.lista.map((c) => {
        const sugerido = c.clase === "movimiento" && c.id === datos.sugerido;
        return (
          <div key={`${c.clase}-${c.id}`} class="candidato entre">
            <div class="candidato-texto">
              <div class="fila">
                {sugerido ? <Etiqueta color="verde">{t("conciliacion.sugerida")}</Etiqueta> : null}
                <Etiqueta color="azul">{t(`conciliacion.clase.${c.clase}`)}</Etiqueta>
                <span>{c.texto}</span>
              </div>
              <div class="chico muted">
                <span class="sin-corte">{fecha(c.fecha)}</span> · <span class="sin-corte">{t("conciliacion.dias", { n: c.dias })}</span>
              </div>
            </div>
            <Boton chico tipo={sugerido ? "primario" : "normal"} deshabilitado={ocupado} accion={() => void elegir(c)}>
              {t(BOTON_DE_CLASE[c.clase])}
            </Boton>
          </div>
        );
      })}
      <div class="fila candidato-crear">
        <span class="chico muted">{t("conciliacion.crearMovimiento")}</span>
        <Campo etiqueta={<span class="solo-lector">{t("movimientos.categoria")}</span>}>
          <select
            name={`categoria-${linea.id}`}
            aria-label={t("movimientos.categoria")}
            value={elegida}
            onChange={(e) => poner_categoria((e.currentTarget as HTMLSelectElement).value)}
          >
            <option value="" disabled>
              {t("conciliacion.elegirCategoria")}
            </option>
            {lista_categorias.map((c) => (
              <option key={c.id} value={c.id}>
                {c.nombre}
              </option>
            ))}
          </select>
        </Campo>
        <Boton
          chico
          deshabilitado={ocupado || elegida === ""}
          accion={() => void ejecutar(() => conciliar_con_categoria(linea, elegida), t("conciliacion.conciliada")).then(hecho)}
        >
          {t("conciliacion.crear")}
        </Boton>
      </div>
    </div>
  );
}
