// The section Contabilidad ("Modo contador"): the journal entries, the opening balances, the chart of
// accounts and the general ledger, one tab each.
import { useMemo, useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import {
  Boton,
  ConfirmarConMotivo,
  Dialogo,
  Encabezado,
  EstadoVacio,
  Etiqueta,
  FallaCarga,
  Pestanas,
  TablaDatos,
  TablaLarga,
  ancho_fechas,
  ANCHO_MONTO,
  ancho_acciones,
  usar_lista_paginada,
} from "../shell/kit";
import { EditorAsiento } from "./EditorAsiento";
import { fecha_del_acto } from "./asientos";
import {
  borrar_borrador,
  consulta_asientos,
  leer_lineas_asiento,
  mayorizar_borrador,
  revertir_asiento,
  type FilaAsiento,
} from "./libro";
import { PlanCuentas, SaldosIniciales } from "./PantallasCuentas";
import { VistaLibroMayor } from "./VistaLibroMayor";

export const VISTAS_CONTABILIDAD = ["asientos", "saldoInicial", "plan", "mayor"] as const;
export type VistaContabilidad = (typeof VISTAS_CONTABILIDAD)[number];

/** The tab to show: the view when it is one of the section's, else the entries. */
export function vista_contabilidad(vista: string | null): VistaContabilidad {
  return (VISTAS_CONTABILIDAD as readonly string[]).includes(vista ?? "") ? (vista as VistaContabilidad) : "asientos";
}

export function PantallaContabilidad() {
  const { vista, irA } = usar_contexto();
  const actual = vista_contabilidad(vista);
  return (
    <div>
      <Encabezado titulo={t("secciones.contabilidad")} texto={t("contabilidad.texto")} />
      <Pestanas
        opciones={VISTAS_CONTABILIDAD.map((v) => ({ valor: v, texto: t(`contabilidad.vistas.${v}`) }))}
        valor={actual}
        alCambiar={(v) => irA("contabilidad", v)}
      />
      {actual === "asientos" ? <ListaAsientos /> : null}
      {actual === "saldoInicial" ? <SaldosIniciales /> : null}
      {actual === "plan" ? <PlanCuentas /> : null}
      {actual === "mayor" ? <VistaLibroMayor /> : null}
    </div>
  );
}

/** The text of an origin under `reportes.origenes`, or the origin itself. */
export function texto_origen(origen: string): string {
  return t(`reportes.origenes.${origen}`, { defaultValue: origen });
}

/** The badge colour of an entry's state: green posted, grey draft, amber reversed. */
const color_estado = (estado: string) => (estado === "mayorizado" ? "verde" : estado === "borrador" ? "gris" : "ambar");

/** Which actions an entry offers. */
export function acciones_asiento(a: Pick<FilaAsiento, "estado" | "origen">): {
  mayorizar: boolean;
  eliminar: boolean;
  revertir: boolean;
} {
  const borrador = a.estado === "borrador";
  return {
    mayorizar: borrador,
    eliminar: borrador && a.origen === "manual",
    revertir: a.estado === "mayorizado" && (a.origen === "manual" || a.origen === "apertura"),
  };
}

export function ListaAsientos() {
  const { ajustes, dinero, fecha } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  // Every entry of the main currency, read a page at a time as the list scrolls.
  const consulta = useMemo(() => consulta_asientos(ajustes.moneda), [ajustes.moneda]);
  const lista = usar_lista_paginada<FilaAsiento>(consulta);
  const [editor, poner_editor] = useState(false);
  const [viendo, poner_viendo] = useState<FilaAsiento | null>(null);
  const [revirtiendo, poner_revirtiendo] = useState<FilaAsiento | null>(null);
  /** Opens an entry's view, or its reversal, keeping its row in view after the books change. */
  const con_fila = (a: FilaAsiento, abrir: (a: FilaAsiento) => void) => {
    lista.actuar_en(a);
    abrir(a);
  };

  return (
    <div>
      <div class="fila entre">
        <p class="muted">{t("contabilidad.asientosTexto")}</p>
        <Boton tipo="primario" icono="plus-lg" accion={() => poner_editor(true)}>
          {t("contabilidad.nuevoAsiento")}
        </Boton>
      </div>
      <FallaCarga falla={lista.falla} />
      {lista.total === 0 ? (
        <div class="tarjeta">
          <EstadoVacio icono="journal-text" titulo={t("contabilidad.vacioTitulo")} texto={t("contabilidad.vacioTexto")} />
        </div>
      ) : null}
      {lista.filas && lista.total !== 0 ? (
        <TablaLarga
          filas={lista.filas}
          clave={(a) => a.id}
          etiqueta={t("contabilidad.vistas.asientos")}
          alAbrir={(a) => con_fila(a, poner_viendo)}
          columnas={[
            { titulo: "#", num: true, ancho: 72, celda: (a) => a.numero },
            { titulo: t("contabilidad.fecha"), fecha: true, ancho: ancho_fechas(fecha), celda: (a) => fecha(a.fecha) },
            { titulo: t("contabilidad.descripcion"), celda: (a) => a.descripcion },
            { titulo: t("contabilidad.origen"), ancho: "15%", celda: (a) => texto_origen(a.origen) },
            {
              titulo: t("comun.estado"),
              ancho: 120,
              celda: (a) => (
                <Etiqueta color={color_estado(a.estado)}>
                  {t(`estados.${a.estado}`)}
                </Etiqueta>
              ),
            },
            { titulo: t("contabilidad.monto"), num: true, ancho: ANCHO_MONTO, celda: (a) => dinero(a.total_c, a.moneda) },
            {
              titulo: "",
              acciones: true,
              ancho: ancho_acciones(3),
              celda: (a) => {
                const puede = acciones_asiento(a);
                return (
                  <div class="fila">
                    <Boton tipo="fantasma" chico icono="eye" etiqueta={t("documentos.ver")} accion={() => con_fila(a, poner_viendo)} />
                    {puede.mayorizar ? (
                      <Boton
                        chico
                        icono="check-lg"
                        deshabilitado={ocupado}
                        accion={() => {
                          lista.actuar_en(a);
                          void ejecutar(() => mayorizar_borrador(a.id), t("comun.guardado"));
                        }}
                      >
                        {t("contabilidad.mayorizar")}
                      </Boton>
                    ) : null}
                    {puede.eliminar ? (
                      <Boton
                        chico
                        tipo="peligro"
                        icono="trash3"
                        deshabilitado={ocupado}
                        accion={() => void ejecutar(() => borrar_borrador(a.id), t("comun.eliminado"))}
                      >
                        {t("comun.eliminar")}
                      </Boton>
                    ) : null}
                    {puede.revertir ? (
                      <Boton chico icono="arrow-counterclockwise" deshabilitado={ocupado} accion={() => con_fila(a, poner_revirtiendo)}>
                        {t("contabilidad.revertir")}
                      </Boton>
                    ) : null}
                  </div>
                );
              },
            },
          ]}
        />
      ) : null}
      {editor ? <EditorAsiento alCerrar={() => poner_editor(false)} /> : null}
      {viendo ? <VerAsiento asiento={viendo} alCerrar={() => poner_viendo(null)} /> : null}
      {revirtiendo ? (
        <ConfirmarConMotivo
          titulo={t("contabilidad.revertir")}
          texto={t("contabilidad.revertirTexto")}
          boton={t("contabilidad.revertir")}
          pideMotivo={{ etiqueta: t("contabilidad.motivo"), minimo: 3 }}
          alConfirmar={(motivo) =>
            void ejecutar(() => revertir_asiento(revirtiendo.id, fecha_del_acto(revirtiendo.fecha), motivo), t("comun.guardado"))
          }
          alCerrar={() => poner_revirtiendo(null)}
        />
      ) : null}
    </div>
  );
}

function VerAsiento(props: { asiento: FilaAsiento; alCerrar: () => void }) {
  const { dinero, fecha } = usar_contexto();
  const a = props.asiento;
  const lineas = usar_carga(() => leer_lineas_asiento(a.id), [a.id]);
  const monto = (c: number) => (c === 0 ? "" : dinero(c, a.moneda));
  return (
    <Dialogo titulo={`${t("contabilidad.asiento")} #${a.numero}`} alCerrar={props.alCerrar}>
      <p class="muted">
        {fecha(a.fecha)} · {a.descripcion}
      </p>
      <FallaCarga falla={lineas.falla} />
      <TablaDatos
        filas={(lineas.datos ?? []).map((l, i) => ({ ...l, i }))}
        clave={(l) => l.i}
        columnas={[
          { titulo: t("contabilidad.cuenta"), celda: (l) => `${l.codigo} · ${l.nombre}` },
          { titulo: t("contabilidad.detalle"), celda: (l) => l.detalle ?? "" },
          { titulo: t("contabilidad.debe"), num: true, celda: (l) => monto(l.debe_c) },
          { titulo: t("contabilidad.haber"), num: true, celda: (l) => monto(l.haber_c) },
        ]}
      />
    </Dialogo>
  );
}
