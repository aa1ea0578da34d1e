// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { useState } from "preact/hooks";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { a_centavos, formato_dinero } from "../../ledger/valores";
import { idiomas, iniciar_idioma, locales_idioma } from "../idioma";
import { poner_transporte } from "../puente";
import { anfitrion_falso } from "../prueba_dom";
import { tema_inicial } from "../tema";
import type { ComponentChildren } from "preact";

import {
  avance_pct,
  BarraAvance,
  BarreraErrores,
  Boton,
  BotonEliminar,
  BotonTema,
  ancho_lista,
  clases_columna,
  ConfirmarConMotivo,
  Dialogo,
  ejemplo_monto,
  error_monto,
  FallaCarga,
  PieDialogo,
  SelectorFilas,
  TablaDatos,
  texto_de_monto,
  type Columna,
} from "./index";

beforeEach(() => iniciar_idioma("es"));
afterEach(() => {
  cleanup();
  poner_transporte(null);
  localStorage.clear();
  document.documentElement.removeAttribute("data-theme");
});

describe("BarraAvance", () => {
  it.each<[number | null | undefined, number | null | undefined, number | null]>([
    [5, 0, null],
    [5, undefined, null],
    [null, 10, null],
    [150, 100, 100],
    [1, 3, 33],
    [0, 10, 0],
  ])("%s of %s → %s", (hechos, total, pct) => {
    expect(avance_pct(hechos, total)).toBe(pct);
  });

  it("draws an indeterminate bar without a total", () => {
    render(<BarraAvance etiqueta="Bajando" />);
    const barra = screen.getByRole("progressbar", { name: "Bajando" });
    expect(barra.classList.contains("indeterminada")).toBe(true);
    expect(barra.getAttribute("aria-valuenow")).toBeNull();
  });
});

describe("Dialogo", () => {
  const tecla = (key: string, shiftKey = false) => fireEvent.keyDown(document, { key, shiftKey });

  it("focuses the first field, keeps Tab inside, closes on Escape and gives the focus back", () => {
    const cerrar = vi.fn();
    function Prueba() {
      const [abierto, poner] = useState(false);
      return (
        <>
          <button onClick={() => poner(true)}>abrir</button>
          {abierto ? (
            <Dialogo
              titulo="Nuevo"
              alCerrar={() => {
                cerrar();
                poner(false);
              }}
              pie={<button>Guardar</button>}
            >
              <input aria-label="nombre" />
              <button disabled>inactivo</button>
            </Dialogo>
          ) : null}
        </>
      );
    }
    render(<Prueba />);
    const abrir = screen.getByRole("button", { name: "abrir" });
    abrir.focus();
    fireEvent.click(abrir);
    const nombre = screen.getByLabelText("nombre");
    expect(document.activeElement).toBe(nombre);
    const guardar = screen.getByRole("button", { name: "Guardar" });
    guardar.focus();
    tecla("Tab");
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cerrar" }));
    tecla("Tab", true);
    expect(document.activeElement).toBe(guardar);
    tecla("Escape");
    expect(cerrar).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(abrir);
  });

  it.each([
    ["the first field once it appears", false],
    ["nowhere new when the user has moved it meanwhile", true],
  ])("a form drawn after its data loads: the focus goes to %s", async (_caso, movido) => {
    let cargar: () => void = () => {};
    function Cargando() {
      const [listo, poner] = useState(false);
      cargar = () => poner(true);
      return (
        <Dialogo titulo="Nuevo" alCerrar={() => {}} pie={<button>Cancelar</button>}>
          {listo ? <input aria-label="nombre" /> : <p>Cargando</p>}
          <button>Guardar</button>
        </Dialogo>
      );
    }
    render(<Cargando />);
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Guardar" }));
    const cancelar = screen.getByRole("button", { name: "Cancelar" });
    if (movido) cancelar.focus();
    await act(() => cargar());
    // The observer's records are delivered in a microtask after the drawing.
    await new Promise((r) => setTimeout(r, 0));
    expect(document.activeElement).toBe(movido ? cancelar : screen.getByLabelText("nombre"));
  });

  it("with nested dialogs only the top one hears Escape; a press on the veil closes", () => {
    const exterior = vi.fn();
    const interior = vi.fn();
    render(
      <Dialogo titulo="Exterior" alCerrar={exterior}>
        <Dialogo titulo="Interior" alCerrar={interior}>
          <p>dentro</p>
        </Dialogo>
      </Dialogo>,
    );
    tecla("Escape");
    expect(interior).toHaveBeenCalledTimes(1);
    expect(exterior).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByText("dentro"));
    expect(interior).toHaveBeenCalledTimes(1);
    const velos = document.querySelectorAll(".velo");
    fireEvent.mouseDown(velos[0]!);
    expect(exterior).toHaveBeenCalledTimes(1);
  });

  it("with one focusable element Tab and Shift+Tab stay on it", () => {
    render(
      <Dialogo titulo="Solo" alCerrar={() => {}}>
        <p>texto</p>
      </Dialogo>,
    );
    const cerrar = screen.getByRole("button", { name: "Cerrar" });
    cerrar.focus();
    tecla("Tab");
    expect(document.activeElement).toBe(cerrar);
    tecla("Tab", true);
    expect(document.activeElement).toBe(cerrar);
  });
});

describe("ConfirmarConMotivo", () => {
  it("stays disabled for a short reason and hands over the trimmed reason", () => {
    const confirmar = vi.fn();
    const cerrar = vi.fn();
    render(
      <ConfirmarConMotivo
        titulo="Anular"
        boton="Anular factura"
        peligro
        pideMotivo={{ etiqueta: "Motivo", minimo: 5 }}
        alConfirmar={confirmar}
        alCerrar={cerrar}
      />,
    );
    const boton = screen.getByRole("button", { name: "Anular factura" }) as HTMLButtonElement;
    const motivo = screen.getByRole("textbox");
    expect(screen.getByText("Al menos 5 letras.")).toBeTruthy();
    fireEvent.input(motivo, { target: { value: "  abc   " } });
    expect(boton.disabled).toBe(true);
    fireEvent.input(motivo, { target: { value: "  error  " } });
    expect(boton.disabled).toBe(false);
    expect(boton.classList.contains("peligro")).toBe(true);
    fireEvent.click(boton);
    expect(confirmar).toHaveBeenCalledWith("error");
    expect(cerrar).toHaveBeenCalledTimes(1);
  });
});

describe("PieDialogo", () => {
  it("closes first, keeps extra buttons between and does the work last, disabled when told", () => {
    const cerrar = vi.fn();
    const hacer = vi.fn();
    const { container } = render(
      <PieDialogo alCerrar={cerrar} accion={hacer} texto="Registrar" icono="check-lg" deshabilitado>
        <Boton>Borrador</Boton>
      </PieDialogo>,
    );
    const botones = [...container.querySelectorAll("button")] as HTMLButtonElement[];
    expect(botones.map((b) => b.textContent)).toEqual(["Cancelar", "Borrador", "Registrar"]);
    expect(botones[2]!.classList.contains("primario")).toBe(true);
    expect(botones[2]!.disabled).toBe(true);
    fireEvent.click(botones[0]!);
    expect(cerrar).toHaveBeenCalledTimes(1);
    expect(hacer).not.toHaveBeenCalled();
  });

  it("says Cerrar and shows no primary button when there is nothing to do", () => {
    const { container } = render(<PieDialogo alCerrar={() => {}} cerrar="cerrar" texto="Guardar" />);
    expect([...container.querySelectorAll("button")].map((b) => b.textContent)).toEqual(["Cerrar"]);
  });
});

describe("BotonEliminar", () => {
  it("is the row's small icon button named Eliminar", () => {
    const borrar = vi.fn();
    render(<BotonEliminar accion={borrar} />);
    const boton = screen.getByRole("button", { name: "Eliminar" });
    expect(boton.classList.contains("fantasma") && boton.classList.contains("chico")).toBe(true);
    fireEvent.click(boton);
    expect(borrar).toHaveBeenCalledTimes(1);
  });
});

describe("SelectorFilas", () => {
  it("offers the blank choice first, then one option a row, and hands over the chosen id", () => {
    const elegir = vi.fn();
    render(
      <SelectorFilas
        filas={[
          { id: "a", nombre: "Caja" },
          { id: "b", nombre: "Banco" },
        ]}
        texto={(f) => f.nombre}
        valor="b"
        alCambiar={elegir}
        vacio="Sin elegir"
        name="cuenta"
        etiqueta="Cuenta"
      />,
    );
    const lista = screen.getByRole("combobox", { name: "Cuenta" }) as HTMLSelectElement;
    expect(lista.name).toBe("cuenta");
    expect([...lista.options].map((o) => [o.value, o.text])).toEqual([
      ["", "Sin elegir"],
      ["a", "Caja"],
      ["b", "Banco"],
    ]);
    expect(lista.value).toBe("b");
    fireEvent.change(lista, { target: { value: "a" } });
    expect(elegir).toHaveBeenCalledWith("a");
  });
});

describe("error_monto", () => {
  it.each<[string, string]>([
    ["", "CRC"],
    ["  ", "CRC"],
    ["12500", "CRC"],
    ["₡12\u00a0500,00", "CRC"],
    ["−₡12 500,00", "CRC"],
    ["USD 12 500,00", "USD"],
  ])("accepts %j in a field of %s", (texto, moneda) => {
    expect(error_monto(texto, moneda)).toBeNull();
  });

  it.each<[string, string, string]>([
    ["12,5x", "CRC", "Revisá el monto: escribilo en cifras, como ₡12\u00a0500,00."],
    ["USD 12 500,00", "CRC", "Revisá el monto: escribilo en cifras, como ₡12\u00a0500,00."],
    ["doce mil", "USD", "Revisá el monto: escribilo en cifras, como USD\u00a012\u00a0500,00."],
  ])("refuses %j in a field of %s, saying how to write it", (texto, moneda, error) => {
    expect(error_monto(texto, moneda)).toBe(error);
  });

  it("gives the example in the language shown", () => {
    iniciar_idioma("en");
    expect(error_monto("x", "CRC")).toBe("Check the amount: type it in figures, like CRC\u00a012,500.00.");
  });
});

describe("texto_de_monto", () => {
  const montos = [0, 5, 123_450, 1_250_000, 10_000_000_000, -1_250_000];
  // Every language's form of every currency the program offers, read back as the same cents.
  it.each(idiomas.flatMap((idioma) => ["CRC", "USD", "EUR"].map((moneda) => [idioma, moneda] as const)))(
    "in %s a %s field opens on figures that read back as the same amount",
    (idioma, moneda) => {
      iniciar_idioma(idioma);
      for (const c of montos) {
        const texto = texto_de_monto(c, moneda);
        expect(texto).not.toMatch(/[A-Z₡$€]/);
        expect(a_centavos(texto, moneda)).toBe(c);
        expect(error_monto(texto, moneda)).toBeNull();
      }
    },
  );

  it.each<[string, number, string, string]>([
    ["es", 10_000_000, "CRC", "100\u00a0000,00"],
    ["es", 367_250, "CRC", "3\u00a0672,50"],
    ["en", 624_400_000, "CRC", "6,244,000.00"],
    ["es", -1_250_000, "USD", "-12\u00a0500,00"],
  ])("in %s %i cents of %s open as %j, as the program writes them", (idioma, c, moneda, texto) => {
    iniciar_idioma(idioma);
    expect(texto_de_monto(c, moneda)).toBe(texto);
    expect(formato_dinero(Math.abs(c), moneda, locales_idioma(idioma))).toContain(texto.replace("-", ""));
  });

  it("opens empty on no amount", () => {
    expect(texto_de_monto(null, "CRC")).toBe("");
  });

  it("gives the hint and the error the same example", () => {
    iniciar_idioma("es");
    expect(error_monto("x", "CRC")).toContain(ejemplo_monto("CRC"));
    expect(ejemplo_monto("CRC")).toBe("₡12\u00a0500,00");
  });
});

describe("FallaCarga", () => {
  it("says what could not be read and that nothing was lost, and is absent without a failure", () => {
    const { container, rerender } = render(<FallaCarga falla={null} />);
    expect(container.innerHTML).toBe("");
    rerender(<FallaCarga falla="No se pudieron leer los gastos." />);
    const aviso = screen.getByRole("alert");
    expect(aviso.textContent).toContain("No se pudieron leer los gastos.");
    expect(aviso.textContent).toContain("No se perdió información.");
  });
});

describe("BarreraErrores", () => {
  it("logs the failure under pantalla and draws the content again on its button", () => {
    const h = anfitrion_falso({});
    let fallar = true;
    function Fragil() {
      if (fallar) throw new Error("no dibuja");
      return <p>dibujado</p>;
    }
    const consola = vi.spyOn(console, "error").mockImplementation(() => {});
    render(
      <BarreraErrores titulo="Algo falló" texto="Nada se perdió" boton="Reintentar">
        <Fragil />
      </BarreraErrores>,
    );
    expect(screen.getByRole("alert").textContent).toContain("Algo falló");
    expect(h.llamadas).toContainEqual({ comando: "cuenzo_bitacora_anotar", args: { area: "pantalla", mensaje: "no dibuja" } });
    fallar = false;
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    expect(screen.getByText("dibujado")).toBeTruthy();
    consola.mockRestore();
  });
});

describe("theme", () => {
  const preferir_oscuro = (oscuro: boolean) =>
    vi.spyOn(window, "matchMedia").mockImplementation(
      (q: string) => ({ matches: oscuro && q.includes("dark"), media: q }) as MediaQueryList,
    );

  it("ignores a stored theme other than light and dark", () => {
    const m = preferir_oscuro(true);
    localStorage.setItem("ardel_cuenzo_tema", "azul");
    expect(tema_inicial()).toBe("dark");
    localStorage.setItem("ardel_cuenzo_tema", "light");
    expect(tema_inicial()).toBe("light");
    m.mockRestore();
  });

  it("the theme button switches, stores and applies the other theme", () => {
    document.documentElement.setAttribute("data-theme", "light");
    render(<BotonTema />);
    fireEvent.click(screen.getByRole("button", { name: "Usar modo oscuro" }));
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(localStorage.getItem("ardel_cuenzo_tema")).toBe("dark");
    expect(screen.getByRole("button", { name: "Usar modo claro" })).toBeTruthy();
  });

  it("two theme buttons (top bar and Ajustes) follow each other", () => {
    document.documentElement.setAttribute("data-theme", "light");
    render(
      <>
        <BotonTema />
        <BotonTema />
      </>,
    );
    fireEvent.click(screen.getAllByRole("button", { name: "Usar modo oscuro" })[1]!);
    expect(screen.getAllByRole("button", { name: "Usar modo claro" })).toHaveLength(2);
    fireEvent.click(screen.getAllByRole("button", { name: "Usar modo claro" })[0]!);
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
    expect(screen.getAllByRole("button", { name: "Usar modo oscuro" })).toHaveLength(2);
  });
});

describe("TablaDatos", () => {
  it("keeps dates, short values and row actions on one line and lets long texts wrap", () => {
    const largo = "Pago de la factura de electricidad del local de San Pedro";
    render(
      <TablaDatos
        filas={[{ id: 1 }]}
        clave={(f) => f.id}
        columnas={[
          { titulo: "Fecha", fecha: true, celda: () => "16 dic 2026" },
          { titulo: "Descripción", celda: () => largo },
          { titulo: "Estado", celda: () => "Mayorizado" },
          { titulo: "Monto", num: true, celda: () => "₡1 000,00" },
          { titulo: "", acciones: true, celda: () => <Boton etiqueta="Ver" icono="eye" /> },
        ]}
      />,
    );
    const celdas = Array.from(document.querySelectorAll("tbody td")).map((td) => td.className);
    expect(celdas).toEqual(["fecha", "", "corta", "num", "acciones"]);
    const cabeceras = Array.from(document.querySelectorAll("thead th")).map((th) => th.className);
    expect(cabeceras).toEqual(["fecha", "", "", "num", "acciones"]);
    expect(screen.getByText(largo).className).toBe("");
  });

  it("marks its frame compact while the table with the buttons' texts is wider than the frame", () => {
    // The page's layout, as the window gives it: 900 px of frame, the table 1050 px with texts.
    let ancho_marco = 900;
    const ancho = vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(() => ancho_marco);
    const tabla = vi
      .spyOn(HTMLElement.prototype, "scrollWidth", "get")
      .mockImplementation(function (this: HTMLElement) {
        return this.classList.contains("compacta") ? 880 : 1050;
      });
    try {
      const tabla_de = (n: number) => (
        <TablaDatos
          filas={Array.from({ length: n }, (_, i) => ({ id: i }))}
          clave={(f) => f.id}
          columnas={[{ titulo: "", acciones: true, celda: () => <Boton icono="eye">Ver</Boton> }]}
        />
      );
      const { rerender } = render(tabla_de(1));
      const marco = document.querySelector(".tabla-marco")!;
      expect(marco.classList.contains("compacta")).toBe(true);
      // Measured again at each drawing: with room for the texts the frame is plain again.
      ancho_marco = 1100;
      rerender(tabla_de(2));
      expect(marco.classList.contains("compacta")).toBe(false);
      expect(marco.className).toBe("tabla-marco");
      // A narrow window keeps the icons only, even where the texts would fit.
      const estrecha = vi.spyOn(window, "matchMedia").mockImplementation((q) => ({ matches: q === "(max-width: 900px)" }) as MediaQueryList);
      rerender(tabla_de(3));
      estrecha.mockRestore();
      expect(marco.classList.contains("compacta")).toBe(true);
    } finally {
      ancho.mockRestore();
      tabla.mockRestore();
    }
  });

  it.each<[string[], string]>([
    [["IVA general 13 %", "Exento"], "calc(14ch + 64px)"],
    [[], "calc(4ch + 64px)"],
    [["0 %"], "calc(4ch + 64px)"],
    [["Impuesto selectivo de consumo sobre bebidas"], "calc(24ch + 64px)"],
    [["税率十三"], "calc(7ch + 64px)"],
  ])("a column of a list of %j is %s wide", (textos, ancho) => {
    expect(ancho_lista(textos)).toBe(ancho);
  });

  it.each<[Partial<Columna<unknown>>, ComponentChildren, string | undefined]>([
    [{}, 12, "corta"],
    [{}, "x".repeat(24), "corta"],
    [{}, "x".repeat(25), undefined],
    [{ num: true }, "1", "num"],
    [{ fecha: true, acciones: true }, null, "fecha acciones"],
  ])("column %o with %o → %s", (columna, valor, clases) => {
    expect(clases_columna(columna, valor)).toBe(clases);
  });
});
