// The review of a statement file before its lines are stored: which column is each field, the order of
// its dates and a card's sign convention (the user corrects any of them and the same text is parsed
// again, below the same header), how many lines above the header were passed over, the columns the
// header does not name, how the file's balance column checked the rows, how the signs and the date
// order were decided when the file does not say, the rows that could not be read (by the file's line
// where each starts) and the rows of totals set apart, the lines read and, for a possible duplicate
// (already stored, or repeated in the file), the tick that keeps it anyway.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { ancho_fechas, ANCHO_MONTO, CajaAviso, Campo, Dialogo, PieDialogo, TablaLarga } from "../shell/kit";
import {
  analizar_extracto,
  type CampoExtracto,
  type ExtractoLeido,
  type LineaLeida,
  type MapaColumnas,
  type OpcionesLectura,
  type OrdenFechas,
} from "./analizar_extracto";
import { importar_lineas } from "./lineas_banco";

/** The fields the user maps by hand, in the order of the dialog. */
const CAMPOS_REVISION: readonly CampoExtracto[] = ["fecha", "descripcion", "monto", "debito", "credito", "referencia", "tipo", "saldo"];
const ERRORES_A_LA_VISTA = 8;
const RESUMENES_A_LA_VISTA = 8;
const ORDENES: readonly OrdenFechas[] = ["dia", "mes"];

/** The current mapping with one field changed; every field is named (-1 when it has no column), so a
 * field the user removed is not recognised again from the header. */
export function mapa_con_cambio(mapa: MapaColumnas, campo: CampoExtracto, indice: number): MapaColumnas {
  const completo: MapaColumnas = {};
  for (const c of CAMPOS_REVISION) completo[c] = mapa[c] ?? -1;
  completo[campo] = indice;
  return completo;
}

/** The rows that could not be read; a header that names no date or amount column is said apart. */
function errores_de_fila(r: ExtractoLeido) {
  return r.errores.filter((e) => e.motivo !== "columnas");
}

/** The first row errors as one line, each by the file's line where its record starts: "fila 6: fecha
 * no válida · fila 9: …". */
export function resumen_errores(r: ExtractoLeido): string {
  return errores_de_fila(r)
    .slice(0, ERRORES_A_LA_VISTA)
    .map((e) => t("conciliacion.filaError", { fila: e.linea, motivo: t(`conciliacion.motivos.${e.motivo}`, e.datos) }))
    .join(" · ");
}

/** The title of the notice of rows of totals set apart, in the singular for one. */
export function titulo_resumenes(n: number): string {
  return n === 1 ? t("conciliacion.resumenesUna") : t("conciliacion.resumenesVarias", { n });
}

/** The rows of totals set apart, each by its line and its text: "fila 2 (SALDO ANTERIOR) · …". */
export function texto_resumenes(r: ExtractoLeido): string {
  const filas = r.resumenes
    .slice(0, RESUMENES_A_LA_VISTA)
    .map((f) => t("conciliacion.resumenFila", { fila: f.linea, texto: f.texto }))
    .join(" · ");
  return t("conciliacion.resumenesTexto", { filas });
}

/** How the sign of the amounts was read, and why, when the file decided it. */
export function texto_cargos(r: ExtractoLeido): string | null {
  if (r.cargos_por === null || r.cargos_positivos === null) return null;
  return t("conciliacion.cargosLeidos", {
    lectura: t(`conciliacion.lecturaCargos.${r.cargos_positivos ? "positivos" : "negativos"}`),
    razon: t(`conciliacion.razonCargos.${r.cargos_por}`),
  });
}

/** The toast once the lines are stored, in the singular for one. */
export function texto_guardadas(n: number): string {
  return n === 1 ? t("conciliacion.guardada") : t("conciliacion.guardadas", { n });
}

/** A column as the pickers offer it: its title, or its position when it has none. */
function nombre_de_columna(nombre: string, i: number): string {
  return nombre.trim() === "" ? t("conciliacion.sinTitulo", { n: i + 1 }) : nombre;
}

/** The title of the row errors' notice, in the singular for one. */
export function titulo_errores(n: number): string {
  return n === 1 ? t("conciliacion.filaConError") : t("conciliacion.filasConError", { n });
}

/** What the header does not name, when the mapping lacks the date or every amount column. */
export function columnas_que_faltan(mapa: MapaColumnas): "fecha" | "monto" | "ambas" | null {
  const fecha = mapa.fecha === undefined;
  const monto = mapa.monto === undefined && mapa.debito === undefined && mapa.credito === undefined;
  return fecha && monto ? "ambas" : fecha ? "fecha" : monto ? "monto" : null;
}

/** The tick's text of a possible duplicate: stored already, or repeated in the file. */
const texto_duplicada = (l: LineaLeida) =>
  t(l.duplicada_por === "archivo" ? "conciliacion.repetidaEnArchivo" : "conciliacion.posibleDuplicado");

export function RevisionExtracto(props: {
  cuenta_banco_id: string;
  /** The account's currency, in which the lines' amounts are shown. */
  moneda: string;
  archivo: string;
  texto: string;
  inicial: ExtractoLeido;
  alCerrar: () => void;
}) {
  const { avisar, error, dinero, fecha } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const [resultado, poner_resultado] = useState(props.inicial);
  const [marcadas, poner_marcadas] = useState<ReadonlySet<number>>(new Set());
  const [leyendo, poner_leyendo] = useState(false);
  // Only what the user chose is kept across parses: the rest is decided again from the new mapping.
  const [elegidas, poner_elegidas] = useState<OpcionesLectura>({});

  const leer_de_nuevo = async (mapa: MapaColumnas, opciones: OpcionesLectura) => {
    poner_leyendo(true);
    try {
      poner_resultado(await analizar_extracto(props.cuenta_banco_id, props.texto, mapa, resultado.encabezado, opciones));
    } catch (e) {
      avisar(error(e, "conciliacion"), "error");
    } finally {
      poner_leyendo(false);
    }
  };
  const remapear = (campo: CampoExtracto, indice: number) => leer_de_nuevo(mapa_con_cambio(resultado.mapa, campo, indice), elegidas);
  const cambiar_opcion = (cambio: OpcionesLectura) => {
    const nuevas = { ...elegidas, ...cambio };
    poner_elegidas(nuevas);
    return leer_de_nuevo(mapa_con_cambio(resultado.mapa, "fecha", resultado.mapa.fecha ?? -1), nuevas);
  };
  const faltan = columnas_que_faltan(resultado.mapa);
  const cargos = texto_cargos(resultado);
  const con_error = errores_de_fila(resultado);
  const marcar = (fila: number, si: boolean) =>
    poner_marcadas((m) => {
      const nuevo = new Set(m);
      if (si) nuevo.add(fila);
      else nuevo.delete(fila);
      return nuevo;
    });
  const guardar = async () => {
    const hecho = await ejecutar(async () => {
      const n = await importar_lineas(props.cuenta_banco_id, props.archivo, resultado.lineas, marcadas);
      avisar(texto_guardadas(n), "ok");
    }, undefined, "conciliacion");
    if (hecho) props.alCerrar();
  };

  return (
    <Dialogo
      titulo={t("conciliacion.revisar", { archivo: props.archivo })}
      tam="ancho"
      alCerrar={props.alCerrar}
      pie={
        <PieDialogo
          alCerrar={props.alCerrar}
          icono="check-lg"
          deshabilitado={resultado.lineas.length === 0 || ocupado || leyendo}
          accion={guardar}
          texto={t("conciliacion.guardarLineas")}
        />
      }
    >
      <p>{t("conciliacion.columnas")}</p>
      {resultado.encabezado > 1 ? (
        <p class="chico muted">{t("conciliacion.lineasOmitidas", { n: resultado.encabezado - 1, fila: resultado.linea_encabezado })}</p>
      ) : null}
      <div class="formulario">
        {CAMPOS_REVISION.map((campo) => (
          <Campo
            key={campo}
            etiqueta={t(`conciliacion.campos.${campo}`)}
            ayuda={campo === "descripcion" && faltan === null && resultado.mapa.descripcion === undefined ? t("conciliacion.sinDescripcion") : undefined}
          >
            <select
              name={`columna-${campo}`}
              value={String(resultado.mapa[campo] ?? -1)}
              disabled={leyendo}
              onChange={(e) => void remapear(campo, Number((e.currentTarget as HTMLSelectElement).value))}
            >
              <option value="-1">{t("conciliacion.omitir")}</option>
              {resultado.columnas.map((nombre, i) => (
                <option key={i} value={String(i)}>
                  {nombre_de_columna(nombre, i)}
                </option>
              ))}
            </select>
          </Campo>
        ))}
        {resultado.orden_fechas !== null ? (
          <Campo etiqueta={t("conciliacion.ordenFechas")}>
            <select
              name="orden-fechas"
              value={resultado.orden_fechas}
              disabled={leyendo}
              onChange={(e) => void cambiar_opcion({ orden_fechas: (e.currentTarget as HTMLSelectElement).value as OrdenFechas })}
            >
              {ORDENES.map((o) => (
                <option key={o} value={o}>
                  {t(`conciliacion.ordenes.${o}`)}
                </option>
              ))}
            </select>
          </Campo>
        ) : null}
        {resultado.cargos_positivos !== null ? (
          <Campo casilla etiqueta={t("conciliacion.cargosPositivos")}>
            <input
              type="checkbox"
              name="cargos-positivos"
              checked={resultado.cargos_positivos}
              disabled={leyendo}
              onChange={(e) => void cambiar_opcion({ cargos_positivos: (e.currentTarget as HTMLInputElement).checked })}
            />
          </Campo>
        ) : null}
      </div>
      {resultado.orden_fechas === "mes" ? <CajaAviso clase="info" texto={t("conciliacion.mesPrimero")} /> : null}
      {resultado.orden_supuesto ? (
        <CajaAviso clase="atencion" texto={t("conciliacion.ordenSupuesto", { orden: t(`conciliacion.ordenes.${resultado.orden_fechas ?? "dia"}`) })} />
      ) : null}
      {cargos !== null ? <CajaAviso clase="info" texto={cargos} /> : null}
      {resultado.saldo !== null ? (
        <CajaAviso
          clase="info"
          texto={t("conciliacion.saldoComprobado", {
            columna: nombre_de_columna(resultado.columnas[resultado.saldo.columna] ?? "", resultado.saldo.columna),
            cuadran: resultado.saldo.cuadran,
            comprobadas: resultado.saldo.comprobadas,
          })}
          accion={resultado.saldo.cuadran < resultado.saldo.comprobadas ? <span class="chico">{t("conciliacion.saldoSinCuadre")}</span> : undefined}
        />
      ) : null}
      {faltan !== null ? <CajaAviso clase="atencion" titulo={t("conciliacion.sinColumnasTitulo")} texto={t(`conciliacion.sinColumnas.${faltan}`)} /> : null}
      {con_error.length > 0 ? <CajaAviso clase="atencion" titulo={titulo_errores(con_error.length)} texto={resumen_errores(resultado)} /> : null}
      {resultado.resumenes.length > 0 ? (
        <CajaAviso clase="info" titulo={titulo_resumenes(resultado.resumenes.length)} texto={texto_resumenes(resultado)} />
      ) : null}
      {resultado.lineas.length > 0 ? (
        <TablaLarga<LineaLeida>
          filas={resultado.lineas}
          clave={(l) => l.fila}
          etiqueta={t("conciliacion.revisar", { archivo: props.archivo })}
          columnas={[
            { titulo: t("conciliacion.fila"), celda: (l) => l.linea ?? l.fila, num: true, ancho: 64 },
            { titulo: t("movimientos.fecha"), celda: (l) => fecha(l.fecha), fecha: true, ancho: ancho_fechas(fecha) },
            { titulo: t("movimientos.descripcion"), celda: (l) => l.descripcion },
            { titulo: t("movimientos.monto"), celda: (l) => dinero(l.monto_c, props.moneda), num: true, ancho: ANCHO_MONTO },
            {
              titulo: "",
              acciones: true,
              ancho: "32%",
              celda: (l) =>
                l.duplicada ? (
                  <label class="fila chico casilla-duplicada" title={texto_duplicada(l)}>
                    <input
                      type="checkbox"
                      name={`duplicada-${l.fila}`}
                      checked={marcadas.has(l.fila)}
                      onChange={(e) => marcar(l.fila, (e.currentTarget as HTMLInputElement).checked)}
                    />
                    <span>{texto_duplicada(l)}</span>
                  </label>
                ) : null,
            },
          ]}
        />
      ) : null}
    </Dialogo>
  );
}
