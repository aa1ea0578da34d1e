// The feedback message to the maker's feedback service: its text, its transport and its failures.
import { nuevo_id } from "../../ledger/ids";
import { VERSION_APP } from "../prueba";

/** The feedback service's address, a setting of the build (VITE_COMENTARIOS_URL); empty when it has none. */
export function servicio_comentarios(): string {
  return import.meta.env["VITE_COMENTARIOS_URL"] ?? "";
}
export const RUTA_COMENTARIOS = "/personal/feedback";
export const LARGO_MENSAJE = 8000;
export const LIMITE_ENVIO_MS = 15000;
export const ENCABEZADO_DIAGNOSTICO = "— Diagnóstico (sin datos personales) —";

export type CodigoRemoto = "sin_red" | "servidor" | "rechazado";

export class ErrorRemoto extends Error {
  readonly codigo: CodigoRemoto;
  constructor(codigo: CodigoRemoto) {
    super(codigo);
    this.name = "ErrorRemoto";
    this.codigo = codigo;
  }
}

/** The answer's status read as a failure code, or null for success. */
export function codigo_de_estado(estado: number): CodigoRemoto | null {
  if (estado >= 500) return "servidor";
  if (estado < 200 || estado >= 300) return "rechazado";
  return null;
}

/**
 * The message text: the subject and the detail trimmed and, when there is a diagnostic text, a line
 * break, the diagnostic heading, a line break and the text; empty parts dropped, the rest joined with a
 * blank line, cut to its first 8,000 characters.
 */
export function componer_mensaje(asunto: string, detalle: string, diagnostico?: string | null): string {
  const partes = [asunto.trim(), detalle.trim(), diagnostico ? "\n" + ENCABEZADO_DIAGNOSTICO + "\n" + diagnostico : ""];
  const texto = partes.filter((p) => p !== "").join("\n\n");
  const caracteres = Array.from(texto);
  return caracteres.length > LARGO_MENSAJE ? caracteres.slice(0, LARGO_MENSAJE).join("") : texto;
}

/** The service's address for the message: the configured address, with the feedback path. */
export function direccion_comentarios(servicio: string): string {
  const base = servicio.replace(/\/+$/, "");
  return base.endsWith(RUTA_COMENTARIOS) ? base : base + RUTA_COMENTARIOS;
}

export interface OpcionesEnvio {
  servicio?: string;
  fetch?: typeof globalThis.fetch;
}

/** Sends one message; resolves on success, rejects with an ErrorRemoto. The answer's body is not read. */
export async function enviar_comentario(
  asunto: string,
  detalle: string,
  diagnostico?: string | null,
  opciones: OpcionesEnvio = {},
): Promise<void> {
  const servicio = opciones.servicio ?? servicio_comentarios();
  const pedir = opciones.fetch ?? globalThis.fetch;
  if (!servicio || typeof pedir !== "function") throw new ErrorRemoto("sin_red");
  const cuerpo = {
    installation_id: nuevo_id(),
    message: componer_mensaje(asunto, detalle, diagnostico),
    wants_contact: true,
    name: null,
    email: null,
    whatsapp: null,
    source_app: "Ardel Cuenzo (escritorio)",
    app_version: VERSION_APP,
  };
  const corte = new AbortController();
  const reloj = setTimeout(() => corte.abort(), LIMITE_ENVIO_MS);
  let estado: number;
  try {
    const respuesta = await pedir(direccion_comentarios(servicio), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(cuerpo),
      signal: corte.signal,
      redirect: "manual",
    });
    estado = respuesta.status;
  } catch {
    throw new ErrorRemoto("sin_red");
  } finally {
    clearTimeout(reloj);
  }
  const codigo = codigo_de_estado(estado);
  if (codigo) throw new ErrorRemoto(codigo);
}
