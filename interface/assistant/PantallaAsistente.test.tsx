// @vitest-environment happy-dom
// The assistant screen with a scripted host (the summary is tested against a real book in
// resumen.test.ts; here it is a fixed text): asking, the suggestions, each outcome, cancelling.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("./resumen", () => ({ resumen_numeros: async () => "LINEAS DEL RESUMEN" }));

import { usar_contexto } from "../shell/contexto";
import { iniciar_idioma } from "../shell/idioma";
import { anfitrion_falso, ConAjustes } from "../shell/prueba_dom";
import { poner_transporte, type Args } from "../shell/puente";
import { PantallaAsistente } from "./PantallaAsistente";

beforeEach(() => iniciar_idioma("es"));
afterEach(() => {
  cleanup();
  poner_transporte(null);
});

const SISTEMA = { plataforma: "linux", arquitectura: "x86_64", version: "0.1.6", tienda: false };
const campo = () => screen.getByLabelText("Tu pregunta") as HTMLInputElement;
const preguntar = () => screen.getByRole("button", { name: "Preguntar" }) as HTMLButtonElement;

function pantalla(respuesta: (args: Args) => unknown, ajustes = { ia: "claude" as const }) {
  const a = anfitrion_falso({ cuenzo_sistema: SISTEMA, cuenzo_ia_preguntar: respuesta, cuenzo_ia_cancelar: null });
  let vista = "";
  const Espia = () => {
    const c = usar_contexto();
    vista = c.seccion + "/" + c.vista;
    return null;
  };
  render(
    <ConAjustes ajustes={ajustes}>
      <Espia />
      <PantallaAsistente />
    </ConAjustes>,
  );
  return { a, vista: () => vista };
}

describe("PantallaAsistente", () => {
  it("sends a typed question inside the prompt and shows the answer under it", async () => {
    const { a } = pantalla(() => ({ estado: "disponible", texto: "Te deben ₡11.300.000.\nAna Mora va atrasada." }));
    fireEvent.input(campo(), { target: { value: "  ¿Cuánto me deben?  " } });
    fireEvent.click(preguntar());
    expect(await screen.findByText(/Te deben ₡11\.300\.000\./)).toBeTruthy();
    const pregunta = screen.getByText("¿Cuánto me deben?", { exact: false });
    expect(pregunta.className).toBe("burbuja persona");
    const respuesta = screen.getByText(/Ana Mora va atrasada/);
    expect(respuesta.className).toBe("burbuja ia");
    expect(respuesta.textContent).toBe("Te deben ₡11.300.000.\nAna Mora va atrasada."); // line breaks kept
    const args = a.llamadas.find((l) => l.comando === "cuenzo_ia_preguntar")!.args;
    expect(args["programa"]).toBe("claude");
    const prompt = String(args["texto"]).split("\n");
    expect(prompt[1]).toMatch(/^Contestá en español de Costa Rica, con voseo, claro/);
    expect(prompt.slice(6)).toEqual(["RESUMEN DE SUS NÚMEROS:", "LINEAS DEL RESUMEN", "", "PREGUNTA:", "¿Cuánto me deben?"]);
    expect(campo().value).toBe("");
    expect(screen.queryByText("Podés empezar con:")).toBeNull();
  });

  it("a blank question sends nothing and keeps «Preguntar» disabled", async () => {
    const { a } = pantalla(() => ({ estado: "disponible", texto: "x" }));
    expect(preguntar().disabled).toBe(true);
    fireEvent.input(campo(), { target: { value: "   " } });
    expect(preguntar().disabled).toBe(true);
    fireEvent.submit(campo().closest("form")!);
    await new Promise((ok) => setTimeout(ok, 20));
    expect(a.llamadas.some((l) => l.comando === "cuenzo_ia_preguntar")).toBe(false);
    expect(screen.getByText("Podés empezar con:")).toBeTruthy();
  });

  it("the invoice suggestion adds the way to the invoice after a remedy, and the remedy leads to the AI settings", async () => {
    const { vista } = pantalla(() => ({ estado: "sin_sesion", texto: "" }));
    const sugeridas = screen.getAllByRole("button").map((b) => b.textContent).slice(0, 5);
    expect(sugeridas).toEqual([
      "¿Cuánto me deben mis clientes y quién está más atrasado?",
      "Quiero crear una factura para un cliente.",
      "Quiero registrar un gasto.",
      "Enviá un recordatorio de pago a un cliente atrasado.",
      "Explicame mi balance general y mi estado de resultados.",
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Quiero crear una factura para un cliente." }));
    expect(
      await screen.findByText(
        "Claude está instalado, pero tu cuenta todavía no está conectada con Ardel Cuenzo. Tocá «Conectar mi cuenta».",
      ),
    ).toBeTruthy();
    expect(screen.getByText("Tu pregunta quedó arriba; podés volver a intentarlo.")).toBeTruthy();
    expect(screen.getByText("Para crearla, andá a Ventas y cobros y tocá «Nueva factura».").className).toBe("burbuja ia");
    expect(screen.getByText("Quiero crear una factura para un cliente.").className).toBe("burbuja persona");
    fireEvent.click(screen.getByRole("button", { name: "Revisar mi IA" }));
    expect(vista()).toBe("ajustes/ia");
  });

  it("while it thinks: one question at a time, the suggestions gone; a cancel leaves the question without answer or notice", async () => {
    let responder: (v: unknown) => void = () => {};
    const { a } = pantalla(() => new Promise((ok) => (responder = ok)));
    fireEvent.input(campo(), { target: { value: "primera" } });
    fireEvent.click(preguntar());
    expect(await screen.findByText("Claude está pensando…")).toBeTruthy();
    const pensando = screen.getByText("Claude está pensando…").closest("[role=status]")!;
    expect(pensando.getAttribute("aria-live")).toBe("polite");
    expect(screen.queryByText("Podés empezar con:")).toBeNull();
    fireEvent.input(campo(), { target: { value: "segunda" } });
    expect(preguntar().disabled).toBe(true);
    fireEvent.submit(campo().closest("form")!);
    fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    await waitFor(() => expect(a.llamadas.some((l) => l.comando === "cuenzo_ia_cancelar")).toBe(true));
    responder({ estado: "cancelado", texto: "" });
    await waitFor(() => expect(screen.queryByText("Claude está pensando…")).toBeNull());
    expect(a.llamadas.filter((l) => l.comando === "cuenzo_ia_preguntar")).toHaveLength(1);
    expect(screen.getByText("primera").className).toBe("burbuja persona");
    expect(screen.queryByText("segunda")).toBeNull();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(preguntar().disabled).toBe(false); // the field still holds "segunda": the screen is usable again
  });

  it("a refused question shows the mapped error, without the invoice hint", async () => {
    pantalla(() => {
      throw new Error("La pregunta es demasiado larga");
    });
    fireEvent.click(screen.getByRole("button", { name: "Quiero crear una factura para un cliente." }));
    const aviso = await screen.findByRole("alert");
    expect(aviso.textContent).toContain("Tu pregunta quedó arriba");
    expect(screen.queryByText("Para crearla, andá a Ventas y cobros y tocá «Nueva factura».")).toBeNull();
  });

  it("with no program chosen shows the connection cards instead of the chat", async () => {
    anfitrion_falso({ cuenzo_sistema: SISTEMA, cuenzo_ia_estado: ({ programa }: Args) => ({ programa, estado: "ausente", version: "" }) });
    render(
      <ConAjustes>
        <PantallaAsistente />
      </ConAjustes>,
    );
    expect(screen.getByText("Conectá tu Claude o tu ChatGPT para usar el asistente")).toBeTruthy();
    expect(await screen.findAllByText("No instalado")).toHaveLength(2);
    expect(screen.queryByLabelText("Tu pregunta")).toBeNull();
  });

  it("in the store build shows only the heading and the note", async () => {
    anfitrion_falso({ cuenzo_sistema: { ...SISTEMA, tienda: true } });
    render(
      <ConAjustes ajustes={{ ia: "claude" }}>
        <PantallaAsistente />
      </ConAjustes>,
    );
    expect(await screen.findByText(/esta versión de la app no puede abrir otros programas/)).toBeTruthy();
    expect(screen.queryByLabelText("Tu pregunta")).toBeNull();
    expect(screen.getByRole("heading").textContent).toBe("Asistente");
  });
});
