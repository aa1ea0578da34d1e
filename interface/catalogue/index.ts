// The message catalogue: one tree per language, all with the same keys (see catalogo.test.ts).
import en from "./en";
import es from "./es";
import esES from "./es-ES";
import fr from "./fr";
import it from "./it";
import zh from "./zh";

export interface Arbol {
  [nombre: string]: string | Arbol;
}

export const catalogos: Record<string, Arbol> = {
  es,
  "es-ES": esES,
  en,
  it,
  fr,
  zh,
};
