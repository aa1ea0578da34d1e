// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { Perfil } from "./ajustes";
import { usar_contexto } from "./contexto";
import { iniciar_idioma } from "./idioma";
import { MarcoPrincipal, pantallas, secciones_visibles } from "./marco";
import { anfitrion_falso, ConAjustes } from "./prueba_dom";
import { poner_transporte } from "./puente";

beforeEach(() => iniciar_idioma("es"));
afterEach(() => {
  cleanup();
  poner_transporte(null);
});

const TODAS = [
  "panorama", "clientes", "catalogo", "ventasYCobros", "gastosYPagos", "bancos", "facturaElectronica",
  "reportes", "impuestos", "presupuesto", "contabilidad", "asistente",
];

describe("secciones_visibles", () => {
  it.each<[Perfil | null, boolean, string[]]>([
    ["personal", false, ["panorama", "gastosYPagos", "bancos", "reportes", "impuestos", "presupuesto", "asistente"]],
    ["individual", false, TODAS.filter((s) => s !== "contabilidad")],
    ["empresa", false, TODAS],
    [null, false, TODAS],
    ["personal", true, ["panorama", "gastosYPagos", "bancos", "reportes", "impuestos", "presupuesto"]],
    ["empresa", true, TODAS.filter((s) => s !== "asistente")],
    [null, true, TODAS.filter((s) => s !== "asistente")],
  ])("profile %s, store build %s", (perfil, tienda, esperado) => {
    expect(secciones_visibles(perfil, tienda).map((s) => s.clave)).toEqual(esperado);
  });
});

describe("MarcoPrincipal", () => {
  const nombres_menu = () =>
    screen.getAllByRole("button").filter((b) => b.classList.contains("menu-boton")).map((b) => b.textContent);

  it("draws the personal menu with the foot group, and a hidden section still opens through irA", async () => {
    anfitrion_falso({ cuenzo_ia_estado: { estado: "disponible" } });
    let ir: ((s: string) => void) | null = null;
    const original = pantallas["contabilidad"]!;
    pantallas["contabilidad"] = () => {
      ir = usar_contexto().irA;
      return <p>libro diario</p>;
    };
    const Espia = () => {
      ir = usar_contexto().irA;
      return null;
    };
    try {
      render(
        <ConAjustes ajustes={{ perfil: "personal" }}>
          <Espia />
          <MarcoPrincipal />
        </ConAjustes>,
      );
      expect(nombres_menu()).toEqual([
        "Panorama", "Gastos y pagos", "Bancos y movimientos", "Reportes", "Impuestos",
        "Presupuesto y proyección", "Asistente", "Ayuda", "Ajustes",
      ]);
      const actual = screen.getByRole("button", { name: "Panorama" });
      expect(actual.getAttribute("aria-current")).toBe("page");
      expect(actual.classList.contains("activa")).toBe(true);
      ir!("contabilidad");
      expect(await screen.findByText("libro diario")).toBeTruthy();
    } finally {
      pantallas["contabilidad"] = original;
    }
  });

  it("shows the barrier for a screen that throws, and draws it again when the user comes back", async () => {
    anfitrion_falso({});
    let fallar = true;
    const original = pantallas["reportes"]!;
    pantallas["reportes"] = () => {
      if (fallar) throw new Error("se rompió");
      return <p>reportes listos</p>;
    };
    const consola = vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      render(
        <ConAjustes>
          <MarcoPrincipal />
        </ConAjustes>,
      );
      fireEvent.click(screen.getByRole("button", { name: "Reportes" }));
      expect(await screen.findByText("No se perdió información. Volvé a intentarlo; si continúa, cerrá y abrí la app.")).toBeTruthy();
      // the menu still works
      fireEvent.click(screen.getByRole("button", { name: "Panorama" }));
      fallar = false;
      fireEvent.click(screen.getByRole("button", { name: "Reportes" }));
      expect(await screen.findByText("reportes listos")).toBeTruthy();
    } finally {
      pantallas["reportes"] = original;
      consola.mockRestore();
    }
  });

  it("hides the AI chip in the store build and shows the chip's state otherwise", async () => {
    anfitrion_falso({ cuenzo_ia_estado: () => ({ estado: "disponible" }) });
    const { unmount } = render(
      <ConAjustes ajustes={{ ia: "claude" }}>
        <MarcoPrincipal />
      </ConAjustes>,
    );
    expect(await screen.findByText("Claude conectado")).toBeTruthy();
    unmount();
    render(
      <ConAjustes ajustes={{ ia: "claude" }} tienda>
        <MarcoPrincipal />
      </ConAjustes>,
    );
    expect(screen.queryByText("Claude conectado")).toBeNull();
    expect(screen.queryByText("Conectá tu IA")).toBeNull();
  });

  it("the top bar's help button opens Ayuda (it stands in for the menu's foot in a narrow window)", async () => {
    anfitrion_falso({});
    const original = pantallas["ayuda"]!;
    pantallas["ayuda"] = () => <p>centro de ayuda</p>;
    try {
      render(
        <ConAjustes>
          <MarcoPrincipal />
        </ConAjustes>,
      );
      const barra = document.querySelector("header.barra-superior")!;
      const ayuda = barra.querySelector<HTMLButtonElement>(".barra-ayuda button[aria-label='Ayuda']");
      expect(ayuda?.title).toBe("Ayuda");
      fireEvent.click(ayuda!);
      expect(await screen.findByText("centro de ayuda")).toBeTruthy();
    } finally {
      pantallas["ayuda"] = original;
    }
  });

  it("brings the section chosen into the middle of the menu, clear of its faded edges", async () => {
    anfitrion_falso({});
    const vistos: [string | null, unknown][] = [];
    const original = Element.prototype.scrollIntoView;
    Element.prototype.scrollIntoView = function (this: Element, opciones?: unknown) {
      vistos.push([this.textContent, opciones]);
    } as typeof original;
    try {
      render(
        <ConAjustes>
          <MarcoPrincipal />
        </ConAjustes>,
      );
      fireEvent.click(screen.getByRole("button", { name: "Contabilidad" }));
      await waitFor(() => expect(vistos.at(-1)).toEqual(["Contabilidad", { block: "nearest", inline: "center" }]));
    } finally {
      Element.prototype.scrollIntoView = original;
    }
  });

  it("a strip wider than the window scrolls sideways under the wheel and marks the edges with more sections", () => {
    anfitrion_falso({});
    render(
      <ConAjustes>
        <MarcoPrincipal />
      </ConAjustes>,
    );
    const nav = document.querySelector<HTMLElement>("nav.menu")!;
    Object.defineProperty(nav, "scrollWidth", { configurable: true, value: 1500 });
    Object.defineProperty(nav, "clientWidth", { configurable: true, value: 900 });
    let izquierda = 0;
    Object.defineProperty(nav, "scrollLeft", {
      configurable: true,
      get: () => izquierda,
      set: (v: number) => {
        izquierda = Math.max(0, Math.min(600, v));
      },
    });
    fireEvent.scroll(nav);
    expect([nav.classList.contains("mas-antes"), nav.classList.contains("mas-despues")]).toEqual([false, true]);

    const abajo = new WheelEvent("wheel", { deltaY: 120, bubbles: true, cancelable: true });
    nav.dispatchEvent(abajo);
    expect(izquierda).toBe(120);
    expect(abajo.defaultPrevented).toBe(true);
    fireEvent.scroll(nav);
    expect([nav.classList.contains("mas-antes"), nav.classList.contains("mas-despues")]).toEqual([true, true]);

    nav.dispatchEvent(new WheelEvent("wheel", { deltaY: 2000, bubbles: true, cancelable: true }));
    fireEvent.scroll(nav);
    expect([nav.classList.contains("mas-antes"), nav.classList.contains("mas-despues")]).toEqual([true, false]);

    // A sideways gesture is the browser's own.
    const lado = new WheelEvent("wheel", { deltaX: 50, deltaY: 10, bubbles: true, cancelable: true });
    nav.dispatchEvent(lado);
    expect(lado.defaultPrevented).toBe(false);
  });

  it("a failing status call asks to check the AI", async () => {
    anfitrion_falso({ cuenzo_ia_estado: () => { throw new Error("x"); } });
    render(
      <ConAjustes ajustes={{ ia: "codex" }}>
        <MarcoPrincipal />
      </ConAjustes>,
    );
    expect(await screen.findByText("Revisá tu IA")).toBeTruthy();
  });
});

describe("the periodic update check", () => {
  it("first asks 30 minutes after the shell shows; Más tarde closes the veil and keeps the section", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    let preguntas = 0;
    anfitrion_falso({
      cuenzo_sistema: { tienda: false, plataforma: "linux" },
      cuenzo_actualizacion_aptitud: { integradaPosible: true, motivo: "" },
      "plugin:updater|check": () => {
        preguntas++;
        return { version: "0.1.7" };
      },
    });
    try {
      render(
        <ConAjustes>
          <MarcoPrincipal />
        </ConAjustes>,
      );
      fireEvent.click(screen.getByRole("button", { name: "Impuestos" }));
      await vi.advanceTimersByTimeAsync(1_799_000);
      expect(preguntas).toBe(0);
      await vi.advanceTimersByTimeAsync(1_000);
      const mas_tarde = await screen.findByRole("button", { name: "Más tarde" });
      expect(screen.getByText("0.1.7")).toBeTruthy();
      fireEvent.click(mas_tarde);
      await waitFor(() => expect(screen.queryByRole("button", { name: "Más tarde" })).toBeNull());
      expect(screen.getByRole("button", { name: "Impuestos" }).getAttribute("aria-current")).toBe("page");
      await vi.advanceTimersByTimeAsync(1_800_000);
      expect(preguntas).toBe(2);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("usar_contexto", () => {
  it("throws 'sin contexto' outside the provider", () => {
    const Suelto = () => {
      usar_contexto();
      return null;
    };
    const consola = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Suelto />)).toThrow("sin contexto");
    consola.mockRestore();
  });
});
