// The update check. The update flow (install, progress, manual installer) is built on top of this;
// until the host offers an update channel, its check is refused and the answer is "sin_canal".
import { hay_nativo, invocar } from "./puente";

export interface Actualizacion {
  version: string;
  [otro: string]: unknown;
}

export type RespuestaActualizacion =
  | { estado: "disponible"; actualizacion: Actualizacion }
  | { estado: "al_dia" }
  | { estado: "sin_canal" };

export const LIMITE_ACTUALIZACION_MS = 5000;

/** Asks the update service, never waiting longer than `limite` ms; a failure or time-out is "sin_canal". */
export async function buscar_actualizacion(limite = LIMITE_ACTUALIZACION_MS): Promise<RespuestaActualizacion> {
  if (!hay_nativo()) return { estado: "al_dia" };
  let reloj: ReturnType<typeof setTimeout> | undefined;
  const tiempo = new Promise<"tiempo">((listo) => {
    reloj = setTimeout(() => listo("tiempo"), limite);
  });
  try {
    const r = await Promise.race([invocar<unknown>("plugin:updater|check"), tiempo]);
    if (r === "tiempo") return { estado: "sin_canal" };
    if (r && typeof r === "object" && typeof (r as { version?: unknown }).version === "string") {
      return { estado: "disponible", actualizacion: r as Actualizacion };
    }
    return { estado: "al_dia" };
  } catch {
    return { estado: "sin_canal" };
  } finally {
    clearTimeout(reloj);
  }
}
