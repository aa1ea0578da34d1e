// The languages and the lookup of catalogue texts. Texts are plain text: placeholders are filled with
// the values as they are, and the page draws the result as text (never as HTML).
import { catalogos, type Arbol } from "../catalogue";

export type Idioma = "es" | "es-ES" | "en" | "it" | "fr" | "zh";

/** The languages in the order of the language menu. */
export const idiomas: readonly Idioma[] = ["es", "es-ES", "en", "it", "fr", "zh"];

export const nombres_idioma: Record<Idioma, string> = {
  es: "Español (vos)",
  "es-ES": "Español (tú)",
  en: "English",
  it: "Italiano",
  fr: "Français",
  zh: "中文",
};

const locales: Record<string, string> = {
  es: "es-CR",
  "es-ES": "es-ES",
  en: "en-US",
  it: "it-IT",
  fr: "fr-FR",
  zh: "zh-CN",
};

const para_ia: Record<string, string> = {
  es: "español de Costa Rica, con voseo",
  "es-ES": "español de España, con tuteo",
  en: "English",
  it: "italiano",
  fr: "français",
  zh: "简体中文",
};

export function locales_idioma(idioma: string): string {
  return locales[idioma] ?? "es-CR";
}

export function idioma_para_ia(idioma: string): string {
  return para_ia[idioma] ?? "español";
}

export function es_idioma(valor: unknown): valor is Idioma {
  return typeof valor === "string" && (idiomas as readonly string[]).includes(valor);
}

export const CLAVE_IDIOMA = "ardel_cuenzo_idioma";

function leer_guardado(clave: string): string | null {
  try {
    return globalThis.localStorage?.getItem(clave) ?? null;
  } catch {
    return null;
  }
}

/** Maps one preferred language of the engine to one of ours, or null. */
function idioma_de_preferencia(pref: string): Idioma | null {
  const p = pref.toLowerCase();
  if (p === "es-es") return "es-ES";
  if (p.startsWith("es")) return "es";
  for (const c of ["en", "it", "fr", "zh"] as const) if (p.startsWith(c)) return c;
  return null;
}

/** The start language: the stored choice, else the engine's preferred languages, else "es". */
export function idioma_inicial(
  guardado: string | null = leer_guardado(CLAVE_IDIOMA),
  preferidos: readonly string[] = preferidos_del_motor(),
): Idioma {
  if (es_idioma(guardado)) return guardado;
  for (const pref of preferidos) {
    const i = idioma_de_preferencia(pref);
    if (i) return i;
  }
  return "es";
}

function preferidos_del_motor(): readonly string[] {
  const n = globalThis.navigator as Navigator | undefined;
  if (!n) return [];
  if (n.languages && n.languages.length > 0) return n.languages;
  return n.language ? [n.language] : [];
}

export function guardar_idioma(idioma: string): void {
  try {
    globalThis.localStorage?.setItem(CLAVE_IDIOMA, idioma);
  } catch {
    // a storage failure is ignored
  }
}

let actual: string = "es";
const oyentes = new Set<(idioma: string) => void>();

function poner_lang(idioma: string): void {
  if (typeof document !== "undefined") document.documentElement.lang = locales_idioma(idioma);
}

/** Sets the language without storing it (page load). */
export function iniciar_idioma(idioma: string): void {
  actual = idioma;
  poner_lang(idioma);
}

export function idioma_actual(): string {
  return actual;
}

/** Stores the choice and switches the catalogue at once; every listener (the app context) is told. */
export function cambiar_idioma(idioma: string): void {
  guardar_idioma(idioma);
  actual = idioma;
  poner_lang(idioma);
  for (const f of oyentes) f(idioma);
}

/** Listens to language changes; gives the function that stops listening. */
export function al_cambiar_idioma(f: (idioma: string) => void): () => void {
  oyentes.add(f);
  return () => oyentes.delete(f);
}

function respaldos(idioma: string): string[] {
  return idioma === "es-ES" ? ["es-ES", "es", "en"] : [idioma, "en"];
}

function buscar(arbol: Arbol | undefined, clave: string): string | undefined {
  let nodo: string | Arbol | undefined = arbol;
  for (const parte of clave.split(".")) {
    if (nodo === undefined || typeof nodo === "string") return undefined;
    nodo = nodo[parte];
  }
  return typeof nodo === "string" ? nodo : undefined;
}

export type Valores = { defaultValue?: string } & Record<string, unknown>;

function rellenar(texto: string, valores: Valores | undefined): string {
  if (!valores) return texto;
  return texto.replace(/\{\{\s*([A-Za-z0-9_]+)\s*\}\}/g, (todo, nombre: string) =>
    nombre in valores && nombre !== "defaultValue" ? String(valores[nombre]) : todo,
  );
}

/** Looks a key up in a given language, with the fallback languages. */
export function texto_en(idioma: string, clave: string, valores?: Valores): string {
  for (const i of respaldos(idioma)) {
    const hallado = buscar(catalogos[i], clave);
    if (hallado !== undefined) return rellenar(hallado, valores);
  }
  if (valores && typeof valores.defaultValue === "string") return valores.defaultValue;
  return "[" + clave + "]";
}

/** A text that opens a heading or a label: its first letter as a capital of the current language. */
export function con_mayuscula_inicial(texto: string): string {
  const primera = texto.codePointAt(0);
  if (primera === undefined) return texto;
  const largo = primera > 0xffff ? 2 : 1;
  return texto.slice(0, largo).toLocaleUpperCase(locales_idioma(actual)) + texto.slice(largo);
}

/**
 * A name or description put just before a text's own full stop ("… de {{cliente}}."): its own final
 * stop, as in "Hotel Vista Verde S.A.", is left out so that the sentence ends in one stop, not two
 * (an ellipsis stays whole).
 */
export function antes_de_punto(texto: string): string {
  return texto.trimEnd().replace(/(?<!\.)\.$/, "");
}

/** Looks a key up in the current language. */
export function t(clave: string, valores?: Valores): string {
  return texto_en(actual, clave, valores);
}
