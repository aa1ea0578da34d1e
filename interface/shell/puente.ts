// The one way from the interface to the host: `invocar` hands a command and its argument object to the
// transport in force and gives the host's result, or rejects with an Error whose message is the host's
// error text. Two transports exist:
//
// - the web view's: the window registers a script message handler with reply named "cuenzo", so the
//   page finds `window.webkit.messageHandlers.cuenzo` and calls
//       window.webkit.messageHandlers.cuenzo.postMessage({ comando, args })
//   which returns a promise. The host answers that promise with the envelope the headless bridge also
//   uses, without the id: {"ok": <result>} on success or {"error": "<text>"} on failure (as a JS object,
//   or as its JSON text). A rejected promise counts as a failure with the rejection's message.
//   `args` is always an object ({} for a command without arguments).
// - the headless bridge's, for tests in Node (transporte_puente.ts): it starts build/ardel-cuenzo-puente
//   and speaks its JSON lines.
//
// Whether the web view's handler is present is noted once, when this module loads; without a transport
// every call rejects at once with "sin_nativo" and nothing is called.

import type { ArgumentosDe, NombreComando, RespuestaDe } from "./comandos_anfitrion";

export type Args = Record<string, unknown>;
export type Transporte = (comando: string, args: Args) => Promise<unknown>;

interface ManejadorWebkit {
  postMessage(mensaje: unknown): Promise<unknown> | unknown;
}

function manejador_webkit(): ManejadorWebkit | null {
  const w = (globalThis as { webkit?: { messageHandlers?: Record<string, ManejadorWebkit | undefined> } })
    .webkit;
  const m = w?.messageHandlers?.["cuenzo"];
  return m && typeof m.postMessage === "function" ? m : null;
}

/** Reads the host's reply envelope: {"ok": value} or {"error": text}, as an object or as JSON text. */
export function leer_sobre(respuesta: unknown): unknown {
  let sobre = respuesta;
  if (typeof sobre === "string") {
    try {
      sobre = JSON.parse(sobre);
    } catch {
      throw new Error("respuesta no válida del anfitrión");
    }
  }
  if (sobre !== null && typeof sobre === "object" && !Array.isArray(sobre)) {
    const o = sobre as Record<string, unknown>;
    if ("error" in o && !("ok" in o)) throw new Error(String(o["error"]));
    if ("ok" in o && !("error" in o)) return o["ok"];
  }
  throw new Error("respuesta no válida del anfitrión");
}

export function transporte_webview(m: ManejadorWebkit): Transporte {
  return async (comando, args) => {
    let respuesta: unknown;
    try {
      respuesta = await m.postMessage({ comando, args });
    } catch (e) {
      throw e instanceof Error ? e : new Error(String(e));
    }
    return leer_sobre(respuesta);
  };
}

const manejador_inicial = manejador_webkit();
let transporte: Transporte | null = manejador_inicial ? transporte_webview(manejador_inicial) : null;

/** True when a host transport is in force (the page runs inside the program, or a test set one). */
export function hay_nativo(): boolean {
  return transporte !== null;
}

/** Replaces the transport (tests in Node; null goes back to "outside the host"). */
export function poner_transporte(t: Transporte | null): void {
  transporte = t;
}

/** The arguments a command is called with: none may be left out but of a command that takes none. */
type ArgumentosDeLlamada<K extends NombreComando> = Record<string, never> extends ArgumentosDe<K>
  ? [args?: ArgumentosDe<K>]
  : [args: ArgumentosDe<K>];

/** Calls a host command of the map (`comandos_anfitrion.ts`) and gives its answer. */
export async function invocar<K extends NombreComando>(comando: K, ...args: ArgumentosDeLlamada<K>): Promise<RespuestaDe<K>> {
  if (!transporte) throw new Error("sin_nativo");
  return (await transporte(comando, (args[0] ?? {}) as Args)) as RespuestaDe<K>;
}
