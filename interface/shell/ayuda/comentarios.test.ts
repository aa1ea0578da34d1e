import { afterEach, describe, expect, it, vi } from "vitest";

import { componer_mensaje, direccion_comentarios, enviar_comentario, ErrorRemoto, LIMITE_ENVIO_MS } from "./comentarios";

afterEach(() => vi.useRealTimers());

type Pedido = { url: string; init: RequestInit };

/** A fetch that records the request and answers the status given (or fails when given an error). */
function fetch_falso(respuesta: number | Error | "nunca") {
  const pedidos: Pedido[] = [];
  const f = (async (url: string, init: RequestInit) => {
    pedidos.push({ url, init });
    if (respuesta === "nunca") {
      return new Promise((_, rechazar) =>
        init.signal?.addEventListener("abort", () => rechazar(new DOMException("abortado", "AbortError"))),
      );
    }
    if (respuesta instanceof Error) throw respuesta;
    return { status: respuesta } as Response;
  }) as unknown as typeof fetch;
  return { f, pedidos };
}

async function codigo_de(p: Promise<void>): Promise<string> {
  try {
    await p;
    return "ok";
  } catch (e) {
    return e instanceof ErrorRemoto ? e.codigo : "otro: " + String(e);
  }
}

describe("componer_mensaje", () => {
  it("drops empty parts, adds the diagnostic under its heading and cuts to 8,000 characters", () => {
    expect(componer_mensaje("   ", "hola")).toBe("hola");
    expect(componer_mensaje(" Asunto ", " detalle ", "línea 1")).toBe(
      "Asunto\n\ndetalle\n\n\n— Diagnóstico (sin datos personales) —\nlínea 1",
    );
    const largo = componer_mensaje("", "d".repeat(6000), "x".repeat(4000));
    expect(largo.length).toBe(8000);
    expect(largo).toBe(("d".repeat(6000) + "\n\n\n— Diagnóstico (sin datos personales) —\n" + "x".repeat(4000)).slice(0, 8000));
    // A character outside the basic plane is never cut in half.
    expect(Array.from(componer_mensaje("", "😀".repeat(9000))).length).toBe(8000);
  });
});

describe("enviar_comentario", () => {
  it("posts the message object, members in order, with a new id every time", async () => {
    const { f, pedidos } = fetch_falso(200);
    await enviar_comentario("Asunto", "Detalle", null, { servicio: "https://servicio.example/", fetch: f });
    await enviar_comentario("Asunto", "Detalle", null, { servicio: "https://servicio.example", fetch: f });
    expect(pedidos[0]!.url).toBe("https://servicio.example/personal/feedback");
    expect(pedidos[0]!.init.method).toBe("POST");
    expect(pedidos[0]!.init.headers).toEqual({ "Content-Type": "application/json" });
    const cuerpo = JSON.parse(String(pedidos[0]!.init.body));
    expect(Object.keys(cuerpo)).toEqual([
      "installation_id", "message", "wants_contact", "name", "email", "whatsapp", "source_app", "app_version",
    ]);
    expect(cuerpo).toMatchObject({
      message: "Asunto\n\nDetalle",
      wants_contact: true,
      name: null,
      email: null,
      whatsapp: null,
      source_app: "Ardel Cuenzo (escritorio)",
      app_version: "0.1.6",
    });
    expect(cuerpo.installation_id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(JSON.parse(String(pedidos[1]!.init.body)).installation_id).not.toBe(cuerpo.installation_id);
  });

  it.each<[number | Error, string]>([
    [200, "ok"],
    [204, "ok"],
    [503, "servidor"],
    [500, "servidor"],
    [400, "rechazado"],
    [302, "rechazado"],
    [0, "rechazado"],
    [new TypeError("Failed to fetch"), "sin_red"],
  ])("an answer of %s gives %s", async (respuesta, codigo) => {
    const { f } = fetch_falso(respuesta);
    expect(await codigo_de(enviar_comentario("", "x", null, { servicio: "https://s.example", fetch: f }))).toBe(codigo);
  });

  it("gives up after 15 seconds as sin_red, and with no service configured sends nothing", async () => {
    vi.useFakeTimers();
    const { f } = fetch_falso("nunca");
    const envio = codigo_de(enviar_comentario("", "x", null, { servicio: "https://s.example", fetch: f }));
    await vi.advanceTimersByTimeAsync(LIMITE_ENVIO_MS - 1);
    let listo = false;
    void envio.then(() => (listo = true));
    await Promise.resolve();
    expect(listo).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await envio).toBe("sin_red");

    const nada = fetch_falso(200);
    expect(await codigo_de(enviar_comentario("", "x", null, { servicio: "", fetch: nada.f }))).toBe("sin_red");
    expect(nada.pedidos).toHaveLength(0);
    expect(direccion_comentarios("https://s.example/personal/feedback")).toBe("https://s.example/personal/feedback");
  });
});
