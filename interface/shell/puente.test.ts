import { afterEach, describe, expect, it } from "vitest";

import { hay_nativo, invocar, leer_sobre, poner_transporte, transporte_webview } from "./puente";

afterEach(() => poner_transporte(null));

describe("invocar", () => {
  it("rejects with sin_nativo outside the host and calls nothing", async () => {
    expect(hay_nativo()).toBe(false);
    await expect(invocar("cuenzo_sistema")).rejects.toThrow(/^sin_nativo$/);
  });

  it("sends an empty object for a command without arguments", async () => {
    const vistos: unknown[] = [];
    poner_transporte(async (comando, args) => {
      vistos.push([comando, args]);
      return 7;
    });
    await expect(invocar("cuenzo_prueba")).resolves.toBe(7);
    expect(vistos).toEqual([["cuenzo_prueba", {}]]);
  });
});

describe("the web view transport", () => {
  it.each([
    ["an ok envelope", { ok: { ok: false, error: "llavero" } }, { ok: false, error: "llavero" }],
    ["an ok envelope as JSON text", '{"ok":[1,2]}', [1, 2]],
    ["a null result", { ok: null }, null],
  ])("reads %s", async (_caso, sobre, esperado) => {
    const t = transporte_webview({ postMessage: async () => sobre });
    await expect(t("x", {})).resolves.toEqual(esperado);
  });

  it.each([
    ["an error envelope", { error: "base_no_abierta" }, "base_no_abierta"],
    ["an error envelope as JSON text", '{"error":"Command x not found"}', "Command x not found"],
    ["a reply that is no envelope", { algo: 1 }, "respuesta no válida del anfitrión"],
    ["an envelope with both members", { ok: 1, error: "x" }, "respuesta no válida del anfitrión"],
  ])("rejects on %s", async (_caso, sobre, mensaje) => {
    const t = transporte_webview({ postMessage: async () => sobre });
    await expect(t("x", {})).rejects.toThrow(mensaje);
  });

  it("passes the command and its arguments and turns a rejection into an Error", async () => {
    const mensajes: unknown[] = [];
    const t = transporte_webview({
      postMessage: async (m) => {
        mensajes.push(m);
        throw "se cayó";
      },
    });
    await expect(t("cuenzo_abrir_enlace", { url: "mailto:a@b.cr" })).rejects.toThrow("se cayó");
    expect(mensajes).toEqual([{ comando: "cuenzo_abrir_enlace", args: { url: "mailto:a@b.cr" } }]);
  });

  it("keeps a result object that itself has an error member", () => {
    expect(leer_sobre({ ok: { ok: true, error: null } })).toEqual({ ok: true, error: null });
  });
});
