// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";

import { anfitrion_falso } from "../prueba_dom";
import { poner_transporte } from "../puente";
import { paso_actualizar, poner_resultado_reabrir } from "./paso_actualizar";

afterEach(() => poner_transporte(null));

const sistema = { plataforma: "linux", arquitectura: "x86_64", version: "0.1.6", tienda: false };

describe("the test step actualizar", () => {
  it("writes the interim result without ending the program, then installs and restarts", async () => {
    const a = anfitrion_falso({
      cuenzo_sistema: sistema,
      "plugin:updater|check": (args: { timeout: number }) => (args.timeout === 15000 ? { version: "0.1.7" } : null),
      cuenzo_prueba_resultado: null,
      "plugin:updater|download_and_install": null,
      "plugin:process|restart": null,
    });
    await paso_actualizar();
    const orden = a.llamadas.map((l) => l.comando).filter((c) => c !== "cuenzo_sistema");
    expect(orden).toEqual([
      "plugin:updater|check",
      "cuenzo_prueba_resultado",
      "plugin:updater|download_and_install",
      "plugin:process|restart",
    ]);
    const interino = a.llamadas.find((l) => l.comando === "cuenzo_prueba_resultado")!.args;
    expect(interino).toEqual({
      json: JSON.stringify({ fase: "instalando", desde: "0.1.6", hacia: "0.1.7" }),
      terminar: false,
      limpiarLlavero: false,
    });
  });

  it("without an update reports the reopen result with the check's answer as canal", async () => {
    poner_resultado_reabrir(async () => ({ ok: true, base: { ok: true } }));
    const a = anfitrion_falso({
      cuenzo_sistema: sistema,
      "plugin:updater|check": () => {
        throw new Error("sin red");
      },
      cuenzo_prueba_resultado: null,
    });
    await paso_actualizar();
    const final = a.llamadas.find((l) => l.comando === "cuenzo_prueba_resultado")!.args;
    expect(final["terminar"]).toBe(true);
    expect(JSON.parse(String(final["json"]))).toMatchObject({ ok: true, base: { ok: true }, canal: "sin_canal" });
  });
});
