// The page's client of the host's update service, loaded on first use: the check and the
// download-and-install, whose progress reaches the page as "cuenzo-actualizacion" window events.
import type { Oferta } from "../comandos_anfitrion";
import { invocar } from "../puente";

/** The event name under which the host hands the page each download event. */
export const EVENTO_ACTUALIZACION = "cuenzo-actualizacion";

export type { Oferta } from "../comandos_anfitrion";

export type EventoDescarga =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data: null };

/** The check, with the host's own time limit: null when there is no newer version. */
export function comprobar(limite: number): Promise<Oferta | null> {
  return invocar("plugin:updater|check", { timeout: limite });
}

/** Downloads, verifies and installs the version the check found, reporting every event to `alEvento`. */
export async function descargar_e_instalar(version: string, alEvento: (e: EventoDescarga) => void): Promise<void> {
  const oyente = (e: Event) => {
    const detalle = (e as CustomEvent<unknown>).detail;
    if (detalle && typeof detalle === "object" && typeof (detalle as { event?: unknown }).event === "string") {
      alEvento(detalle as EventoDescarga);
    }
  };
  globalThis.addEventListener?.(EVENTO_ACTUALIZACION, oyente);
  try {
    await invocar("plugin:updater|download_and_install", { version });
  } finally {
    globalThis.removeEventListener?.(EVENTO_ACTUALIZACION, oyente);
  }
}
