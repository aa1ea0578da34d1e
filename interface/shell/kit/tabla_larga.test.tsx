// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { ALTO_FILA, filas_a_la_vista, filas_en_vista, TablaLarga, ventana_filas } from "./index";

afterEach(cleanup);

describe("ventana_filas", () => {
  // Frame 370 px, rows 37 px: 11 rows in view (one cut at each edge), as many again beyond each edge.
  const vista = filas_en_vista(370, 37);
  it.each<[string, number, number, [number, number]]>([
    // what, total rows, scrolled px → rows drawn
    ["the top of a long list", 75_000, 0, [0, 2 * vista]],
    ["a list shorter than the frame", 5, 0, [0, 5]],
    ["the middle", 75_000, 37 * 40_000, [40_000 - vista, 40_000 + 2 * vista]],
    ["the bottom", 75_000, 37 * (75_000 - 10), [75_000 - 2 * vista, 75_000]],
    ["scrolled past the end", 100, 37 * 5_000, [100 - 2 * vista, 100]],
    ["an empty list", 0, 0, [0, 0]],
  ])("%s", (_, total, desplazado, esperado) => {
    expect(vista).toBe(11);
    const [desde, hasta] = ventana_filas(total, desplazado, 370, 37);
    expect([desde, hasta]).toEqual(esperado);
    expect(hasta - desde).toBeLessThanOrEqual(3 * vista);
    // The rows in view, drawn first after a jump, lie within it.
    const [vista_desde, vista_hasta] = filas_a_la_vista(total, desplazado, 370, 37);
    expect(vista_desde).toBeGreaterThanOrEqual(desde);
    expect(vista_hasta).toBeLessThanOrEqual(hasta);
    expect(vista_hasta - vista_desde).toBe(Math.min(vista, total));
  });
});

describe("TablaLarga", () => {
  const filas = Array.from({ length: 75_000 }, (_, i) => ({ n: i + 1, texto: `Línea ${i + 1}` }));
  const tabla = () => (
    <TablaLarga
      filas={filas}
      clave={(_, i) => i}
      etiqueta="Libro mayor"
      columnas={[
        { titulo: "#", num: true, celda: (f) => f.n },
        { titulo: "Descripción", celda: (f) => f.texto },
      ]}
    />
  );
  const dibujadas = () => Array.from(document.querySelectorAll("tbody tr.dato td:first-child")).map((td) => Number(td.textContent));
  const rellenos = () => Array.from(document.querySelectorAll<HTMLElement>("tbody tr.relleno")).map((tr) => tr.style.height);

  it("draws only the rows in view, with the rest of the list's height kept below", () => {
    render(tabla());
    const n = dibujadas();
    expect(n[0]).toBe(1);
    expect(n.length).toBeLessThan(100);
    expect(rellenos()).toEqual([`${(75_000 - n.length) * ALTO_FILA}px`]);
    expect(document.querySelector("table")!.getAttribute("aria-rowcount")).toBe("75001");
    expect(document.querySelector("tbody tr.dato")!.getAttribute("aria-rowindex")).toBe("2");
  });

  it("reaches every row by scrolling, the last one included", () => {
    render(tabla());
    const marco = document.querySelector<HTMLElement>(".tabla-larga")!;
    for (const fila of [37_500, 75_000]) {
      marco.scrollTop = (fila - 1) * ALTO_FILA;
      fireEvent.scroll(marco);
      expect(dibujadas()).toContain(fila);
      expect(document.querySelectorAll("tbody tr.dato").length).toBeLessThan(100);
    }
    expect(dibujadas().at(-1)).toBe(75_000);
    const [arriba] = rellenos();
    expect(arriba).toBe(`${(dibujadas()[0]! - 1) * ALTO_FILA}px`);
  });

  it("asks a source read by page for the rows about to be drawn, and draws each once it is there", () => {
    const llegadas = new Map<number, { n: number; texto: string }>();
    const pedidos: [number, number][] = [];
    const fuente = (lista: string) => ({
      total: 75_000,
      fila: (i: number) => llegadas.get(i),
      pedir: (desde: number, hasta: number) => pedidos.push([desde, hasta]),
      lista,
    });
    const columnas = [
      { titulo: "#", num: true, celda: (f: { n: number }) => f.n },
      { titulo: "Descripción", celda: (f: { texto: string }) => f.texto },
    ];
    const { rerender } = render(<TablaLarga filas={fuente("a")} clave={(_, i) => i} etiqueta="Libro mayor" columnas={columnas} />);
    // Nothing is here yet: the window is asked for, and the rows in view are drawn empty, of one row's
    // height each, with nothing beyond them until they are here.
    expect(pedidos).toHaveLength(1);
    const [desde, hasta] = pedidos[0]!;
    expect([desde, hasta]).toEqual(ventana_filas(75_000, 0, 600, ALTO_FILA));
    expect(document.querySelectorAll("tbody tr.pendiente")).toHaveLength(filas_en_vista(600, ALTO_FILA));
    expect(document.querySelector("table")!.getAttribute("aria-rowcount")).toBe("75001");
    expect(rellenos()).toEqual([`${(75_000 - filas_en_vista(600, ALTO_FILA)) * ALTO_FILA}px`]);
    // A jump asks for the window there and draws the rows in view alone, empty.
    const marco = document.querySelector<HTMLElement>(".tabla-larga")!;
    marco.scrollTop = 50_000 * ALTO_FILA;
    fireEvent.scroll(marco);
    const [lejos_desde, lejos_hasta] = pedidos.at(-1)!;
    expect([lejos_desde, lejos_hasta]).toEqual(ventana_filas(75_000, 50_000 * ALTO_FILA, 600, ALTO_FILA));
    const en_vista = () => Array.from(document.querySelectorAll("tbody tr.dato")).map((tr) => Number(tr.getAttribute("aria-rowindex")) - 2);
    expect(en_vista()).toEqual(Array.from({ length: filas_en_vista(600, ALTO_FILA) }, (_, k) => 50_000 + k));
    // Once they are here and drawn, the rest of the window is drawn too: each row that arrived, the
    // others empty.
    for (let i = lejos_desde; i < lejos_hasta - 5; i++) llegadas.set(i, { n: i + 1, texto: `Línea ${i + 1}` });
    rerender(<TablaLarga filas={fuente("a")} clave={(_, i) => i} etiqueta="Libro mayor" columnas={columnas} />);
    const llenas = Array.from(document.querySelectorAll("tbody tr.dato:not(.pendiente) td:first-child")).map((td) => Number(td.textContent));
    expect(llenas).toEqual(Array.from({ length: lejos_hasta - 5 - lejos_desde }, (_, k) => lejos_desde + k + 1));
    expect(document.querySelectorAll("tbody tr.pendiente")).toHaveLength(5);
    expect(rellenos()[0]).toBe(`${lejos_desde * ALTO_FILA}px`);
    // Another list starts at its top and asks for its own first rows.
    rerender(<TablaLarga filas={fuente("b")} clave={(_, i) => i} etiqueta="Libro mayor" columnas={columnas} />);
    expect(marco.scrollTop).toBe(0);
    expect(pedidos.at(-1)![0]).toBe(0);
  });

  it("settles on a row height that measures a pixel either way by where the row stands", () => {
    // Rows laid out at 34.5 px measure 34 or 35 in turn: the table must not draw itself for ever.
    const medir = HTMLElement.prototype.getBoundingClientRect;
    let vez = 0;
    HTMLElement.prototype.getBoundingClientRect = function (this: HTMLElement) {
      const r = medir.call(this);
      // A table that never settles fails here instead of holding the test for ever.
      if (vez > 1_000) throw new Error("la tabla no deja de medirse");
      return this.tagName === "TR" ? ({ ...r.toJSON(), height: vez++ % 2 ? 35 : 34 } as DOMRect) : r;
    };
    try {
      render(tabla());
      expect(vez).toBeLessThan(10);
      expect(rellenos()[0]).toBe(`${(75_000 - dibujadas().length) * 34}px`);
    } finally {
      HTMLElement.prototype.getBoundingClientRect = medir;
    }
  });
});
