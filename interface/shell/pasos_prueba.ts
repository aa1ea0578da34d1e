// The test steps that drive the AI programs ("ia"); the books steps join them here.
// Loading this module puts the steps in place.
import { estado_ia, preguntar_ia, type Programa } from "../assistant/ia";
import { informar_prueba, registrar_paso_prueba, type ResultadoPaso } from "./prueba";
import "../sales/paso_imprimir"; // the step "imprimir"

export const PREGUNTA_IA = "Contestá solo con la palabra: LISTO";

/** The AI step: the states of both programs, and one question to the first one available. */
export async function prueba_ia(): Promise<ResultadoPaso> {
  const claude = await estado_ia("claude");
  const codex = await estado_ia("codex");
  const programa: Programa | null =
    claude.estado === "disponible" ? "claude" : codex.estado === "disponible" ? "codex" : null;
  let respuesta: { estado: string; largo: number } | null = null;
  if (programa) {
    const r = await preguntar_ia(programa, PREGUNTA_IA);
    respuesta = { estado: r.estado, largo: [...r.texto].length };
  }
  return {
    ok: respuesta === null || respuesta.estado === "disponible",
    claude: claude.estado,
    chatgpt: codex.estado,
    pregunto_a: programa,
    respuesta,
  };
}

registrar_paso_prueba("ia", async () => informar_prueba(await prueba_ia()));
