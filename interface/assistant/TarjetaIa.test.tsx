// @vitest-environment happy-dom
// The AI cards with a scripted host: each state's badge, remedy and action; the install's progress and
// the login polled while they run; the failure notices; the choice of program.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { iniciar_idioma } from "../shell/idioma";
import { anfitrion_falso, ConAjustes } from "../shell/prueba_dom";
import { poner_transporte, type Args } from "../shell/puente";
import { PanelIa } from "./PanelIa";
import { TarjetaIa } from "./TarjetaIa";

beforeEach(() => iniciar_idioma("es"));
afterEach(() => {
  cleanup();
  poner_transporte(null);
  vi.useRealTimers();
});

const SIN_INGRESO = { activo: false, programa: "", pideCodigo: false, url: "", terminado: false, exito: false };
/** The status answer of a program in the given state (a function: the state may change in a test). */
const en_estado = (estado: () => string) => ({ programa }: Args) => ({ programa, estado: estado(), version: "" });

const tarjeta = (nombre: string) => within(screen.getByRole("region", { name: nombre }));
const botones = (nombre: string) =>
  tarjeta(nombre)
    .queryAllByRole("button")
    .map((b) => b.textContent);

describe("TarjetaIa states", () => {
  it.each([
    ["disponible", "Conectado", "verde", null, ["Usar esta", "Comprobar"]],
    ["ausente", "No instalado", "gris", "Claude no está instalado en esta computadora. Tocá «Instalar».", ["Instalar", "Comprobar"]],
    ["sin_sesion", "Sin conectar", "ambar",
      "Claude está instalado, pero tu cuenta todavía no está conectada con Ardel Cuenzo. Tocá «Conectar mi cuenta».",
      ["Conectar mi cuenta", "Comprobar"]],
    ["vencido", "Sesión vencida", "ambar", "Tu sesión de Claude venció. Tocá «Conectar mi cuenta» para entrar de nuevo.",
      ["Conectar mi cuenta", "Comprobar"]],
    ["ocupado", "Ocupado", "ambar", "Claude está ocupado en este momento. Esperá un minuto y volvé a intentarlo.", ["Comprobar"]],
    ["sin_respuesta", "No respondió", "ambar", "Claude no respondió a tiempo. Volvé a intentarlo.", ["Comprobar"]],
    ["inservible", "No funciona", "ambar",
      "Claude no respondió como esperábamos. Volvé a intentarlo; si continúa, reinstalalo.", ["Comprobar"]],
    ["sin_plan", "Sin plan", "ambar",
      "Tu cuenta de Claude no tiene un plan que permita esto, o ya usaste el límite de hoy.", ["Comprobar"]],
  ])("%s: badge «%s» (%s), its remedy and its one action", async (estado, etiqueta, color, remedio, acciones) => {
    anfitrion_falso({ cuenzo_ia_estado: ({ programa }: Args) => ({ programa, estado, version: "1" }) });
    render(
      <ConAjustes>
        <TarjetaIa programa="claude" />
      </ConAjustes>,
    );
    const badge = await screen.findByText(etiqueta);
    expect(badge.classList.contains(color)).toBe(true);
    if (remedio) expect(screen.getByText(remedio)).toBeTruthy();
    else expect(screen.queryByText(/Tocá|Volvé/)).toBeNull();
    expect(botones("Claude")).toEqual(acciones);
    expect(screen.getByText("Necesitás Claude Pro o Max: Claude no tiene plan gratuito para esto.")).toBeTruthy();
  });

  it("«Comprobar» asks again while the badge says so, and tells what it found even when nothing changed", async () => {
    let responder: (v: unknown) => void = () => {};
    let preguntas = 0;
    anfitrion_falso({
      cuenzo_ia_estado: ({ programa }: Args) => {
        preguntas += 1;
        return preguntas === 1 ? { programa, estado: "ausente", version: "" } : new Promise((ok) => (responder = ok));
      },
    });
    render(
      <ConAjustes>
        <TarjetaIa programa="claude" />
      </ConAjustes>,
    );
    await screen.findByText("No instalado");
    expect(tarjeta("Claude").getByRole("status").textContent).toBe("");
    fireEvent.click(tarjeta("Claude").getByRole("button", { name: "Comprobar" }));
    expect(await screen.findByText("Consultando…")).toBeTruthy();
    expect((tarjeta("Claude").getByRole("button", { name: "Comprobar" }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => responder({ programa: "claude", estado: "ausente", version: "" }));
    await waitFor(() => expect(tarjeta("Claude").getByRole("status").textContent).toMatch(/^Comprobado a las \d{1,2}:\d{2}[^:]*: No instalado\.$/));
    expect(screen.getByText("No instalado")).toBeTruthy();
    expect(botones("Claude")).toEqual(["Instalar", "Comprobar"]);
    expect(preguntas).toBe(2);
  });

  it("shows «Consultando…» until the first answer, and «No se sabe» when the status call fails", async () => {
    let responder: (v: unknown) => void = () => {};
    anfitrion_falso({ cuenzo_ia_estado: () => new Promise((ok) => (responder = ok)) });
    render(
      <ConAjustes>
        <TarjetaIa programa="codex" />
      </ConAjustes>,
    );
    expect(screen.getByText("Consultando…").classList.contains("gris")).toBe(true);
    await act(async () => responder(Promise.reject(new Error("no se pudo preparar la carpeta temporal: x"))));
    expect(await screen.findByText("No se sabe")).toBeTruthy();
    expect(screen.getByText("No pudimos saber el estado de ChatGPT. Tocá «Comprobar».")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull(); // never an error notice
  });

  it("the chosen program shows «En uso» and a primary border; «Usar esta» saves the setting", async () => {
    const a = anfitrion_falso({
      cuenzo_ia_estado: ({ programa }: Args) => ({ programa, estado: "disponible", version: "" }),
      cuenzo_ejecutar: null,
      cuenzo_consultar: [{ clave: "ia", valor: '"claude"' }],
    });
    render(
      <ConAjustes ajustes={{ ia: "codex" }}>
        <PanelIa />
      </ConAjustes>,
    );
    await waitFor(() => expect(screen.getAllByText("Conectado")).toHaveLength(2));
    expect(tarjeta("ChatGPT").getByText("En uso").classList.contains("verde")).toBe(true);
    expect(screen.getByRole("region", { name: "ChatGPT" }).classList.contains("elegida")).toBe(true);
    expect(screen.getByRole("region", { name: "Claude" }).classList.contains("elegida")).toBe(false);
    fireEvent.click(tarjeta("Claude").getByRole("button", { name: "Usar esta" }));
    await waitFor(() => expect(tarjeta("Claude").queryByText("En uso")).toBeTruthy());
    const escritura = a.llamadas.find((l) => l.comando === "cuenzo_ejecutar");
    expect(JSON.stringify(escritura?.args)).toContain('\\"claude\\"');
    expect(screen.getByText(/Tus datos se guardan cifrados/)).toBeTruthy();
    expect(screen.getByText(/En Linux, ChatGPT corre encerrado/)).toBeTruthy();
  });
});

describe("TarjetaIa install", () => {
  it("polls the progress every second: indeterminate without a size, filling with one, then checks again", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    let estado = "ausente";
    let progreso: unknown = null;
    const a = anfitrion_falso({
      cuenzo_ia_estado: en_estado(() => estado),
      cuenzo_ia_instalar: () => {
        progreso = { programa: "claude", fase: "descargando", hechos: 0, total: 0 };
        return null;
      },
      cuenzo_ia_instalacion: () => progreso,
      cuenzo_ia_ingreso: SIN_INGRESO,
    });
    render(
      <ConAjustes>
        <TarjetaIa programa="claude" />
      </ConAjustes>,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Instalar" }));
    const barra = await screen.findByRole("progressbar", { name: "Instalar" });
    expect(screen.getByText("Descargando Claude…")).toBeTruthy();
    expect(barra.classList.contains("indeterminada")).toBe(true);
    progreso = { programa: "claude", fase: "descargando", hechos: 250, total: 1000 };
    await vi.advanceTimersByTimeAsync(1000);
    await waitFor(() => expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("25"));
    progreso = { programa: "claude", fase: "preparando", hechos: 1000, total: 1000 };
    await vi.advanceTimersByTimeAsync(1000);
    expect(await screen.findByText("Preparando Claude…")).toBeTruthy();
    expect(screen.getByRole("progressbar").classList.contains("indeterminada")).toBe(true);
    estado = "sin_sesion";
    progreso = { programa: "claude", fase: "listo", hechos: 1000, total: 1000 };
    await vi.advanceTimersByTimeAsync(1000);
    expect(await screen.findByText("Sin conectar")).toBeTruthy();
    expect(screen.queryByRole("progressbar")).toBeNull();
    // The timer has stopped: no more progress questions.
    const preguntas = a.llamadas.filter((l) => l.comando === "cuenzo_ia_instalacion").length;
    await vi.advanceTimersByTimeAsync(3000);
    expect(a.llamadas.filter((l) => l.comando === "cuenzo_ia_instalacion").length).toBe(preguntas);
  });

  it("a refused install request and an install that ends in «fallo» show the install failure", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    let progreso: unknown = null;
    let negar = true;
    anfitrion_falso({
      cuenzo_ia_estado: en_estado(() => "ausente"),
      cuenzo_ia_instalar: () => {
        if (negar) throw new Error("candado");
        progreso = { programa: "codex", fase: "descargando", hechos: 0, total: 0 };
        return null;
      },
      cuenzo_ia_instalacion: () => progreso,
      cuenzo_ia_ingreso: SIN_INGRESO,
    });
    render(
      <ConAjustes>
        <TarjetaIa programa="codex" />
      </ConAjustes>,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Instalar" }));
    expect(await screen.findByText("No se pudo instalar ChatGPT.")).toBeTruthy();
    negar = false;
    fireEvent.click(screen.getByRole("button", { name: "Instalar" }));
    expect(await screen.findByText("Descargando ChatGPT…")).toBeTruthy();
    progreso = { programa: "codex", fase: "fallo", hechos: 0, total: 0 };
    await vi.advanceTimersByTimeAsync(1000);
    expect(await screen.findByText("No se pudo instalar ChatGPT.")).toBeTruthy();
    expect(screen.getByText(/No se perdió información/)).toBeTruthy();
  });

  it("an install the host ignored for another program's stops waiting once that one is over", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    let progreso: unknown = { programa: "claude", fase: "descargando", hechos: 10, total: 100 };
    anfitrion_falso({
      cuenzo_ia_estado: en_estado(() => "ausente"),
      cuenzo_ia_instalar: null,
      cuenzo_ia_instalacion: () => progreso,
      cuenzo_ia_ingreso: SIN_INGRESO,
    });
    render(
      <ConAjustes>
        <TarjetaIa programa="codex" />
      </ConAjustes>,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Instalar" }));
    await vi.advanceTimersByTimeAsync(1000);
    expect(screen.getByText("Descargando ChatGPT…")).toBeTruthy();
    expect(screen.getByRole("progressbar").classList.contains("indeterminada")).toBe(true);
    progreso = { programa: "claude", fase: "listo", hechos: 100, total: 100 };
    await vi.advanceTimersByTimeAsync(1000);
    await waitFor(() => expect(screen.queryByRole("progressbar")).toBeNull());
    expect(screen.getByRole("button", { name: "Instalar" })).toBeTruthy();
  });
});

describe("TarjetaIa login", () => {
  it("opens the login, shows the page's button and the code field, hands the code over and checks again at the end", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    let estado = "sin_sesion";
    let sesion = { activo: true, programa: "claude", pideCodigo: true, url: "", terminado: false, exito: false };
    const a = anfitrion_falso({
      cuenzo_ia_estado: en_estado(() => estado),
      cuenzo_ia_ingresar: null,
      cuenzo_ia_instalacion: null,
      cuenzo_ia_ingreso: () => sesion,
      cuenzo_ia_ingreso_codigo: null,
      cuenzo_abrir_enlace: null,
    });
    render(
      <ConAjustes>
        <TarjetaIa programa="claude" />
      </ConAjustes>,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Conectar mi cuenta" }));
    expect(await screen.findByText(/Se abrió la página de Claude en tu navegador/)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Abrir la página otra vez" })).toBeNull();
    sesion = { ...sesion, url: "https://claude.ai/oauth/x" };
    await vi.advanceTimersByTimeAsync(1000);
    fireEvent.click(await screen.findByRole("button", { name: "Abrir la página otra vez" }));
    await waitFor(() => expect(a.llamadas.some((l) => l.comando === "cuenzo_abrir_enlace")).toBe(true));
    expect(a.llamadas.find((l) => l.comando === "cuenzo_abrir_enlace")?.args).toEqual({ url: "https://claude.ai/oauth/x" });

    const listo = screen.getByRole("button", { name: "Listo" }) as HTMLButtonElement;
    const campo = screen.getByLabelText("Código") as HTMLInputElement;
    fireEvent.input(campo, { target: { value: "   " } });
    expect(listo.disabled).toBe(true);
    fireEvent.input(campo, { target: { value: " ABC123 " } });
    expect(listo.disabled).toBe(false);
    fireEvent.click(listo);
    await waitFor(() => expect(campo.value).toBe(""));
    expect(a.llamadas.find((l) => l.comando === "cuenzo_ia_ingreso_codigo")?.args).toEqual({ codigo: " ABC123 " });

    estado = "disponible";
    sesion = { ...sesion, activo: false, terminado: true, exito: true };
    await vi.advanceTimersByTimeAsync(1000);
    expect(await screen.findByText("Conectado")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Usar esta" })).toBeTruthy();
    expect(screen.queryByLabelText("Código")).toBeNull();
  });

  it("a refused login or code shows the connect failure; Cancelar forgets the login", async () => {
    let negar_ingreso = true;
    const a = anfitrion_falso({
      cuenzo_ia_estado: ({ programa }: Args) => ({ programa, estado: "vencido", version: "" }),
      cuenzo_ia_ingresar: () => {
        if (negar_ingreso) throw new Error("No pudimos abrir el inicio de sesión");
        return null;
      },
      cuenzo_ia_ingreso_codigo: () => {
        throw new Error("No pudimos entregar el código");
      },
      cuenzo_ia_ingreso_cancelar: null,
    });
    render(
      <ConAjustes>
        <TarjetaIa programa="claude" />
      </ConAjustes>,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Conectar mi cuenta" }));
    expect(await screen.findByText("No se pudo conectar tu cuenta de Claude.")).toBeTruthy();
    expect(screen.queryByText(/No pudimos abrir/)).toBeNull(); // the host's text is not shown
    negar_ingreso = false;
    fireEvent.click(screen.getByRole("button", { name: "Conectar mi cuenta" }));
    await waitFor(() => expect(screen.queryByText("No se pudo conectar tu cuenta de Claude.")).toBeNull());
    fireEvent.input(await screen.findByLabelText("Código"), { target: { value: "X" } });
    fireEvent.click(screen.getByRole("button", { name: "Listo" }));
    expect(await screen.findByText("No se pudo conectar tu cuenta de Claude.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    await waitFor(() => expect(screen.queryByLabelText("Código")).toBeNull());
    expect(a.llamadas.some((l) => l.comando === "cuenzo_ia_ingreso_cancelar")).toBe(true);
  });

  it("a codex login asks for no code, and stops polling when the card goes away", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const a = anfitrion_falso({
      cuenzo_ia_estado: ({ programa }: Args) => ({ programa, estado: "sin_sesion", version: "" }),
      cuenzo_ia_ingresar: null,
      cuenzo_ia_instalacion: null,
      cuenzo_ia_ingreso: { activo: true, programa: "codex", pideCodigo: false, url: "https://auth.openai.com/x", terminado: false, exito: false },
    });
    const { unmount } = render(
      <ConAjustes>
        <TarjetaIa programa="codex" />
      </ConAjustes>,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Conectar mi cuenta" }));
    await vi.advanceTimersByTimeAsync(1000);
    expect(await screen.findByRole("button", { name: "Abrir la página otra vez" })).toBeTruthy();
    expect(screen.queryByLabelText("Código")).toBeNull();
    unmount();
    const antes = a.llamadas.length;
    await vi.advanceTimersByTimeAsync(5000);
    expect(a.llamadas.length).toBe(antes);
  });
});
