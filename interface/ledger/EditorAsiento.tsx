// The dialog "Nuevo asiento": a manual entry typed line by line, saved as a draft or posted.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga, usar_renglones } from "../shell/ganchos";
import { t, texto_en } from "../shell/idioma";
import { Boton, Campo, Dialogo, error_monto, FallaCarga, Icono, PieDialogo, SelectorFilas, SelectorMoneda } from "../shell/kit";
import { escribir_lado, resumir_editor, type RenglonEditor } from "./editor_asiento";
import { hoy } from "./fechas";
import { es_fecha } from "./valores";
import { guardar_asiento_manual } from "./libro";
import { cuentas_imputables } from "./plan_cuentas";

let ultima_clave = 0;
const renglon_vacio = (): RenglonEditor => ({ clave: ++ultima_clave, cuenta_id: "", detalle: "", debe: "", haber: "" });

const valor = (e: Event) => (e.currentTarget as HTMLInputElement).value;

export function EditorAsiento(props: { alCerrar: () => void }) {
  const { ajustes, dinero } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const cuentas = usar_carga(() => cuentas_imputables());
  const [fecha, poner_fecha] = useState(hoy);
  const [moneda, poner_moneda] = useState(ajustes.moneda);
  const [descripcion, poner_descripcion] = useState("");
  const { renglones, cambiar, agregar, quitar, puede_quitar } = usar_renglones<RenglonEditor>(
    () => [renglon_vacio(), renglon_vacio()],
    renglon_vacio,
    2,
  );
  const resumen = resumir_editor(renglones, fecha, moneda);

  const guardar = async (mayorizar: boolean) => {
    const hecho = await ejecutar(
      () =>
        guardar_asiento_manual({
          fecha,
          // Stored texts are Spanish whatever the interface language.
          descripcion: descripcion.trim() || texto_en("es", "contabilidad.asientoManual"),
          moneda,
          lineas: resumen.lineas,
          mayorizar,
        }),
      t("comun.guardado"),
      "asiento",
    );
    if (hecho) props.alCerrar();
  };

  return (
    <Dialogo
      titulo={t("contabilidad.nuevoAsiento")}
      tam="ancho"
      alCerrar={props.alCerrar}
      pie={
        <PieDialogo
          alCerrar={props.alCerrar}
          deshabilitado={!resumen.puede_mayorizar || ocupado}
          accion={() => void guardar(true)}
          texto={t("contabilidad.mayorizar")}
        >
          <Boton deshabilitado={!resumen.puede_borrador || ocupado} accion={() => void guardar(false)}>
            {t("contabilidad.guardarBorrador")}
          </Boton>
        </PieDialogo>
      }
    >
      <FallaCarga falla={cuentas.falla} />
      <div class="formulario">
        <Campo etiqueta={t("contabilidad.fecha")} error={es_fecha(fecha) ? null : t("errores.fecha_invalida")}>
          <input type="date" value={fecha} onInput={(e) => poner_fecha(valor(e))} />
        </Campo>
        <Campo etiqueta={t("contabilidad.moneda")}>
          <SelectorMoneda valor={moneda} monedas={ajustes.monedas} alCambiar={poner_moneda} />
        </Campo>
        <Campo etiqueta={t("contabilidad.descripcion")} ancho>
          <input type="text" maxLength={200} value={descripcion} onInput={(e) => poner_descripcion(valor(e))} />
        </Campo>
      </div>
      <div class="tabla-marco">
        <table class="tabla tabla-editable">
          <colgroup>
            <col style={{ width: "36%" }} />
            <col />
            <col style={{ width: "17%" }} />
            <col style={{ width: "17%" }} />
            <col style={{ width: "44px" }} />
          </colgroup>
          <thead>
            <tr>
              <th>{t("contabilidad.cuenta")}</th>
              <th>{t("contabilidad.detalle")}</th>
              <th class="num">{t("contabilidad.debe")}</th>
              <th class="num">{t("contabilidad.haber")}</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {renglones.map((r) => (
              <tr key={r.clave}>
                <td>
                  <SelectorFilas
                    filas={cuentas.datos ?? []}
                    texto={(c) => `${c.codigo} · ${c.nombre}`}
                    valor={r.cuenta_id}
                    alCambiar={(cuenta_id) => cambiar(r.clave, (x) => ({ ...x, cuenta_id }))}
                    vacio={t("comun.sinElegir")}
                    etiqueta={t("contabilidad.cuenta")}
                  />
                </td>
                <td>
                  <input
                    type="text"
                    aria-label={t("contabilidad.detalle")}
                    value={r.detalle}
                    onInput={(e) => {
                      const detalle = valor(e);
                      cambiar(r.clave, (x) => ({ ...x, detalle }));
                    }}
                  />
                </td>
                {(["debe", "haber"] as const).map((lado) => (
                  <td key={lado} class="num">
                    <input
                      type="text"
                      inputMode="decimal"
                      class="num"
                      aria-label={t(`contabilidad.${lado}`)}
                      aria-invalid={error_monto(r[lado], moneda) !== null}
                      title={error_monto(r[lado], moneda) ?? undefined}
                      value={r[lado]}
                      onInput={(e) => {
                        const texto = valor(e);
                        cambiar(r.clave, (x) => escribir_lado(x, lado, texto));
                      }}
                    />
                  </td>
                ))}
                <td>
                  <Boton
                    tipo="fantasma"
                    chico
                    icono="trash3"
                    etiqueta={t("contabilidad.quitarRenglon")}
                    deshabilitado={!puede_quitar}
                    accion={() => quitar(r.clave)}
                  />
                </td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <td colSpan={2} class="sin-corte">
                {t("contabilidad.diferencia")}: {dinero(resumen.diferencia_c, moneda)}
              </td>
              <td class="num">{dinero(resumen.debe_c, moneda)}</td>
              <td class="num">{dinero(resumen.haber_c, moneda)}</td>
              <td />
            </tr>
          </tfoot>
        </table>
      </div>
      <div class="fila entre">
        <Boton icono="plus-lg" accion={agregar}>
          {t("contabilidad.agregarRenglon")}
        </Boton>
        {resumen.ilegible ? (
          <span class="chico negativo" role="alert">
            <Icono nombre="exclamation-triangle" tam={14} />{" "}
            {renglones.map((r) => error_monto(r.debe, moneda) ?? error_monto(r.haber, moneda)).find((e) => e !== null)}
          </span>
        ) : resumen.no_cuadra ? (
          <span class="chico negativo" role="status">
            <Icono nombre="exclamation-triangle" tam={14} /> {t("contabilidad.noCuadra")}
          </span>
        ) : null}
      </div>
    </Dialogo>
  );
}
