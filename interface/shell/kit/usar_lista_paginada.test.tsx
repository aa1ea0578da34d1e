// @vitest-environment happy-dom
// A long list on a screen over real books: the table draws the first rows of the list's order and holds
// no more than three times the rows in view wherever it is scrolled; a search shows its own rows from
// the top and clearing it shows the whole list again; and after an action moves the row acted on
// elsewhere in the order, the list is read again and that row is drawn in view at its new place.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { anunciar_cambio, escribir_lote, type Fila, type SentenciaIn } from "../../ledger/datos";
import { usar_libros_prueba } from "../../audit/libros_auditados";
import { libros_disponibles } from "../../ledger/prueba_libros";
import { ajustes_por_defecto } from "../ajustes";
import { ProveedorApp } from "../contexto";
import { iniciar_idioma } from "../idioma";
import { ALTO_FILA, filas_en_vista, TablaLarga, usar_lista_paginada, type ConsultaLista } from "./index";

const listo = await libros_disponibles();
const CLIENTES = 300;

async function sembrar(): Promise<void> {
  const lote: SentenciaIn[] = [];
  for (let i = 0; i < CLIENTES; i++) {
    lote.push({
      sql: "INSERT INTO cuenzo_clientes (id, nombre) VALUES (?, ?)",
      params: [`cli-vista-${String(i).padStart(3, "0")}`, `Cliente ${String(i).padStart(3, "0")}`],
    });
  }
  await escribir_lote(lote);
}

const consulta = (busca: string): ConsultaLista => ({
  desde: "cuenzo_clientes c",
  donde: "c.id LIKE 'cli-vista-%' AND c.nombre LIKE ?",
  params: [`%${busca}%`],
  columnas: "c.id, c.nombre",
  orden: [
    { expr: "c.nombre", campo: "nombre" },
    { expr: "c.id", campo: "id" },
  ],
  fila: { expr: "c.id", campo: "id" },
});

async function renombrar(id: string, nombre: string): Promise<void> {
  await escribir_lote([{ sql: "UPDATE cuenzo_clientes SET nombre = ? WHERE id = ?", params: [nombre, id] }]);
  anunciar_cambio();
}

function Lista(props: { busca: string }) {
  const lista = usar_lista_paginada<Fila>(consulta(props.busca));
  return (
    <div>
      <output class="cuenta">{lista.total ?? "…"}</output>
      <p class="falla">{lista.falla}</p>
      {lista.filas ? (
        <TablaLarga
          filas={lista.filas}
          clave={(f) => String(f.id)}
          etiqueta="Clientes"
          columnas={[
            { titulo: "Nombre", celda: (f) => String(f.nombre) },
            {
              titulo: "Acciones",
              acciones: true,
              celda: (f) => (
                <button
                  onClick={() => {
                    lista.actuar_en(f);
                    void renombrar(String(f.id), `Último ${String(f.nombre)}`);
                  }}
                >
                  {`renombrar ${String(f.nombre)}`}
                </button>
              ),
            },
          ]}
        />
      ) : null}
    </div>
  );
}

const nombres = () => Array.from(document.querySelectorAll("tr.dato:not(.pendiente) td:first-child")).map((td) => td.textContent ?? "");
const marco = () => screen.getByRole("region");
const cuenta = () => document.querySelector("output.cuenta")!.textContent;
// The test's document lays nothing out: the frame is measured at the table's default height.
const MAXIMO = 3 * filas_en_vista(600, ALTO_FILA);

function desplazar(fila: number): void {
  marco().scrollTop = fila * ALTO_FILA;
  fireEvent.scroll(marco());
}

describe.skipIf(!listo)("a long list read a page at a time", () => {
  usar_libros_prueba();
  beforeAll(async () => {
    if (listo) await sembrar();
  });
  beforeEach(() => iniciar_idioma("es"));
  afterEach(() => cleanup());

  const dibujar = (busca: string) => (
    <ProveedorApp inicial={ajustes_por_defecto()}>
      <Lista busca={busca} />
    </ProveedorApp>
  );

  it("draws the rows in view in the list's order, holding no more than three times them anywhere", async () => {
    render(dibujar(""));
    await waitFor(() => expect(nombres()[0]).toBe("Cliente 000"));
    expect(cuenta()).toBe(String(CLIENTES));
    for (const fila of [150, 299, 20]) {
      desplazar(fila);
      await waitFor(() => expect(nombres()).toContain(`Cliente ${String(fila).padStart(3, "0")}`));
      expect(document.querySelectorAll("tr.dato").length).toBeLessThanOrEqual(MAXIMO);
    }
  });

  it("shows a search's rows from the top, and the whole list again once the search is cleared", async () => {
    const { rerender } = render(dibujar(""));
    await waitFor(() => expect(nombres()[0]).toBe("Cliente 000"));
    desplazar(200);
    await waitFor(() => expect(nombres()).toContain("Cliente 200"));
    rerender(dibujar("7"));
    await waitFor(() => expect(nombres()[0]).toBe("Cliente 007"));
    expect(marco().scrollTop).toBe(0);
    expect(cuenta()).toBe("57");
    expect(nombres().every((n) => n.includes("7"))).toBe(true);
    rerender(dibujar(""));
    await waitFor(() => expect(cuenta()).toBe(String(CLIENTES)));
    expect(nombres().slice(0, 3)).toEqual(["Cliente 000", "Cliente 001", "Cliente 002"]);
  });

  it("keeps the row acted on in view after the action moves it elsewhere in the order", async () => {
    render(dibujar("Cliente"));
    await waitFor(() => expect(nombres()[0]).toBe("Cliente 000"));
    desplazar(100);
    await waitFor(() => expect(nombres()).toContain("Cliente 104"));
    // Renamed "Último …", the row goes from position 104 to the end of the order.
    fireEvent.click(screen.getByRole("button", { name: "renombrar Cliente 104" }));
    await waitFor(() => expect(nombres()).toContain("Último Cliente 104"));
    expect(document.querySelector(".falla")!.textContent).toBe("");
    const fila = CLIENTES - 1;
    expect(marco().scrollTop).toBeLessThanOrEqual(fila * ALTO_FILA);
    expect(marco().scrollTop + 600).toBeGreaterThan(fila * ALTO_FILA);
    expect(document.querySelectorAll("tr.dato").length).toBeLessThanOrEqual(MAXIMO);
    await renombrar("cli-vista-104", "Cliente 104");
  });
});
