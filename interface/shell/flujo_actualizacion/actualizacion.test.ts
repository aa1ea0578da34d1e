// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";

import { poner_transporte, type Args } from "../puente";
import {
  aptitud_actualizacion,
  buscar_actualizacion,
  direccion_instalador,
  instalar_actualizacion,
} from "./actualizacion";
import { EVENTO_ACTUALIZACION } from "./cliente_actualizacion";

type Respuestas = Record<string, (args: Args) => unknown>;

/** A scripted host: each command answers its function's value (or rejects with what it throws). */
function anfitrion(respuestas: Respuestas) {
  const llamadas: { comando: string; args: Args }[] = [];
  poner_transporte(async (comando, args) => {
    llamadas.push({ comando, args });
    const r = respuestas[comando];
    if (!r) throw new Error("Command " + comando + " not found");
    return await r(args);
  });
  return llamadas;
}

const sistema = (tienda = false) => ({ plataforma: "linux", arquitectura: "x86_64", version: "0.1.6", tienda });
const emitir = (detail: unknown) => window.dispatchEvent(new CustomEvent(EVENTO_ACTUALIZACION, { detail }));

afterEach(() => poner_transporte(null));

describe("buscar_actualizacion", () => {
  it("answers al_dia outside the host and in the store build without asking the update service", async () => {
    expect(await buscar_actualizacion()).toEqual({ estado: "al_dia" });
    const llamadas = anfitrion({ cuenzo_sistema: () => sistema(true) });
    expect(await buscar_actualizacion()).toEqual({ estado: "al_dia" });
    expect(llamadas.map((l) => l.comando)).toEqual(["cuenzo_sistema"]);
  });

  it("reads the check's answer and gives the host the same limit", async () => {
    const casos: [unknown, string][] = [
      [null, "al_dia"],
      [{ version: "0.1.7", currentVersion: "0.1.6" }, "disponible"],
      [{ version: "" }, "sin_canal"],
      ["0.1.7", "sin_canal"],
    ];
    for (const [oferta, estado] of casos) {
      const llamadas = anfitrion({ cuenzo_sistema: () => sistema(), "plugin:updater|check": () => oferta });
      const r = await buscar_actualizacion(15000);
      expect(r.estado, JSON.stringify(oferta)).toBe(estado);
      if (r.estado === "disponible") expect(r.actualizacion.version).toBe("0.1.7");
      expect(llamadas[1]).toEqual({ comando: "plugin:updater|check", args: { timeout: 15000 } });
    }
  });

  it("turns every failure, and a check slower than the limit, into sin_canal", async () => {
    anfitrion({ cuenzo_sistema: () => sistema(), "plugin:updater|check": () => { throw new Error("sin red"); } });
    expect(await buscar_actualizacion()).toEqual({ estado: "sin_canal" });
    anfitrion({ cuenzo_sistema: () => { throw new Error("x"); } });
    expect(await buscar_actualizacion()).toEqual({ estado: "sin_canal" });
    anfitrion({ cuenzo_sistema: () => sistema(), "plugin:updater|check": () => new Promise(() => {}) });
    const inicio = Date.now();
    expect(await buscar_actualizacion(60)).toEqual({ estado: "sin_canal" });
    expect(Date.now() - inicio).toBeLessThan(1000);
  });
});

describe("aptitud_actualizacion", () => {
  it("counts a failed question as possible", async () => {
    anfitrion({ cuenzo_actualizacion_aptitud: () => ({ integradaPosible: false, motivo: "bundle_no_escribible" }) });
    expect(await aptitud_actualizacion()).toEqual({ integradaPosible: false, motivo: "bundle_no_escribible" });
    anfitrion({});
    expect(await aptitud_actualizacion()).toEqual({ integradaPosible: true, motivo: "desconocida" });
  });
});

describe("instalar_actualizacion", () => {
  it("reports bytes after every event, then restarts", async () => {
    const llamadas = anfitrion({
      "plugin:updater|download_and_install": () => {
        emitir({ event: "Started", data: { contentLength: 100 } });
        emitir({ event: "Progress", data: { chunkLength: 40 } });
        emitir({ event: "Progress", data: { chunkLength: 60 } });
        emitir({ event: "Finished", data: null });
        return null;
      },
      "plugin:process|restart": () => null,
    });
    const avance: [number, number | null][] = [];
    await instalar_actualizacion({ version: "0.1.7" }, (h, t) => avance.push([h, t]));
    expect(avance).toEqual([[0, 100], [40, 100], [100, 100], [100, 100]]);
    expect(llamadas.map((l) => l.comando)).toEqual(["plugin:updater|download_and_install", "plugin:process|restart"]);
    expect(llamadas[0]!.args).toEqual({ version: "0.1.7" });
  });

  it("keeps the total null when no length is announced, and never restarts after a refused package", async () => {
    const llamadas = anfitrion({
      "plugin:updater|download_and_install": () => {
        emitir({ event: "Started", data: { contentLength: null } });
        emitir({ event: "Progress", data: { chunkLength: 10 } });
        throw new Error("firma: la firma no corresponde al paquete");
      },
      "plugin:process|restart": () => null,
    });
    const avance: [number, number | null][] = [];
    await expect(instalar_actualizacion({ version: "0.1.7" }, (h, t) => avance.push([h, t]))).rejects.toThrow("firma");
    expect(avance).toEqual([[0, null], [10, null]]);
    expect(llamadas.map((l) => l.comando)).toEqual(["plugin:updater|download_and_install"]);
    // The listener went away with the install.
    emitir({ event: "Progress", data: { chunkLength: 5 } });
    expect(avance).toHaveLength(2);
  });
});

describe("direccion_instalador", () => {
  it("offers each system its own installer, Linux by architecture", () => {
    const sitio = "https://descargas.example/";
    const casos: [string, { plataforma?: string; arquitectura?: string } | null, string][] = [
      ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", null, "/downloads/apps/win/ardel_cuenzo/Ardel_Cuenzo_latest_x64-setup.exe"],
      ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)", null, "/downloads/apps/mac/ardel_cuenzo/Ardel_Cuenzo_latest_universal.dmg"],
      ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", { plataforma: "linux", arquitectura: "x86_64" },
        "/downloads/apps/linux/ardel_cuenzo/Ardel_Cuenzo_latest_x86_64.tar.gz"],
      ["Mozilla/5.0 (X11; Linux aarch64)", { plataforma: "linux", arquitectura: "aarch64" },
        "/downloads/apps/linux/ardel_cuenzo/Ardel_Cuenzo_latest_aarch64.tar.gz"],
      ["Mozilla/5.0 (X11; Linux x86_64)", null, "/downloads/apps/linux/ardel_cuenzo/Ardel_Cuenzo_latest_x86_64.tar.gz"],
      ["Mozilla/5.0 (X11; Linux x86_64)", { plataforma: "linux", arquitectura: "../x" },
        "/downloads/apps/linux/ardel_cuenzo/Ardel_Cuenzo_latest_x86_64.tar.gz"],
    ];
    for (const [ua, sis, ruta] of casos) expect(direccion_instalador(ua, sis, sitio)).toBe("https://descargas.example" + ruta);
  });
});
