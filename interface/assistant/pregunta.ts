// The prompt of an assistant question: fixed instructions (always in Spanish, only the answer language
// changes), the summary of the current figures, and the question. Nothing else of the books, no
// attachment and no log line ever goes into it.
import type { Ajustes } from "../shell/ajustes";
import { resumen_numeros } from "./resumen";

/** The prompt's lines around the summary, for a question and an answer language. Pure. */
export function texto_pregunta(pregunta: string, resumen: string, idioma_respuesta: string): string {
  return [
    "Sos el asistente de finanzas de Ardel Cuenzo, una app de contabilidad para personas y pequeñas empresas que no son contadoras.",
    "Contestá en " + idioma_respuesta + ", claro, corto y sin jerga; si usás un término contable (como «cuentas por cobrar»), explicalo en una frase.",
    "No inventes números: usá solo los del resumen. Si falta un dato, decí cuál y en qué sección de la app se registra.",
    "No podés crear ni cambiar nada en la app: si la persona quiere hacerlo, decile en qué sección y con qué botón.",
    "Si te piden un recordatorio de pago, escribí el mensaje listo para copiar, amable y firme.",
    "",
    "RESUMEN DE SUS NÚMEROS:",
    resumen,
    "",
    "PREGUNTA:",
    pregunta.trim(),
  ].join("\n");
}

/** The whole prompt, with the summary read now. */
export async function armar_pregunta(
  pregunta: string,
  ajustes: Ajustes,
  idioma: string,
  idioma_respuesta: string,
): Promise<string> {
  return texto_pregunta(pregunta, await resumen_numeros(ajustes, idioma), idioma_respuesta);
}
