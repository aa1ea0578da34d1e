// The page's side of test mode: runs the step the host names and reports its result through
// cuenzo_prueba_resultado, which writes the result file and, as a rule, ends the program. Nothing here
// waits on a drawn frame: the window of test mode is never shown.
import { invocar } from "./puente";

/** The program's version, from the build configuration. */
export const VERSION_APP: string = __VERSION_APP__;
const LARGO_ERROR = 400;
const LARGO_RESULTADO = 524_288;

/** A step result: `ok` first, then the step's own members. */
export type ResultadoPaso = { ok: boolean } & Record<string, unknown>;

/** Current UTC time as 2026-03-14T10:00:00.000Z. */
function cuando(): string {
  return new Date().toISOString();
}

/** The report's JSON text: the result, then `version` and `cuando`, indented one blank per level. */
export function texto_resultado(resultado: ResultadoPaso): string {
  return JSON.stringify({ ...resultado, version: VERSION_APP, cuando: cuando() }, null, 1);
}

export async function informar_prueba(resultado: ResultadoPaso, limpiarLlavero = false): Promise<void> {
  const json = texto_resultado(resultado);
  if (new TextEncoder().encode(json).length > LARGO_RESULTADO) throw new Error("resultado demasiado grande");
  await invocar("cuenzo_prueba_resultado", { json, terminar: true, limpiarLlavero });
}

function texto_fallo(e: unknown): string {
  let texto: string;
  if (e !== null && typeof e === "object" && "codigo" in e && typeof (e as { codigo: unknown }).codigo === "string") {
    texto = (e as { codigo: string }).codigo;
  } else if (e instanceof Error) {
    texto = e.message;
  } else {
    texto = String(e);
  }
  return texto.slice(0, LARGO_ERROR);
}

/**
 * The steps by name. "primer-uso", "reabrir" and "ia" are put in place by pasos_prueba.ts, "actualizar"
 * by flujo_actualizacion/paso_actualizar.ts; the start-up loads both.
 */
const pasos = new Map<string, () => Promise<void>>([["limpiar", async () => informar_prueba({ ok: true }, true)]]);

/** Puts the body of a step in place. */
export function registrar_paso_prueba(paso: string, cuerpo: () => Promise<void>): void {
  pasos.set(paso, cuerpo);
}

/** Runs the named step; never throws. */
export async function correr_paso_prueba(paso: string): Promise<void> {
  try {
    const cuerpo = pasos.get(paso);
    if (cuerpo) await cuerpo();
    else await informar_prueba({ ok: false, error: "paso desconocido: " + paso });
  } catch (e) {
    try {
      await informar_prueba({ ok: false, error: texto_fallo(e) });
    } catch {
      // a failure of the last report is ignored
    }
  }
}
