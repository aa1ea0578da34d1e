// The interface's calls to the host's AI commands, and the shapes of their answers.
import type { EstadoIa } from "../shell/comandos_anfitrion";
import { invocar } from "../shell/puente";

export type Programa = "claude" | "codex";
export const PROGRAMAS: readonly Programa[] = ["claude", "codex"];

/** The host's states of a program, and "no_se_sabe" when the status call itself failed. */
export const ESTADOS_IA = [
  "disponible",
  "ausente",
  "sin_sesion",
  "vencido",
  "ocupado",
  "sin_respuesta",
  "inservible",
  "sin_plan",
  "cancelado",
  "no_se_sabe",
] as const;
export type CodigoEstadoIa = (typeof ESTADOS_IA)[number];

export type { EstadoIa, ProgresoInstalacion, RespuestaIa, SesionIngreso } from "../shell/comandos_anfitrion";

/** The name shown for a program: Claude, or ChatGPT for codex. */
export function nombre_programa(programa: string | null | undefined): string {
  return programa === "claude" ? "Claude" : "ChatGPT";
}

/** The status of a program; a failing call is the state "no_se_sabe", never an error. */
export async function estado_ia(programa: string): Promise<EstadoIa> {
  try {
    const r = await invocar("cuenzo_ia_estado", { programa });
    if (r && typeof r === "object" && typeof r.estado === "string") return r;
  } catch {
    // falls through to "no_se_sabe"
  }
  return { programa, estado: "no_se_sabe", version: "" };
}

export const preguntar_ia = (programa: string, texto: string) =>
  invocar("cuenzo_ia_preguntar", { programa, texto });
export const cancelar_ia = () => invocar("cuenzo_ia_cancelar");
export const instalar_ia = (programa: string) => invocar("cuenzo_ia_instalar", { programa });
export const instalacion_ia = () => invocar("cuenzo_ia_instalacion");
export const ingresar_ia = (programa: string) => invocar("cuenzo_ia_ingresar", { programa });
export const ingreso_ia = () => invocar("cuenzo_ia_ingreso");
export const entregar_codigo_ia = (codigo: string) => invocar("cuenzo_ia_ingreso_codigo", { codigo });
export const cancelar_ingreso_ia = () => invocar("cuenzo_ia_ingreso_cancelar");
