// The bar charts of the overview and of the forecast, in the kit's chart colours: columns of bars
// whose heights are their values over the chart's largest, each with its label below and a tooltip.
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

/** A bar's height in per cent of the largest absolute value of the chart (at least 1). */
export function altura_barra(valor: number, mayor: number): number {
  return (Math.abs(valor) / Math.max(mayor, 1)) * 100;
}

export function GraficoBarras(props: { etiqueta: string; columnas: ColumnaGrafico[]; anchoBarra?: string }) {
  const mayor = Math.max(1, ...props.columnas.flatMap((c) => c.barras.map((b) => Math.abs(b.valor))));
  return (
    <div class="grafico-barras" role="img" aria-label={props.etiqueta}>
      {props.columnas.map((c) => (
        <div key={c.clave} class="grafico-columna" title={c.titulo}>
          <div class="grafico-barras-zona">
            {c.barras.map((b, i) => (
              <div
                key={i}
                class={"grafico-barra " + b.clase}
                style={{
                  height: `${altura_barra(b.valor, mayor)}%`,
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
