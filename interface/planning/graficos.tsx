// The bar charts of the overview and of the forecast, in the kit's chart colours: columns of bars
// whose heights are their values over the chart's largest, each with its label below and a tooltip.
// Two scales: by value (the overview's months: a negative income or expense draws no bar, its tooltip
// keeps the sign) or by absolute value (the forecast, whose negative balances are drawn as expenses).
import type { ComponentChildren } from "preact";

export interface BarraGrafico {
  valor: number;
  /** `ingreso` (green) or `gasto` (coral). */
  clase: "ingreso" | "gasto";
}

export interface ColumnaGrafico {
  clave: string;
  barras: BarraGrafico[];
  rotulo: string;
  titulo: string;
}

export type EscalaGrafico = "valor" | "absoluto";

/** A bar's height in per cent of the chart's largest (at least 1); by value, a negative one is 0. */
function altura_barra(valor: number, mayor: number, escala: EscalaGrafico): number {
  const v = escala === "absoluto" ? Math.abs(valor) : Math.max(valor, 0);
  return (v / Math.max(mayor, 1)) * 100;
}

/** The heights of every bar of the columns, in per cent, against the largest value of the chart. */
export function alturas_barras(columnas: readonly ColumnaGrafico[], escala: EscalaGrafico): number[][] {
  const valores = columnas.flatMap((c) => c.barras.map((b) => (escala === "absoluto" ? Math.abs(b.valor) : b.valor)));
  const mayor = Math.max(1, ...valores);
  return columnas.map((c) => c.barras.map((b) => altura_barra(b.valor, mayor, escala)));
}

export function GraficoBarras(props: {
  etiqueta: string;
  columnas: ColumnaGrafico[];
  escala: EscalaGrafico;
  anchoBarra?: string;
}) {
  const alturas = alturas_barras(props.columnas, props.escala);
  return (
    <div class="grafico-barras" role="img" aria-label={props.etiqueta}>
      {props.columnas.map((c, j) => (
        <div key={c.clave} class="grafico-columna" title={c.titulo}>
          <div class="grafico-barras-zona">
            {c.barras.map((b, i) => (
              <div
                key={i}
                class={"grafico-barra " + b.clase}
                style={{
                  height: `${alturas[j]![i]!}%`,
                  ...(props.anchoBarra ? { width: props.anchoBarra, maxWidth: "none" } : {}),
                }}
              />
            ))}
          </div>
          <div class="grafico-rotulo">{c.rotulo}</div>
        </div>
      ))}
    </div>
  );
}

export function Leyenda(props: { elementos: { clase: "ingreso" | "gasto"; texto: ComponentChildren }[] }) {
  return (
    <div class="leyenda">
      {props.elementos.map((e, i) => (
        <span key={i} class="leyenda-elemento">
          <span class={"leyenda-muestra " + e.clase} aria-hidden="true" />
          {e.texto}
        </span>
      ))}
    </div>
  );
}
