// The log and link calls and the error mapper: every error the interface shows becomes a catalogue
// text of the namespace "errores", and its raw text goes to the host's log.
import { formato_fecha } from "../ledger/fechas";
import { idioma_actual, locales_idioma, t } from "./idioma";
import { invocar } from "./puente";

const LARGO_BITACORA = 1500;

/** The text of an error value: the exception's message, else the value as text. */
function texto_de(valor: unknown): string {
  if (valor instanceof Error) return valor.message;
  if (typeof valor === "string") return valor;
  try {
    return String(valor);
  } catch {
    return "?";
  }
}

/** Sends one line to the host's log (cut to 1,500 characters); never awaited, never raises. */
export function anotar_bitacora(area: string, valor: unknown): void {
  try {
    const mensaje = texto_de(valor).slice(0, LARGO_BITACORA);
    invocar("cuenzo_bitacora_anotar", { area, mensaje }).catch(() => {});
  } catch {
    // a failure to log is ignored
  }
}

/** Opens an address in the user's browser through the host; a refusal is logged and nothing shown. */
export async function abrir_enlace_externo(url: string): Promise<void> {
  try {
    await invocar("cuenzo_abrir_enlace", { url });
  } catch (e) {
    anotar_bitacora("enlace", e);
  }
}

/** The codes found inside a longer message (leftmost wins). */
const CODIGOS_INCRUSTADOS = [
  "asiento_descuadrado",
  "asiento_mayorizado",
  "documento_emitido",
  "dato_cambiado",
  "cuenta_no_imputable",
  "fecha_anterior",
  "factura_con_nota",
  "conciliacion_distinta",
  "destino_no_archivo",
  "destino_inaccesible",
];

/** The code text of an error value: its `codigo`, else its message, else the value as text. */
export function texto_codigo(err: unknown): string {
  if (err !== null && typeof err === "object" && "codigo" in err) {
    const c = (err as { codigo: unknown }).codigo;
    if (typeof c === "string" && c !== "") return c;
  }
  return texto_de(err);
}

/** The values an error gives its catalogue text: only its own `valores` of text. */
function valores_de(err: unknown): Record<string, string> {
  const v = err !== null && typeof err === "object" && "valores" in err ? (err as { valores: unknown }).valores : null;
  if (v === null || typeof v !== "object") return {};
  return Object.fromEntries(Object.entries(v).filter(([, x]) => typeof x === "string"));
}

/** The code that the catalogue is searched for. */
export function codigo_de_error(texto: string): string {
  let hallado: string | null = null;
  let donde = Infinity;
  for (const c of CODIGOS_INCRUSTADOS) {
    const i = texto.indexOf(c);
    if (i >= 0 && i < donde) {
      donde = i;
      hallado = c;
    }
  }
  return hallado ?? texto;
}

/** The date an error's text names: the error's own `fecha`, else the day written right after its code
 * (a guard of a batch returns "fecha_anterior 2026-02-10"); shown in the language's order. */
function fecha_del_error(err: unknown, texto: string, codigo: string): string {
  let fecha: unknown = err !== null && typeof err === "object" && "fecha" in err ? (err as { fecha: unknown }).fecha : null;
  if (typeof fecha !== "string") {
    const i = texto.indexOf(codigo + " ");
    fecha = i >= 0 ? texto.slice(i + codigo.length + 1, i + codigo.length + 11) : "";
  }
  return formato_fecha(fecha as string, locales_idioma(idioma_actual()));
}

/** The text to show for an error; logs the whole code text under `area` first. */
export function texto_de_error(err: unknown, area: string): string {
  const texto = texto_codigo(err);
  anotar_bitacora(area, texto);
  const codigo = codigo_de_error(texto);
  // A code with a dot would walk into a sub-tree: it is never one of ours.
  const hallado = codigo.includes(".")
    ? ""
    : t("errores." + codigo, { ...valores_de(err), defaultValue: "", fecha: fecha_del_error(err, texto, codigo) });
  if (hallado !== "" && !hallado.startsWith("[")) return hallado;
  return t("errores.inesperado");
}
