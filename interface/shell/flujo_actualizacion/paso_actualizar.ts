// The test step "actualizar": the update check with the test limit; with an update, an interim result
// that does not end the program, then the install and the restart, after which the new version runs the
// step again; without one, the reopen step's result with the check's answer as `canal`.
import { cuenzo_sistema } from "../comandos";
import { informar_prueba, registrar_paso_prueba, VERSION_APP, type ResultadoPaso } from "../prueba";
import { invocar } from "../puente";
import { buscar_actualizacion, instalar_actualizacion, LIMITE_ACTUALIZACION_PRUEBA_MS } from "./actualizacion";

/** The result of the reopen step, once the test driver's books steps provide it. */
let resultado_reabrir: (() => Promise<ResultadoPaso>) | null = null;

export function poner_resultado_reabrir(f: () => Promise<ResultadoPaso>): void {
  resultado_reabrir = f;
}

/** The running version as the host knows it (the program that a restart replaced). */
async function version_en_curso(): Promise<string> {
  try {
    const v = (await cuenzo_sistema()).version;
    if (typeof v === "string" && v !== "") return v;
  } catch {
    // the interface's own version below
  }
  return VERSION_APP;
}

export async function paso_actualizar(): Promise<void> {
  const r = await buscar_actualizacion(LIMITE_ACTUALIZACION_PRUEBA_MS);
  if (r.estado === "disponible") {
    const json = JSON.stringify({ fase: "instalando", desde: await version_en_curso(), hacia: r.actualizacion.version });
    await invocar("cuenzo_prueba_resultado", { json, terminar: false, limpiarLlavero: false });
    await instalar_actualizacion(r.actualizacion, () => {});
    return;
  }
  const base: ResultadoPaso = resultado_reabrir
    ? await resultado_reabrir()
    : { ok: false, error: "paso no construido todavía: reabrir" };
  await informar_prueba({ ...base, canal: r.estado });
}

registrar_paso_prueba("actualizar", paso_actualizar);
