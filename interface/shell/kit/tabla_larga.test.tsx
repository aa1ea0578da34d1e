// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { ALTO_FILA, FILAS_DE_MAS, TablaLarga, ventana_filas } from "./index";

afterEach(cleanup);

describe("ventana_filas", () => {
  it.each<[string, number, number, [number, number]]>([
    // what, total rows, scrolled px (frame 370 px, rows 37 px: 11 in view) → rows drawn
    ["the top of a long list", 75_000, 0, [0, 31]],
    ["a list shorter than the frame", 5, 0, [0, 5]],
    ["the middle", 75_000, 37 * 40_000, [40_000 - FILAS_DE_MAS, 40_000 + 11 + FILAS_DE_MAS]],
    ["the bottom", 75_000, 37 * (75_000 - 10), [75_000 - 11 - FILAS_DE_MAS, 75_000]],
    ["scrolled past the end", 100, 37 * 5_000, [100 - 11 - FILAS_DE_MAS, 100]],
    ["an empty list", 0, 0, [0, 0]],
  ])("%s", (_, total, desplazado, esperado) => {
    expect(ventana_filas(total, desplazado, 370, 37)).toEqual(esperado);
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
});
