// The test driver's frame: the step names, the report's form, and the real host writing the result.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { afterEach, describe, expect, it } from "vitest";

import { correr_paso_prueba, informar_prueba, registrar_paso_prueba, texto_resultado } from "./prueba";
import { version_proyecto } from "../version_proyecto";
import { invocar, poner_transporte, type Args } from "./puente";
import { abrir_puente_prueba, puente_existe } from "./transporte_puente";

let informes: Args[];
let falla: ((args: Args) => Error | null) | null;

function anfitrion() {
  informes = [];
  falla = null;
  poner_transporte(async (comando, args) => {
    if (comando !== "cuenzo_prueba_resultado") throw new Error("Command " + comando + " not found");
    const e = falla?.(args);
    if (e) throw e;
    informes.push(args);
    return null;
  });
}

const resultado = (i = 0) => JSON.parse(String(informes[i]!["json"])) as Record<string, unknown>;

afterEach(() => poner_transporte(null));

describe("correr_paso_prueba", () => {
  it.each([
    ["PRIMER-USO", "paso desconocido: PRIMER-USO"],
    ["", "paso desconocido: "],
    ["__proto__", "paso desconocido: __proto__"],
  ])("reports the unknown step %j", async (paso, error) => {
    anfitrion();
    await correr_paso_prueba(paso);
    expect(informes).toHaveLength(1);
    expect(resultado()).toMatchObject({ ok: false, error });
    expect(informes[0]).toMatchObject({ terminar: true, limpiarLlavero: false });
  });

  it("a step whose command the host refuses reports the refusal, never a success", async () => {
    await import("./pasos_prueba");
    await import("./actualizacion");
    for (const paso of ["primer-uso", "reabrir", "actualizar"]) {
      anfitrion();
      await correr_paso_prueba(paso);
      expect(resultado()).toMatchObject({ ok: false });
      expect(String(resultado()["error"])).toMatch(/not found/);
    }
    // A failing status call is the state "no_se_sabe": no program is asked.
    anfitrion();
    await correr_paso_prueba("ia");
    expect(resultado()).toMatchObject({ ok: true, claude: "no_se_sabe", chatgpt: "no_se_sabe", pregunto_a: null, respuesta: null });
  });

  it("'limpiar' reports ok and asks the host to delete the test key", async () => {
    anfitrion();
    await correr_paso_prueba("limpiar");
    expect(resultado()["ok"]).toBe(true);
    expect(informes[0]).toMatchObject({ terminar: true, limpiarLlavero: true });
  });

  it("a failing step reports its code, else its message, cut to 400 characters", async () => {
    anfitrion();
    registrar_paso_prueba("con-codigo", async () => {
      throw Object.assign(new Error("mensaje"), { codigo: "monto_invalido" });
    });
    registrar_paso_prueba("largo", async () => {
      throw new Error("x".repeat(900));
    });
    await correr_paso_prueba("con-codigo");
    await correr_paso_prueba("largo");
    expect(resultado(0)["error"]).toBe("monto_invalido");
    expect(resultado(1)["error"]).toBe("x".repeat(400));
  });

  it("a result too large for the host is reported as such; a failing last report is swallowed", async () => {
    anfitrion();
    registrar_paso_prueba("grande", async () => informar_prueba({ ok: true, relleno: "y".repeat(600_000) }));
    await correr_paso_prueba("grande");
    expect(informes).toHaveLength(1);
    expect(resultado()).toMatchObject({ ok: false, error: "resultado demasiado grande" });

    falla = () => new Error("sin_prueba");
    await expect(correr_paso_prueba("otro-desconocido")).resolves.toBeUndefined();
  });
});

describe("informar_prueba", () => {
  it("puts ok first, then the step's members, version and cuando, indented one blank", () => {
    const texto = texto_resultado({ ok: true, cifras: { n: 1 } });
    expect(Object.keys(JSON.parse(texto))).toEqual(["ok", "cifras", "version", "cuando"]);
    expect(texto.split("\n")[1]).toBe(' "ok": true,');
    expect(JSON.parse(texto).version).toBe(version_proyecto());
    expect(JSON.parse(texto).cuando).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  });
});

describe("version_proyecto", () => {
  it("reads the project's VERSION and refuses a CMakeLists.txt without one", () => {
    expect(version_proyecto("cmake_minimum_required(VERSION 3.25)\nproject(Algo VERSION 2.3.4-rc.1 LANGUAGES C CXX)\n")).toBe("2.3.4-rc.1");
    expect(() => version_proyecto("cmake_minimum_required(VERSION 3.25)\nproject(Algo LANGUAGES CXX)\n")).toThrow(/versión/);
  });
});

describe.skipIf(!puente_existe())("through the real host", () => {
  it("an unknown step writes its result file", async () => {
    const p = abrir_puente_prueba(undefined, "nada");
    try {
      // The page reports the version the host was built with (asked first: the step ends the host).
      const { version } = await invocar("cuenzo_sistema");
      await correr_paso_prueba("nada");
      const archivo = join(p.carpeta, "resultado-nada.json");
      for (let i = 0; i < 50 && !existsSync(archivo); i++) await new Promise((r) => setTimeout(r, 50));
      const escrito = JSON.parse(readFileSync(archivo, "utf8")) as Record<string, unknown>;
      expect(escrito).toMatchObject({ ok: false, error: "paso desconocido: nada", version });
    } finally {
      await p.cerrar();
    }
  });
});
