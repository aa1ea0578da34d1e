import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { ErrorConCodigo } from "../ledger/errores";
import { abrir_enlace_externo, anotar_bitacora, texto_de_error } from "./errores";
import { iniciar_idioma } from "./idioma";
import { invocar, poner_transporte, type Args } from "./puente";
import { abrir_puente_prueba, puente_existe } from "./transporte_puente";

let llamadas: { comando: string; args: Args }[];
let respuesta: (comando: string, args: Args) => Promise<unknown>;

beforeEach(() => {
  llamadas = [];
  respuesta = async () => null;
  poner_transporte((comando, args) => {
    llamadas.push({ comando, args });
    return respuesta(comando, args);
  });
  iniciar_idioma("es");
});
afterEach(() => poner_transporte(null));

const bitacora = () => llamadas.filter((l) => l.comando === "cuenzo_bitacora_anotar").map((l) => l.args);

const INESPERADO =
  "Algo no salió como esperábamos. No se perdió información. Volvé a intentarlo; si continúa, escribinos desde Ayuda con el diagnóstico.";

describe("texto_de_error", () => {
  class ErrorContable extends Error {
    constructor(readonly codigo: string) {
      super(codigo);
    }
  }

  it.each([
    ["a plain code", "confirmacion", "Escribí BORRAR para confirmar."],
    ["an exception with a code member", new ErrorContable("asiento_vacio"), "El asiento necesita al menos dos renglones."],
    [
      "a store sentence wrapping a trigger code",
      new Error("sentencia 4: asiento_descuadrado"),
      "El asiento no cuadra: el debe y el haber tienen que ser iguales.",
    ],
    [
      "two trigger codes: the leftmost wins",
      new Error("sentencia 2: documento_emitido (asiento_mayorizado)"),
      "Ese documento ya fue emitido y no se puede cambiar. Si algo quedó mal, anulalo o hacé una nota de crédito.",
    ],
    [
      "a stale-read guard inside a longer message",
      new Error("sentencia 1: dato_cambiado"),
      "Esto cambió mientras lo tenías abierto. Revisá la lista y volvé a intentarlo.",
    ],
    [
      "a pairing guard inside a longer message",
      new Error("sentencia 1: conciliacion_distinta"),
      "Ese movimiento no es el de la línea: tiene que ser de la misma cuenta, en el mismo sentido y por el mismo monto.",
    ],
    [
      "a save refused in the data folder",
      "destino_en_datos",
      "Ahí no se puede guardar: es la carpeta donde la app guarda tus datos. Elegí otra carpeta, por ejemplo Documentos.",
    ],
    [
      "a save target that is not a file, with what it is",
      "destino_no_archivo: es una tubería",
      "Ahí no se puede guardar: eso no es un archivo (es una carpeta, un dispositivo o una tubería). Elegí un nombre de archivo.",
    ],
    [
      "a save target that cannot be reached, with the system's words",
      new Error("destino_inaccesible: Permission denied"),
      "No se pudo guardar en ese lugar: revisá que la carpeta exista, que puedas escribir en ella y que el nombre no sea demasiado largo.",
    ],
    [
      "a code with the values its text shows",
      new ErrorConCodigo("nota_excede_factura", { total: "₡1 130,00", impuesto: "₡130,00" }),
      "A esa factura le queda por acreditar hasta ₡1 130,00, con IVA de hasta ₡130,00. Bajá el monto de la nota de crédito.",
    ],
    [
      "a restore file larger than any book",
      new Error("copia_grande"),
      "Ese archivo es más grande que cualquier copia que Ardel Cuenzo pueda hacer, así que no es una copia. Tus datos actuales no cambiaron.",
    ],
    [
      "an attachment file with a second name on disk",
      new Error("adjunto_enlazado"),
      "Ese adjunto también aparece con otro nombre en el disco (un enlace duro), así que no se abre. Quitá ese otro nombre y volvé a intentarlo.",
    ],
    ["a host sentence", new Error("la base no abre con esta clave"), INESPERADO],
    ["a host code without a text (candado)", "candado", INESPERADO],
    ["a host code without a text (sin_prueba)", "sin_prueba", INESPERADO],
    ["a refused command", new Error("Command nada not found"), INESPERADO],
    ["a namespace name is not a code", "errores", INESPERADO],
    ["a dotted code never walks into the catalogue", "arranque.abriendo", INESPERADO],
    ["outside the host", new Error("sin_nativo"), "Esto funciona dentro de la app instalada."],
    ["a value that is not an error", 42, INESPERADO],
  ])("%s", (_caso, error, esperado) => {
    expect(texto_de_error(error, "accion")).toBe(esperado);
  });

  it("logs the whole code text under the area, before the lookup", () => {
    texto_de_error(new Error("sentencia 3: asiento_descuadrado en cuenzo_asientos"), "asiento");
    expect(bitacora()).toEqual([{ area: "asiento", mensaje: "sentencia 3: asiento_descuadrado en cuenzo_asientos" }]);
  });

  it("follows the current language", () => {
    iniciar_idioma("en");
    expect(texto_de_error("confirmacion", "borrar")).toBe("Type BORRAR to confirm.");
  });
});

describe("anotar_bitacora and abrir_enlace_externo", () => {
  it("cuts a log message to 1,500 characters and never raises", async () => {
    respuesta = async () => {
      throw new Error("el registro falló");
    };
    expect(() => anotar_bitacora("carga", new Error("x".repeat(2000)))).not.toThrow();
    expect(bitacora()[0]).toEqual({ area: "carga", mensaje: "x".repeat(1500) });
    await new Promise((r) => setTimeout(r, 0)); // the rejection is swallowed
  });

  it("logs a refused link under 'enlace' and resolves", async () => {
    respuesta = async (comando) => {
      if (comando === "cuenzo_abrir_enlace") throw new Error("enlace_no_permitido");
      return null;
    };
    await expect(abrir_enlace_externo("https://otro.example")).resolves.toBeUndefined();
    expect(llamadas[0]).toEqual({ comando: "cuenzo_abrir_enlace", args: { url: "https://otro.example" } });
    expect(bitacora()).toEqual([{ area: "enlace", mensaje: "enlace_no_permitido" }]);
  });
});

describe.skipIf(!puente_existe())("through the real host", () => {
  it("a refused command and a wrongly typed argument show the generic text; the raw text reaches the log", async () => {
    const p = abrir_puente_prueba();
    try {
      const textos: string[] = [];
      // Called past the map's types on purpose: a name the host lacks, an argument of the wrong type.
      const sin_tipos = invocar as (comando: string, args?: Record<string, unknown>) => Promise<unknown>;
      for (const llamada of [sin_tipos("cuenzo_nada"), sin_tipos("cuenzo_prueba_resultado", { json: "{}", terminar: "sí" })]) {
        try {
          await llamada;
          textos.push("sin error");
        } catch (e) {
          textos.push(texto_de_error(e, "accion"));
        }
      }
      expect(textos).toEqual([INESPERADO, INESPERADO]);
      await invocar("cuenzo_sistema"); // the log calls before it have been answered
      const bitacora = join(p.carpeta, "datos", "bitacora.log");
      for (let i = 0; i < 40 && !/cuenzo_nada/.test(existsSync(bitacora) ? readFileSync(bitacora, "utf8") : ""); i++) {
        await new Promise((r) => setTimeout(r, 50));
      }
      const lineas = readFileSync(bitacora, "utf8");
      expect(lineas).toMatch(/^\d+ \[accion\] Command cuenzo_nada not found$/m);
      expect(lineas).toMatch(/^\d+ \[accion\] .*terminar/m);
    } finally {
      await p.cerrar();
    }
  });
});
