// The tab "Gastos": the expenses with their state, filters by state and category, and the actions
// that open the new-expense, payment and detail dialogs or void an expense.
import { useState } from "preact/hooks";

import { leer_categorias } from "../accounts";
import { hoy } from "../ledger/fechas";
import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import {
  ancho_acciones,
  ancho_etiquetas,
  ancho_fechas,
  ANCHO_MONTO,
  Boton,
  Campo,
  ConfirmarConMotivo,
  EstadoVacio,
  Etiqueta,
  FallaCarga,
  Icono,
  SelectorFilas,
  TablaLarga,
  usar_lista_paginada,
} from "../shell/kit";
import { DetalleGasto } from "./DetalleGasto";
import { estado_visto } from "./formulario_gasto";
import { anular_gasto, consulta_gastos, hay_gastos, type FilaGasto } from "./gastos";
import { NuevoGasto } from "./NuevoGasto";
import { PagarGasto } from "./PagarGasto";

const FILTROS_ESTADO = ["todos", "pendiente", "pagado", "anulado"] as const;

const COLOR_ESTADO: Record<string, "verde" | "gris" | "rojo" | "ambar"> = {
  pagado: "verde",
  anulado: "gris",
  vencido: "rojo",
  pendiente: "ambar",
};

const SIN_FILAS: FilaGasto[] = [];

const valor = (e: Event) => (e.currentTarget as HTMLSelectElement).value;

export function ListaGastos() {
  const { dinero, fecha } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const carga = usar_carga(async () => ({ hay: await hay_gastos(), categorias: await leer_categorias("egreso") }));
  const [estado, poner_estado] = useState<string>("todos");
  const [categoria, poner_categoria] = useState("");
  const lista = usar_lista_paginada<FilaGasto>(consulta_gastos(estado, categoria));
  const [nuevo, poner_nuevo] = useState(false);
  const [pagando, poner_pagando] = useState<FilaGasto | null>(null);
  const [detalle, poner_detalle] = useState<FilaGasto | null>(null);
  const [anulando, poner_anulando] = useState<FilaGasto | null>(null);
  const dia = hoy();

  const hay = carga.datos?.hay ?? null;
  const boton_nuevo = (
    <Boton tipo="primario" icono="plus-lg" accion={() => poner_nuevo(true)}>
      {t("gastos.nuevo")}
    </Boton>
  );

  return (
    <div>
      <div class="fila entre">
        <div class="formulario" style={{ flex: 1, gridTemplateColumns: "repeat(auto-fill, minmax(170px, 220px))" }}>
          <Campo etiqueta={t("comun.estado")}>
            <select name="estado" value={estado} onChange={(e) => poner_estado(valor(e))}>
              {FILTROS_ESTADO.map((v) => (
                <option key={v} value={v}>
                  {t(`estados.${v}`)}
                </option>
              ))}
            </select>
          </Campo>
          <Campo etiqueta={t("gastos.categoria")}>
            <SelectorFilas
              filas={carga.datos?.categorias ?? []}
              texto={(c) => c.nombre}
              valor={categoria}
              alCambiar={poner_categoria}
              vacio={t("comun.todas")}
              name="categoria"
            />
          </Campo>
        </div>
        {boton_nuevo}
      </div>
      <FallaCarga falla={carga.falla ?? lista.falla} />
      {hay === false ? (
        <div class="tarjeta">
          <EstadoVacio icono="cart3" titulo={t("gastos.vacioTitulo")} texto={t("gastos.vacioTexto")} accion={boton_nuevo} />
        </div>
      ) : null}
      {hay === true ? (
        <TablaLarga
          filas={lista.filas ?? SIN_FILAS}
          clave={(g) => g.id}
          etiqueta={t("reportes.origenes.gasto")}
          alAbrir={(g) => poner_detalle(g)}
          columnas={[
            { titulo: t("gastos.fecha"), fecha: true, ancho: ancho_fechas(fecha), celda: (g) => fecha(g.fecha) },
            { titulo: t("gastos.proveedor"), celda: (g) => g.proveedor ?? "—" },
            {
              titulo: t("gastos.descripcion"),
              celda: (g) => (
                <>
                  {g.descripcion}
                  {g.adjuntos > 0 ? (
                    <>
                      {" "}
                      <Icono nombre="paperclip" tam={12} titulo={t("adjuntos.titulo")} />
                    </>
                  ) : null}
                </>
              ),
            },
            { titulo: t("gastos.categoria"), celda: (g) => g.categoria },
            {
              titulo: t("gastos.vence"),
              fecha: true,
              ancho: ancho_fechas(fecha),
              celda: (g) =>
                g.vence ? (
                  <span class={estado_visto(g, dia) === "vencido" ? "negativo" : undefined}>{fecha(g.vence)}</span>
                ) : (
                  ""
                ),
            },
            {
              titulo: t("comun.estado"),
              ancho: ancho_etiquetas([t("comun.estado"), ...Object.keys(COLOR_ESTADO).map((e) => t(`estados.${e}`))]),
              celda: (g) => {
                const visto = estado_visto(g, dia);
                return <Etiqueta color={COLOR_ESTADO[visto]}>{t(`estados.${visto}`)}</Etiqueta>;
              },
            },
            { titulo: t("gastos.total"), num: true, ancho: ANCHO_MONTO, celda: (g) => dinero(g.total_c, g.moneda) },
            {
              titulo: "",
              acciones: true,
              ancho: ancho_acciones(3),
              celda: (g) => (
                // Any button of the row marks it as the one acted on, so it stays in view after the books change.
                <div class="fila" onClickCapture={() => lista.actuar_en(g)}>
                  <Boton tipo="fantasma" chico icono="paperclip" etiqueta={t("adjuntos.titulo")} accion={() => poner_detalle(g)} />
                  {g.estado === "pendiente" ? (
                    <Boton chico icono="cash-coin" etiqueta={t("gastos.pagar")} accion={() => poner_pagando(g)}>
                      {t("gastos.pagar")}
                    </Boton>
                  ) : null}
                  {g.estado === "pagado" ? (
                    <Boton chico icono="eye" etiqueta={t("gastos.pagosHechos")} accion={() => poner_pagando(g)}>
                      {t("gastos.pagosHechos")}
                    </Boton>
                  ) : null}
                  {g.estado !== "anulado" ? (
                    <Boton
                      tipo="fantasma"
                      chico
                      icono="x-circle"
                      etiqueta={t("gastos.anular")}
                      deshabilitado={ocupado}
                      accion={() => poner_anulando(g)}
                    />
                  ) : null}
                </div>
              ),
            },
          ]}
        />
      ) : null}
      {nuevo ? <NuevoGasto alCerrar={() => poner_nuevo(false)} /> : null}
      {pagando ? <PagarGasto gasto={pagando} alCerrar={() => poner_pagando(null)} /> : null}
      {detalle ? <DetalleGasto gasto={detalle} alCerrar={() => poner_detalle(null)} /> : null}
      {anulando ? (
        <ConfirmarConMotivo
          titulo={t("gastos.anular")}
          texto={anulando.pagado_c > 0 ? t("gastos.anularConPagos") : t("gastos.anularTexto")}
          boton={t("gastos.anular")}
          peligro
          pideMotivo={{ etiqueta: t("documentos.motivoAnulacion"), minimo: 5 }}
          alConfirmar={(motivo) => void ejecutar(() => anular_gasto(anulando.id, motivo), t("documentos.anulada"), "gasto")}
          alCerrar={() => poner_anulando(null)}
        />
      ) : null}
    </div>
  );
}
