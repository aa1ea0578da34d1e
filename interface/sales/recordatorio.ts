// The payment reminder: its text from the catalogue's template, and the copy to the clipboard that
// reports whether it really happened.
import { t } from "../shell/idioma";
import type { FilaPorCobrar } from "./por_cobrar";

/** The reminder's message for one open invoice, signed with the company's name (empty when not set). */
export function texto_recordatorio(
  fila: Pick<FilaPorCobrar, "nombre" | "numero" | "saldo_c" | "moneda" | "dias">,
  firma: string,
  dinero: (centavos: number, moneda: string) => string,
): string {
  return t("recordatorio.texto", {
    cliente: fila.nombre,
    numero: fila.numero ?? "",
    monto: dinero(fila.saldo_c, fila.moneda),
    dias: fila.dias,
    firma,
  });
}

/**
 * Writes the text to the system clipboard and tells whether it was written: through the clipboard
 * interface when the page has it, else by the copy command on the selected text of `campo`. A page
 * without either, or a refused write, gives false: nothing is reported as copied that was not.
 */
export async function copiar_texto(texto: string, campo?: HTMLTextAreaElement | null): Promise<boolean> {
  const portapapeles = typeof navigator !== "undefined" ? navigator.clipboard : undefined;
  if (portapapeles && typeof portapapeles.writeText === "function") {
    try {
      await portapapeles.writeText(texto);
      return true;
    } catch {
      // Fall through to the copy command.
    }
  }
  if (campo && typeof document !== "undefined" && typeof document.execCommand === "function") {
    campo.focus();
    campo.select();
    try {
      return document.execCommand("copy") === true;
    } catch {
      return false;
    }
  }
  return false;
}
