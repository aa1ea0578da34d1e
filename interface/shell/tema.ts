// The light and dark themes: kept in local storage, applied as data-theme on the document element.
export type Tema = "light" | "dark";

export const CLAVE_TEMA = "ardel_cuenzo_tema";

export function tema_inicial(): Tema {
  let guardado: string | null = null;
  try {
    guardado = globalThis.localStorage?.getItem(CLAVE_TEMA) ?? null;
  } catch {
    guardado = null;
  }
  if (guardado === "light" || guardado === "dark") return guardado;
  try {
    if (globalThis.matchMedia?.("(prefers-color-scheme: dark)").matches) return "dark";
  } catch {
    // no media queries: light
  }
  return "light";
}

export function aplicar_tema(tema: Tema): void {
  document.documentElement.setAttribute("data-theme", tema);
}

export function tema_actual(): Tema {
  return document.documentElement.getAttribute("data-theme") === "dark" ? "dark" : "light";
}

const oyentes = new Set<(tema: Tema) => void>();

/** Listens to theme changes (every theme button on the page); gives the function that stops listening. */
export function al_cambiar_tema(f: (tema: Tema) => void): () => void {
  oyentes.add(f);
  return () => oyentes.delete(f);
}

/** Stores a theme (a storage failure is ignored), applies it and tells every listener. */
export function guardar_tema(tema: Tema): void {
  try {
    globalThis.localStorage?.setItem(CLAVE_TEMA, tema);
  } catch {
    // ignored
  }
  aplicar_tema(tema);
  for (const f of oyentes) f(tema);
}
