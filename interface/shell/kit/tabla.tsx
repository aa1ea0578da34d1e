// The table of columns: its column kinds (figures, dates, row buttons), the header row, the frame that turns
// compact when the table is wider than it, and the width of a column holding a select.
import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";

import { t } from "../idioma";

export interface Columna<F> {
  titulo: ComponentChildren;
  celda: (fila: F) => ComponentChildren;
  /** Amounts and counts: right-aligned in tabular figures, on one line. */
  num?: boolean;
  /** Dates: on one line. */
  fecha?: boolean;
  /** The row's buttons: on one line at the right, the column as narrow as they are. */
  acciones?: boolean;
  ancho?: string | number;
}

/** A cell value this short (a date, a code, a state) is kept on one line even without a flag. */
const LARGO_CORTO = 24;

/** The classes of a column's cells. */
export function clases_columna(c: Pick<Columna<unknown>, "num" | "fecha" | "acciones">, valor?: ComponentChildren): string | undefined {
  const clases: string[] = [];
  if (c.num) clases.push("num");
  if (c.fecha) clases.push("fecha");
  if (c.acciones) clases.push("acciones");
  if (
    !c.num &&
    !c.fecha &&
    (typeof valor === "number" || (typeof valor === "string" && valor.length <= LARGO_CORTO))
  ) {
    clases.push("corta");
  }
  return clases.length > 0 ? clases.join(" ") : undefined;
}

/** The window width at and below which the whole frame is narrow (the menu becomes a strip). */
const VENTANA_ESTRECHA = "(max-width: 900px)";

/**
 * Marks the frame "compacta" in a narrow window, or while its table with the row buttons' texts is
 * wider than the frame: the buttons then keep only their icons, so no row runs past the edge. Measured
 * with the texts after every drawing, before the paint, and after every change of the frame's size in
 * the next frame: a class changed inside the observer's own call would resize what it observes in the
 * same frame, which the browser reports as an uncaught "ResizeObserver loop" error.
 */
function usar_marco_compacto(marco: { current: HTMLDivElement | null }): void {
  useLayoutEffect(() => {
    const el = marco.current;
    if (!el) return;
    const medir = () => {
      el.classList.remove("compacta");
      const estrecha = typeof matchMedia === "function" && matchMedia(VENTANA_ESTRECHA).matches;
      el.classList.toggle("compacta", estrecha || el.scrollWidth > el.clientWidth + 1);
    };
    medir();
    if (typeof ResizeObserver === "undefined") return;
    let cuadro = 0;
    const observador = new ResizeObserver(() => {
      cancelAnimationFrame(cuadro);
      cuadro = requestAnimationFrame(medir);
    });
    observador.observe(el);
    return () => {
      cancelAnimationFrame(cuadro);
      observador.disconnect();
    };
  });
}

/** The header row of a table of columns. A column of row buttons without a title is named for
 * assistive technology alone, so no header cell is empty. */
export function CabeceraTabla<F>(props: { columnas: Columna<F>[] }) {
  return (
    <thead>
      <tr>
        {props.columnas.map((c, i) => (
          <th key={i} class={clases_columna(c)} style={estilo_columna(c)}>
            {c.acciones && (c.titulo === "" || c.titulo === undefined || c.titulo === null) ? (
              <span class="solo-lector">{t("comun.acciones")}</span>
            ) : (
              c.titulo
            )}
          </th>
        ))}
      </tr>
    </thead>
  );
}

/** A column's fixed width, when it has one. */
export function estilo_columna(c: Pick<Columna<unknown>, "ancho">): Record<string, string> | undefined {
  return c.ancho !== undefined ? { width: typeof c.ancho === "number" ? c.ancho + "px" : c.ancho } : undefined;
}

export function TablaDatos<F>(props: {
  columnas: Columna<F>[];
  filas: F[];
  clave: (fila: F) => string | number;
  pie?: ComponentChildren;
  alAbrir?: (fila: F) => void;
}) {
  const marco = useRef<HTMLDivElement>(null);
  usar_marco_compacto(marco);
  return (
    <div class="tabla-marco" ref={marco}>
      <table class="tabla">
        <CabeceraTabla columnas={props.columnas} />
        <tbody>
          {props.filas.map((f) => (
            <tr
              key={props.clave(f)}
              class={props.alAbrir ? "abrible" : undefined}
              onDblClick={props.alAbrir ? () => props.alAbrir!(f) : undefined}
            >
              {props.columnas.map((c, i) => {
                const valor = c.celda(f);
                return (
                  <td key={i} class={clases_columna(c, valor)} style={estilo_columna(c)}>
                    {valor}
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
        {props.pie ? <tfoot>{props.pie}</tfoot> : null}
      </table>
    </div>
  );
}

/** The widest room, in `ch` (a digit's width), a table column keeps for its list's text; a longer one is cut. */
export const ANCHO_LISTA_MAXIMO_CH = 24;

/** East Asian wide characters (CJK, kana, hangul, full-width forms): about 1.6 digits wide each. */
const CARACTER_ANCHO = /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/u;

/** The room a text takes in `ch`: a letter about 0.85 of a digit, a wide character 1.6. */
function ancho_texto_ch(texto: string): number {
  let ch = 0;
  for (const c of texto) ch += CARACTER_ANCHO.test(c) ? 1.6 : 0.85;
  return ch;
}

/** The width of a column holding one of these texts: the widest of them (at most
 * ANCHO_LISTA_MAXIMO_CH) plus `relleno` px (the cell's padding and whatever frames the text). */
export function ancho_textos(textos: readonly string[], relleno: number): string {
  const ch = Math.min(ANCHO_LISTA_MAXIMO_CH, Math.max(4, ...textos.map(ancho_texto_ch)));
  return `calc(${Math.ceil(ch)}ch + ${relleno}px)`;
}

/**
 * The width of a table column holding a select of these texts: room for the widest of them plus the
 * select's padding and arrow and the cell's own padding.
 */
export function ancho_lista(textos: readonly string[]): string {
  return ancho_textos(textos, 64);
}
