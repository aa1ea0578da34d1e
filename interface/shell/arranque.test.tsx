// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { olvidar_ajustes } from "./ajustes";
import { PantallaArranque, reiniciar_arranque } from "./arranque";
import { iniciar_idioma } from "./idioma";
import { anfitrion_falso } from "./prueba_dom";
import { poner_transporte } from "./puente";

beforeEach(() => {
  iniciar_idioma("es");
  reiniciar_arranque();
  olvidar_ajustes();
});
afterEach(() => {
  cleanup();
  poner_transporte(null);
  vi.useRealTimers();
});

const normal = (extra: Record<string, unknown> = {}) =>
  anfitrion_falso({
    cuenzo_prueba: { activa: false, paso: "" },
    "plugin:updater|check": () => {
      throw new Error("sin canal de actualización");
    },
    cuenzo_abrir_base: { ok: true, version: 1, nueva: false, error: null },
    cuenzo_sistema: { tienda: false },
    cuenzo_consultar: [],
    ...extra,
  });

describe("PantallaArranque", () => {
  it("outside the host ends on the sinNativo screen, and Reintentar keeps it there", async () => {
    render(<PantallaArranque />);
    expect(await screen.findByText("Abrí Ardel Cuenzo desde la app")).toBeTruthy();
    expect(screen.getByText("Esta pantalla funciona dentro de la aplicación instalada.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    expect(await screen.findByText("Abrí Ardel Cuenzo desde la app")).toBeTruthy();
  });

  it("opens into the shell with the menu in Spanish", async () => {
    const h = normal();
    render(<PantallaArranque />);
    expect(await screen.findByRole("navigation", { name: "Secciones de Tolvira" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Panorama" })).toBeTruthy();
    expect(h.llamadas.map((l) => l.comando).filter((c) => c !== "cuenzo_bitacora_anotar").slice(0, 5)).toEqual([
      "cuenzo_prueba",
      "cuenzo_sistema",
      "plugin:updater|check",
      "cuenzo_abrir_base",
      "cuenzo_sistema",
    ]);
  });

  it.each([
    ["llavero", "No pudimos abrir tus datos de forma segura"],
    ["llavero_sin_clave", "La llave de tus datos no está en el llavero"],
    ["disco_lleno", "El disco está lleno"],
    ["base_mas_nueva", "Tus datos son de una versión más nueva"],
    ["base_enlazada", "Tus datos tienen otro nombre en el disco"],
    ["base", "No pudimos abrir tus datos"],
    ["otro_codigo", "No pudimos abrir tus datos"],
    [null, "No pudimos abrir tus datos"],
  ])("a failed open with code %s shows its screen; Reintentar repeats only the open", async (codigo, titulo) => {
    let aperturas = 0;
    const h = normal({
      cuenzo_abrir_base: () => {
        aperturas++;
        return aperturas === 1 ? { ok: false, version: 0, nueva: false, error: codigo } : { ok: true, version: 1, nueva: false, error: null };
      },
    });
    render(<PantallaArranque />);
    expect(await screen.findByRole("heading", { name: titulo })).toBeTruthy();
    expect(screen.getByText("Tus datos siguen guardados y cifrados en esta computadora.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    expect(await screen.findByRole("navigation", { name: "Secciones de Tolvira" })).toBeTruthy();
    const comandos = h.llamadas.map((l) => l.comando);
    expect(comandos.filter((c) => c === "cuenzo_prueba")).toHaveLength(1);
    expect(comandos.filter((c) => c === "plugin:updater|check")).toHaveLength(1);
    expect(aperturas).toBe(2);
  });

  it("says how much room the upgrade needs on the full-disk screen, in whole megabytes rounded up", async () => {
    normal({ cuenzo_abrir_base: { ok: false, version: 0, nueva: false, error: "disco_lleno", espacio: 94 * 1024 * 1024 + 1 } });
    render(<PantallaArranque />);
    expect(await screen.findByText(/^Para actualizar tus datos hacen falta unos 95 MB libres en el disco\. /)).toBeTruthy();
  });

  it("tells what to do when the books' key is not in the keyring", async () => {
    normal({ cuenzo_abrir_base: { ok: false, version: 0, nueva: false, error: "llavero_sin_clave" } });
    render(<PantallaArranque />);
    expect(await screen.findByText(/Desbloqueá o recuperá el llavero .* restaurá una copia en datos nuevos\.$/)).toBeTruthy();
  });

  it("names the download site on the newer-data screen", async () => {
    normal({ cuenzo_abrir_base: { ok: false, error: "base_mas_nueva" } });
    render(<PantallaArranque />);
    expect(await screen.findByText(/^Esta copia de Ardel Cuenzo es más vieja que tus datos\. Descargá la versión más reciente desde https:\/\/\S+\.$/)).toBeTruthy();
  });

  it("a failing open call counts as code base; a settings read that fails shows the base screen", async () => {
    normal({ cuenzo_abrir_base: () => { throw new Error("se cayó"); } });
    const { unmount } = render(<PantallaArranque />);
    expect(await screen.findByRole("heading", { name: "No pudimos abrir tus datos" })).toBeTruthy();
    unmount();
    reiniciar_arranque();
    normal({ cuenzo_consultar: () => { throw new Error("sentencia 1: no such table: cuenzo_ajustes"); } });
    render(<PantallaArranque />);
    expect(await screen.findByRole("heading", { name: "No pudimos abrir tus datos" })).toBeTruthy();
  });

  it("in test mode runs the step, stays on the waiting screen and never opens the books itself", async () => {
    const h = normal({ cuenzo_prueba: { activa: true, paso: "limpiar" }, cuenzo_prueba_resultado: null });
    render(<PantallaArranque />);
    await waitFor(() => expect(h.llamadas.some((l) => l.comando === "cuenzo_prueba_resultado")).toBe(true));
    expect(screen.getByRole("heading", { name: "Comprobando la versión…" })).toBeTruthy();
    expect(h.llamadas.map((l) => l.comando)).not.toContain("cuenzo_abrir_base");
    expect(h.llamadas.map((l) => l.comando)).not.toContain("plugin:updater|check");
  });

  it("an update refused for holding another version goes on to open the books", async () => {
    const h = normal({
      "plugin:updater|check": { version: "0.1.7", currentVersion: "0.1.6" },
      cuenzo_actualizacion_aptitud: { integradaPosible: true },
      "plugin:updater|download_and_install": () => {
        throw new Error("version_distinta: el paquete de la versión 0.1.7 trae el programa de la versión 0.1.6");
      },
    });
    render(<PantallaArranque />);
    fireEvent.click(await screen.findByRole("button", { name: "Actualizar y reiniciar" }));
    fireEvent.click(await screen.findByRole("button", { name: "Seguir con esta versión" }));
    expect(await screen.findByRole("navigation", { name: "Secciones de Tolvira" })).toBeTruthy();
    expect(h.llamadas.map((l) => l.comando)).not.toContain("plugin:process|restart");
  });

  it("an update check slower than 5 seconds lets the books open", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    normal({ "plugin:updater|check": () => new Promise(() => {}) });
    render(<PantallaArranque />);
    await vi.advanceTimersByTimeAsync(5000);
    expect(await screen.findByRole("navigation", { name: "Secciones de Tolvira" })).toBeTruthy();
  });
});
