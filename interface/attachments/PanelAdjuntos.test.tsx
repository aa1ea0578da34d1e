// @vitest-environment happy-dom
// The attachments panel over a host that answers from fixed rows: what the viewer shows for each type
// (a HEIC photo offers its copy instead of a broken image), the notices of adding and cancelling.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { ajustes_por_defecto } from "../shell/ajustes";
import { ProveedorApp } from "../shell/contexto";
import { poner_transporte, type Args } from "../shell/puente";
import type { FilaAdjunto } from "./adjuntos";
import { PanelAdjuntos } from "./PanelAdjuntos";

const fila = (id: string, nombre: string, tipo: string, tamano = 1536): FilaAdjunto => ({
  id,
  nombre,
  tipo,
  tamano,
  entidad: "gasto",
  entidad_id: "g1",
  creado: "2026-03-01T00:00:00.000Z",
});

/** A host with these rows; `elegir` is what the open dialog answers. Records the commands it got. */
function anfitrion(filas: FilaAdjunto[], elegir: unknown = null) {
  const llamadas: string[] = [];
  poner_transporte(async (comando: string, _args: Args) => {
    llamadas.push(comando);
    if (comando === "cuenzo_consultar") return filas;
    if (comando === "cuenzo_adjunto_ver") return btoa("contenido");
    if (comando === "cuenzo_adjunto_elegir") return elegir;
    return null;
  });
  return llamadas;
}

const en_app = () =>
  render(
    <ProveedorApp inicial={ajustes_por_defecto()}>
      <PanelAdjuntos entidad="gasto" id="g1" />
    </ProveedorApp>,
  );

afterEach(() => {
  cleanup();
  poner_transporte(null);
});

describe("PanelAdjuntos", () => {
  it("lists rows with their size in KB, and shows the empty panel without rows", async () => {
    anfitrion([fila("a", "recibo.png", "image/png"), fila("b", "vacio.pdf", "application/pdf", 0)]);
    en_app();
    expect(await screen.findByText("2 KB")).toBeTruthy();
    expect(screen.getByText("0 KB")).toBeTruthy();
    cleanup();
    anfitrion([]);
    en_app();
    expect(await screen.findByText("Sin adjuntos")).toBeTruthy();
  });

  it.each([
    ["recibo.png", "image/png", "img"],
    ["factura.pdf", "application/pdf", "iframe"],
    ["foto.heic", "image/heic", "aviso"],
  ])("views %s as %s", async (nombre, tipo, forma) => {
    anfitrion([fila("a", nombre, tipo)]);
    en_app();
    fireEvent.click(await screen.findByRole("button", { name: "Ver" }));
    const dialogo = await screen.findByRole("dialog");
    await waitFor(() => expect(dialogo.querySelector("img, iframe, .aviso")).not.toBeNull());
    if (forma === "img") expect(dialogo.querySelector("img")!.getAttribute("src")).toBe(`data:image/png;base64,${btoa("contenido")}`);
    if (forma === "iframe") expect(dialogo.querySelector("iframe")!.getAttribute("src")).toMatch(/^blob:/);
    if (forma === "aviso") {
      expect(dialogo.querySelector("img")).toBeNull();
      expect(dialogo.textContent).toContain("Esta foto no se puede mostrar aquí");
      expect(screen.getAllByRole("button", { name: "Guardar una copia" }).length).toBe(2);
    }
  });

  it("says it attached only when a file was attached", async () => {
    anfitrion([], null);
    en_app();
    fireEvent.click(await screen.findByRole("button", { name: "Adjuntar foto o PDF" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Adjuntar foto o PDF" }).hasAttribute("disabled")).toBe(false));
    expect(screen.queryByText("Listo: quedó adjunto.")).toBeNull();
    cleanup();
    anfitrion([], { id: "0".repeat(32), nombre: "a.pdf", tipo: "application/pdf", tamano: 3 });
    en_app();
    fireEvent.click(await screen.findByRole("button", { name: "Adjuntar foto o PDF" }));
    expect(await screen.findByText("Listo: quedó adjunto.")).toBeTruthy();
  });
});
