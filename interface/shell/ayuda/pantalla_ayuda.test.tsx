// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { usar_contexto } from "../contexto";
import { iniciar_idioma } from "../idioma";
import { anfitrion_falso, ConAjustes } from "../prueba_dom";
import { poner_transporte } from "../puente";
import { CLAVE_LECCIONES, lecciones_leidas } from "./lecciones";
import { PantallaAyuda } from "./pantalla_ayuda";

let pedidos: { body: string }[] = [];
let estado: number | Error = 200;

beforeEach(() => {
  iniciar_idioma("es");
  localStorage.clear();
  pedidos = [];
  estado = 200;
  vi.stubEnv("VITE_COMENTARIOS_URL", "https://comentarios.example");
  vi.stubGlobal("fetch", async (_url: string, init: RequestInit) => {
    pedidos.push({ body: String(init.body) });
    if (estado instanceof Error) throw estado;
    return { status: estado } as Response;
  });
});
afterEach(() => {
  cleanup();
  poner_transporte(null);
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
});

let navegado: [string, string | null] | null = null;
function abrir() {
  const Espia = () => {
    const { seccion, vista } = usar_contexto();
    navegado = [seccion, vista];
    return null;
  };
  return render(
    <ConAjustes ajustes={{ perfil: "personal" }}>
      <Espia />
      <PantallaAyuda />
    </ConAjustes>,
  );
}

describe("the course", () => {
  it("marks a lesson read once, counts the stored keys, and opens its place", () => {
    anfitrion_falso({});
    abrir();
    expect(screen.getByText("Llevás 0 de 8 lecciones.")).toBeTruthy();
    const cabecera = screen.getByRole("button", { name: /2\. Tu primera factura/ });
    fireEvent.click(cabecera);
    expect(cabecera.getAttribute("aria-expanded")).toBe("true");
    expect(screen.getByText(/Usá el Catálogo/)).toBeTruthy();
    fireEvent.click(cabecera);
    expect(cabecera.getAttribute("aria-expanded")).toBe("false");
    fireEvent.click(cabecera);
    expect(JSON.parse(localStorage.getItem(CLAVE_LECCIONES)!)).toEqual(["factura"]);
    expect(screen.getByText("Llevás 1 de 8 lecciones.")).toBeTruthy();
    expect(screen.getByText("Leída")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Hacerlo ahora" }));
    expect(navegado).toEqual(["ventasYCobros", "facturas"]);
  });

  it("counts a stored value that is not a list as no lessons read", () => {
    localStorage.setItem(CLAVE_LECCIONES, "{roto");
    expect(lecciones_leidas()).toEqual([]);
    localStorage.setItem(CLAVE_LECCIONES, JSON.stringify(["datos", 3, "banco"]));
    expect(lecciones_leidas()).toEqual(["datos", "banco"]);
  });

  it("shows the fourteen glossary terms", () => {
    anfitrion_falso({});
    abrir();
    fireEvent.click(screen.getByRole("tab", { name: "Glosario" }));
    expect(document.querySelectorAll(".glosario dt")).toHaveLength(14);
    expect(screen.getByText("Antigüedad de saldos")).toBeTruthy();
  });
});

describe("the feedback form", () => {
  const campo = (nombre: RegExp) => screen.getByLabelText(nombre) as HTMLInputElement;

  it("sends without the diagnostic when the command fails, keeps the message on failure and empties it on success", async () => {
    anfitrion_falso({
      cuenzo_diagnostico: () => {
        throw new Error("sin bitácora");
      },
    });
    abrir();
    fireEvent.click(screen.getByRole("tab", { name: "Comentarios" }));
    const enviar = screen.getByRole("button", { name: "Enviar" }) as HTMLButtonElement;
    expect(enviar.disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Enviar diagnóstico" }));
    expect(campo(/^Contanos/).value).toBe("Mando el diagnóstico de la app.");
    expect(campo(/^Incluir el diagnóstico/).checked).toBe(true);
    fireEvent.input(campo(/^Asunto/), { target: { value: "Una idea" } });

    estado = 503;
    fireEvent.click(enviar);
    await screen.findByText("Tu mensaje sigue aquí; volvé a intentarlo.");
    expect(screen.getByText("El servicio de Ardel no respondió bien.")).toBeTruthy();
    expect(campo(/^Asunto/).value).toBe("Una idea");
    expect(JSON.parse(pedidos[0]!.body).message).toBe("Una idea\n\nMando el diagnóstico de la app.");

    estado = 200;
    fireEvent.click(enviar);
    await screen.findByText("¡Gracias! Lo recibimos.");
    expect(campo(/^Asunto/).value).toBe("");
    expect(campo(/^Contanos/).value).toBe("");
    expect(campo(/^Incluir el diagnóstico/).checked).toBe(true);
  });

  it("adds the diagnostic text when the box is ticked and the command answers", async () => {
    anfitrion_falso({ cuenzo_diagnostico: "arranque: versión 0.1.6" });
    abrir();
    fireEvent.click(screen.getByRole("tab", { name: "Comentarios" }));
    fireEvent.input(campo(/^Contanos/), { target: { value: "falla al guardar" } });
    fireEvent.click(campo(/^Incluir el diagnóstico/));
    estado = new TypeError("Failed to fetch");
    fireEvent.click(screen.getByRole("button", { name: "Enviar" }));
    await screen.findByText("No pudimos conectarnos con Ardel.");
    await waitFor(() => expect(pedidos).toHaveLength(1));
    expect(JSON.parse(pedidos[0]!.body).message).toBe(
      "falla al guardar\n\n\n— Diagnóstico (sin datos personales) —\narranque: versión 0.1.6",
    );
  });
});
