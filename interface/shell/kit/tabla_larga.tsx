// A table for lists of any length (an account's general ledger over years): it draws only the rows in
// view and a few around them, with empty rows above and below that keep the scroll bar's length true,
// so every row stays reachable by scrolling and a list of tens of thousands of rows draws as fast as a
// short one. A jump (the scroll bar dragged, a new list) draws the rows in view first and the rows
// beyond its edges once that frame is painted, so what the user looks at is not held up by rows out of
// sight. Its rows are of one height: cells stay on one line (a long text is cut with an ellipsis
// and shown whole in its tooltip). The rows come either as one list or by position from a source that
// reads them a page at a time: then the table knows only their count, asks for the rows it is about to
// draw, and draws a row that has not arrived yet as an empty row of the same height. Its columns are
// fixed (a screen gives each column of dates, amounts, badges and buttons its width from the helpers
// below) and its row buttons show as icons, so the table fits its frame at every size and language
// without measuring itself.
import type { ComponentChildren } from "preact";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";

import { ancho_textos, CabeceraTabla, clases_columna, type Columna } from "./tabla";

/** A row's height until the first drawn row is measured (the style sheet's row of one line). */
export const ALTO_FILA = 37;
/** The frame's height until it is measured. */
const ALTO_MARCO = 600;
/** A cell's padding at each side in the long table (the style sheet's). */
const RELLENO_CELDA = 6;
/** Dates whose written forms are among the widest in every language (two-figure days, long months). */
const FECHAS_ANCHAS = ["2026-05-28", "2026-09-28", "2026-12-28"];
/** A date column's width: the widest of those dates as `fecha` writes them, and the cell's padding. */
export function ancho_fechas(fecha: (iso: string) => string): string {
  return ancho_textos(FECHAS_ANCHAS.map(fecha), 2 * RELLENO_CELDA + 2);
}
/** An amount column's width: room for millions with their separators, sign and symbol (a larger one is
 * cut with an ellipsis and shown whole in its tooltip). */
export const ANCHO_MONTO = `calc(12ch + ${2 * RELLENO_CELDA + 2}px)`;
/** A column of state badges: the widest of their texts with the badge's own padding. */
export function ancho_etiquetas(textos: readonly string[]): string {
  return ancho_textos(textos, 2 * RELLENO_CELDA + 22);
}
/** The width of a column of up to `botones` row buttons, each shown as its icon (its text its name and
 * tooltip), so a row's actions fit in every language. */
export function ancho_acciones(botones: number): string {
  return `${botones * 34 + 2 * RELLENO_CELDA}px`;
}

/** The rows in view of a frame of `alto_marco` px (one more for a row cut at each edge). */
export function filas_en_vista(alto_marco: number, alto_fila: number): number {
  return Math.ceil(Math.max(alto_marco, alto_fila) / alto_fila) + 1;
}

/** The rows to draw, [desde, hasta), for a frame scrolled by `desplazado` px of `alto_marco` px: those in
 * view and as many again beyond each edge, so a quick scroll finds them drawn already and the page never
 * holds more than three times the rows in view. */
export function ventana_filas(total: number, desplazado: number, alto_marco: number, alto_fila: number): [number, number] {
  const primera = Math.floor(Math.max(desplazado, 0) / alto_fila);
  const visibles = filas_en_vista(alto_marco, alto_fila);
  const desde = Math.min(Math.max(primera - visibles, 0), Math.max(total - 2 * visibles, 0));
  const hasta = Math.min(primera + 2 * visibles, total);
  return [desde, Math.max(hasta, desde)];
}

/** The rows in view, [desde, hasta), for a frame scrolled by `desplazado` px of `alto_marco` px. */
export function filas_a_la_vista(total: number, desplazado: number, alto_marco: number, alto_fila: number): [number, number] {
  const visibles = filas_en_vista(alto_marco, alto_fila);
  const hasta = Math.min(Math.floor(Math.max(desplazado, 0) / alto_fila) + visibles, total);
  return [Math.max(hasta - visibles, 0), hasta];
}

/** Rows read a page at a time: how many there are, the row at a position when it is here, and the
 * call that asks for rows [desde, hasta) (the owner draws again once they arrive). A new `lista`
 * (another account, another search) starts the table at its top; a new `lectura` of the same list (the
 * books changed) asks for the rows in view again where the table stands. A new `ver.vez` scrolls row
 * `ver.indice` into view when it is not. */
export interface FilasPorPosicion<F> {
  total: number;
  fila: (indice: number) => F | undefined;
  pedir: (desde: number, hasta: number) => void;
  lista: unknown;
  lectura?: unknown;
  ver?: { indice: number; vez: unknown };
}

export function TablaLarga<F>(props: {
  columnas: Columna<F>[];
  filas: readonly F[] | FilasPorPosicion<F>;
  clave: (fila: F, indice: number) => string | number;
  /** The frame's accessible name (it takes the focus, so the keys scroll it). */
  etiqueta: string;
  /** A double click on a row opens it. */
  alAbrir?: (fila: F) => void;
}) {
  const marco = useRef<HTMLDivElement>(null);
  const cuerpo = useRef<HTMLTableSectionElement>(null);
  // Where the frame stands for the list it last showed, and whether the rows beyond the edges are drawn
  // (false from a jump until the rows in view are drawn and painted: until then only they are drawn).
  const [vista, poner_vista] = useState<{ lista: unknown; desplazado: number; ampliada: boolean }>({
    lista: null,
    desplazado: 0,
    ampliada: false,
  });
  const [medidas, poner_medidas] = useState({ fila: ALTO_FILA, marco: ALTO_MARCO });
  const origen = props.filas;
  const por_posicion = "pedir" in origen ? origen : null;
  const total = por_posicion ? por_posicion.total : (origen as readonly F[]).length;
  const fila_en = (i: number): F | undefined => (por_posicion ? por_posicion.fila(i) : (origen as readonly F[])[i]);
  const lista = por_posicion ? por_posicion.lista : origen;
  // Another list is drawn from its top from its first render on, not from where the last one stood.
  const { desplazado, ampliada } = vista.lista === lista ? vista : { desplazado: 0, ampliada: false };
  // The window asked for, and the rows drawn: the window, or right after a jump the rows in view alone.
  const [desde, hasta] = ventana_filas(total, desplazado, medidas.marco, medidas.fila);
  const [vista_desde, vista_hasta] = filas_a_la_vista(total, desplazado, medidas.marco, medidas.fila);
  const [dibujo_desde, dibujo_hasta] = ampliada ? [desde, hasta] : [vista_desde, vista_hasta];
  let vista_dibujada = true;
  for (let i = vista_desde; i < vista_hasta && vista_dibujada; i++) vista_dibujada = fila_en(i) !== undefined;
  const lectura = por_posicion?.lectura;
  const ver = por_posicion?.ver;

  // The window's rows are asked for whenever it moves, before the frame is painted.
  useLayoutEffect(() => {
    if (por_posicion && hasta > desde) por_posicion.pedir(desde, hasta);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [desde, hasta, lista, lectura]);
  // Once the rows in view are drawn and painted, the rows beyond the edges are drawn too.
  useEffect(() => {
    if (!ampliada && vista_dibujada) poner_vista((v) => (v.lista === lista ? { ...v, ampliada: true } : v));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ampliada, vista_dibujada, lista]);

  // The real heights, once drawn (and again when the frame changes size or the rows change).
  useLayoutEffect(() => {
    const el = marco.current;
    // Only a drawn row is measured: an empty one waiting for its row takes the height given here.
    const fila = cuerpo.current?.querySelector<HTMLTableRowElement>("tr.dato:not(.pendiente)");
    const alto_fila = fila ? Math.round(fila.getBoundingClientRect().height) : 0;
    const alto_marco = el ? el.clientHeight : 0;
    // A row whose height falls between two pixels measures one or the other by where it stands: a pixel
    // either way is kept, or the table would draw itself again and again between the two.
    const otra_fila = alto_fila > 0 && Math.abs(alto_fila - medidas.fila) > 1;
    const nuevas = { fila: otra_fila ? alto_fila : medidas.fila, marco: alto_marco > 0 ? alto_marco : medidas.marco };
    if (nuevas.fila !== medidas.fila || nuevas.marco !== medidas.marco) poner_medidas(nuevas);
  });
  // A new list starts at its top.
  useLayoutEffect(() => {
    if (marco.current) marco.current.scrollTop = 0;
    poner_vista({ lista, desplazado: 0, ampliada: false });
  }, [lista]);
  // The row asked to be seen: scrolled to a third of the frame's height when it is out of view.
  useLayoutEffect(() => {
    const el = marco.current;
    if (!ver || !el) return;
    const arriba = ver.indice * medidas.fila;
    const cabecera = medidas.fila;
    if (arriba >= el.scrollTop && arriba + medidas.fila <= el.scrollTop + medidas.marco - cabecera) return;
    const nuevo = Math.max(arriba - Math.floor(medidas.marco / 3), 0);
    el.scrollTop = nuevo;
    desplazar(nuevo);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ver?.vez]);

  // A scroll whose rows in view are not all drawn now is a jump.
  const desplazar = (nuevo: number) => {
    const [d, h] = filas_a_la_vista(total, nuevo, medidas.marco, medidas.fila);
    const salto = d < dibujo_desde || h > dibujo_hasta;
    poner_vista({ lista, desplazado: nuevo, ampliada: ampliada && !salto });
  };

  const relleno = (filas: number): ComponentChildren =>
    filas > 0 ? (
      <tr class="relleno" aria-hidden="true" style={{ height: `${filas * medidas.fila}px` }}>
        <td colSpan={props.columnas.length} />
      </tr>
    ) : null;
  const visibles: ComponentChildren[] = [];
  for (let i = dibujo_desde; i < dibujo_hasta; i++) {
    const f = fila_en(i);
    if (f === undefined) {
      visibles.push(
        <tr key={`pendiente-${i}`} class="dato pendiente" aria-rowindex={i + 2} aria-busy="true" style={{ height: `${medidas.fila}px` }}>
          {props.columnas.map((_, j) => (
            <td key={j}>{"\u00a0"}</td>
          ))}
        </tr>,
      );
      continue;
    }
    visibles.push(
      <tr
        key={props.clave(f, i)}
        class={props.alAbrir ? "dato abrible" : "dato"}
        aria-rowindex={i + 2}
        onDblClick={props.alAbrir ? () => props.alAbrir!(f) : undefined}
      >
        {props.columnas.map((c, j) => {
          const valor = c.celda(f);
          return (
            <td key={j} class={clases_columna(c, valor)} title={typeof valor === "string" ? valor : undefined}>
              {valor}
            </td>
          );
        })}
      </tr>,
    );
  }
  return (
    <div
      class="tabla-marco tabla-larga compacta"
      ref={marco}
      tabIndex={0}
      role="region"
      aria-label={props.etiqueta}
      onScroll={(e) => desplazar((e.currentTarget as HTMLDivElement).scrollTop)}
    >
      <table class="tabla" aria-rowcount={total + 1}>
        <CabeceraTabla columnas={props.columnas} />
        <tbody ref={cuerpo}>
          {relleno(dibujo_desde)}
          {visibles}
          {relleno(total - dibujo_hasta)}
        </tbody>
      </table>
    </div>
  );
}
