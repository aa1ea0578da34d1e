// @vitest-environment happy-dom
// The reminder dialog over a host that keeps what it is sent: "Copiado" and the reminder date only
// after the clipboard took the message; the mail link with every part encoded, then the date.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";

import { ajustes_por_defecto } from "../shell/ajustes";
import { ProveedorApp } from "../shell/contexto";
import { iniciar_idioma } from "../shell/idioma";
import { poner_transporte, type Args } from "../shell/puente";
import { DialogoRecordatorio } from "./DialogoRecordatorio";
import type { FilaPorCobrar } from "./por_cobrar";

const fila: FilaPorCobrar = {
  id: "f1",
  numero: "FAC-00007",
  nombre: "Ana & Co",
  vence: "2026-03-01",
  dias: 12,
  tramo: "d1_30",
  saldo_c: 45_200,
  moneda: "CRC",
  recordatorio: null,
  correo: "ana+pagos@ejemplo.cr",
};

function anfitrion() {
  const llamadas: { comando: string; args: Args }[] = [];
  poner_transporte(async (comando: string, args: Args) => {
    llamadas.push({ comando, args });
    return null;
  });
  return llamadas;
}

function abrir(alCerrar: () => void = () => undefined) {
  iniciar_idioma("es");
  render(
    <ProveedorApp inicial={{ ...ajustes_por_defecto(), empresa: { ...ajustes_por_defecto().empresa, nombre: "Taller Mora" } }}>
      <DialogoRecordatorio fila={fila} alCerrar={alCerrar} />
    </ProveedorApp>,
  );
}

const lotes = (llamadas: { comando: string }[]) => llamadas.filter((l) => l.comando === "cuenzo_ejecutar");

afterEach(() => {
  cleanup();
  poner_transporte(null);
  vi.unstubAllGlobals();
});

describe("the reminder dialog", () => {
  it("says Copiado and stamps the date only after the clipboard took the message", async () => {
    const llamadas = anfitrion();
    const escrito: string[] = [];
    vi.stubGlobal("navigator", { clipboard: { writeText: async (x: string) => void escrito.push(x) } });
    abrir();
    const mensaje = (screen.getByRole("textbox") as HTMLTextAreaElement).value;
    expect(mensaje).toMatch(/^Hola, Ana & Co:\n\n.*FAC-00007.*12 días vencida\.[\s\S]*Muchas gracias,\nTaller Mora$/);
    fireEvent.click(screen.getByRole("button", { name: "Copiar el texto" }));
    await screen.findByText("Copiado. Pegalo en WhatsApp o en tu correo.");
    expect(escrito).toEqual([mensaje]);
    expect(lotes(llamadas)).toHaveLength(1);
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("says it could not copy, and stamps nothing, when the clipboard refuses", async () => {
    const llamadas = anfitrion();
    vi.stubGlobal("navigator", { clipboard: { writeText: async () => Promise.reject(new Error("no")) } });
    abrir();
    fireEvent.click(screen.getByRole("button", { name: "Copiar el texto" }));
    await screen.findByText("No se pudo copiar. Seleccioná el mensaje y copialo a mano.");
    expect(screen.queryByText("Copiado. Pegalo en WhatsApp o en tu correo.")).toBeNull();
    expect(lotes(llamadas)).toHaveLength(0);
  });

  it("opens the mail link of the edited message, stamps the date and closes", async () => {
    const llamadas = anfitrion();
    let cerrado = false;
    abrir(() => (cerrado = true));
    fireEvent.input(screen.getByRole("textbox"), { target: { value: "Hola & adiós?\nBcc: otro@x.cr" } });
    fireEvent.click(screen.getByRole("button", { name: "Abrir mi correo" }));
    await waitFor(() => expect(cerrado).toBe(true));
    const enlace = llamadas.find((l) => l.comando === "cuenzo_abrir_enlace")!.args["url"];
    expect(enlace).toBe(
      "mailto:ana%2Bpagos%40ejemplo.cr?subject=Recordatorio%20de%20pago%20%C2%B7%20factura%20FAC-00007" +
        "&body=Hola%20%26%20adi%C3%B3s%3F%0ABcc%3A%20otro%40x.cr",
    );
    expect(lotes(llamadas)).toHaveLength(1);
  });
});
