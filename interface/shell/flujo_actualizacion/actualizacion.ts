// The update flow: the check, the host's readiness, the install with its progress and restart, and the
// manual installer on the maker's download site.
import { cuenzo_sistema } from "../comandos";
import { SITIO_DESCARGAS } from "../configuracion";
import { abrir_enlace_externo } from "../errores";
import type { AptitudActualizacion } from "../comandos_anfitrion";
import { hay_nativo, invocar } from "../puente";

export interface Actualizacion {
  version: string;
  [otro: string]: unknown;
}

export type RespuestaActualizacion =
  | { estado: "disponible"; actualizacion: Actualizacion }
  | { estado: "al_dia" }
  | { estado: "sin_canal" };

export type { AptitudActualizacion } from "../comandos_anfitrion";

export const LIMITE_ACTUALIZACION_MS = 5000;
export const LIMITE_ACTUALIZACION_PRUEBA_MS = 15000;

/** The installers beside the update channel on the maker's download site. */
export const RUTA_INSTALADOR_MAC = "/downloads/apps/mac/ardel_cuenzo/Ardel_Cuenzo_latest_universal.dmg";
export const RUTA_INSTALADOR_WINDOWS = "/downloads/apps/win/ardel_cuenzo/Ardel_Cuenzo_latest_x64-setup.exe";
export const CARPETA_INSTALADOR_LINUX = "/downloads/apps/linux/ardel_cuenzo/";

/** Rejects with "tiempo" once `ms` pass. */
function con_limite<T>(promesa: Promise<T>, ms: number): Promise<T> {
  let reloj: ReturnType<typeof setTimeout> | undefined;
  const tiempo = new Promise<never>((_, rechazar) => {
    reloj = setTimeout(() => rechazar(new Error("tiempo")), ms);
  });
  return Promise.race([promesa, tiempo]).finally(() => clearTimeout(reloj));
}

/**
 * Asks the update service for a newer version within `limite` ms. Never rejects: outside the host and
 * in the store build "al_dia" without asking; any failure (the system call, the client, the network,
 * the time limit, a bad answer) is "sin_canal".
 */
export async function buscar_actualizacion(limite = LIMITE_ACTUALIZACION_MS): Promise<RespuestaActualizacion> {
  if (!hay_nativo()) return { estado: "al_dia" };
  try {
    return await con_limite(
      (async (): Promise<RespuestaActualizacion> => {
        const sistema = await cuenzo_sistema();
        if (sistema?.tienda === true) return { estado: "al_dia" };
        const cliente = await import("./cliente_actualizacion");
        const oferta = await cliente.comprobar(limite);
        if (oferta === null || oferta === undefined) return { estado: "al_dia" };
        if (typeof oferta !== "object" || typeof oferta.version !== "string" || oferta.version === "") {
          return { estado: "sin_canal" };
        }
        return { estado: "disponible", actualizacion: { ...oferta } };
      })(),
      limite,
    );
  } catch {
    return { estado: "sin_canal" };
  }
}

/** Whether the installed copy can replace itself; a failed question counts as yes ("desconocida"). */
export async function aptitud_actualizacion(): Promise<AptitudActualizacion> {
  try {
    const r = await invocar("cuenzo_actualizacion_aptitud");
    if (r && typeof r.integradaPosible === "boolean") {
      return { integradaPosible: r.integradaPosible, motivo: String(r.motivo ?? "desconocida") };
    }
  } catch {
    // counted as possible below
  }
  return { integradaPosible: true, motivo: "desconocida" };
}

export type Progreso = (hechos: number, total: number | null) => void;

/**
 * Downloads and installs the update, calling `progreso` after every event with the bytes received and
 * the bytes announced (null when none were), then restarts the program. Rejects when the download, the
 * signature check, the install or the restart fails.
 */
export async function instalar_actualizacion(actualizacion: Actualizacion, progreso: Progreso): Promise<void> {
  let hechos = 0;
  let total: number | null = null;
  const cliente = await import("./cliente_actualizacion");
  await cliente.descargar_e_instalar(actualizacion.version, (e) => {
    if (e.event === "Started") {
      const largo = e.data?.contentLength;
      total = typeof largo === "number" ? largo : null;
    } else if (e.event === "Progress") {
      const trozo = e.data?.chunkLength;
      if (typeof trozo === "number") hechos += trozo;
    }
    progreso(hechos, total);
  });
  const proceso = await import("./cliente_proceso");
  await proceso.reiniciar();
}

/**
 * The installer address for this engine and build: Windows when the user agent names Windows, the Linux
 * package (named after the build's architecture) when it names Linux or the host says "linux", else
 * the macOS one.
 */
export function direccion_instalador(
  agente: string,
  sistema: { plataforma?: string; arquitectura?: string } | null,
  sitio: string = SITIO_DESCARGAS,
): string {
  const base = sitio.replace(/\/+$/, "");
  const ua = agente.toLowerCase();
  if (ua.includes("windows")) return base + RUTA_INSTALADOR_WINDOWS;
  if (sistema?.plataforma === "linux" || (ua.includes("linux") && !ua.includes("android"))) {
    const arquitectura = /^[A-Za-z0-9_]+$/.test(sistema?.arquitectura ?? "") ? sistema!.arquitectura! : "x86_64";
    return base + CARPETA_INSTALADOR_LINUX + "Ardel_Cuenzo_latest_" + arquitectura + ".tar.gz";
  }
  return base + RUTA_INSTALADOR_MAC;
}

/** Opens the installer address in the user's browser. */
export async function descargar_instalador(): Promise<void> {
  let sistema: { plataforma?: string; arquitectura?: string } | null = null;
  try {
    sistema = await cuenzo_sistema();
  } catch {
    sistema = null;
  }
  await abrir_enlace_externo(direccion_instalador(globalThis.navigator?.userAgent ?? "", sistema));
}
