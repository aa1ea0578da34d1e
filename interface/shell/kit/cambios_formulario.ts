// Whether the user changed the form of a dialog: the values of its fields now against those it held just
// before the user's first act in it. Every dialog gets this from the kit, whatever the form keeps in its
// own state, so a screen writes nothing for it.

/** Input types that hold no value the user types or chooses. */
const SIN_VALOR = new Set(["button", "submit", "reset", "image", "hidden"]);

/** Whether `el` belongs to a dialog opened inside `raiz` (its fields are that dialog's). */
function en_dialogo_interior(el: Element, raiz: Element): boolean {
  const velo = el.closest(".velo");
  return velo !== null && raiz.contains(velo);
}

/**
 * The values of the fields in `raiz`, in document order (so a line added or removed counts as a
 * change): a check box's tick, a select's choice, any other field's text. Fields of a dialog opened
 * inside it are left out.
 */
export function valores_formulario(raiz: Element): string {
  const valores: unknown[] = [];
  for (const el of Array.from(raiz.querySelectorAll("input, select, textarea"))) {
    if (en_dialogo_interior(el, raiz)) continue;
    if (el instanceof HTMLInputElement) {
      if (SIN_VALOR.has(el.type)) continue;
      valores.push(el.type === "checkbox" || el.type === "radio" ? el.checked : el.value);
    } else if (el instanceof HTMLSelectElement) {
      valores.push(el.multiple ? Array.from(el.selectedOptions, (o) => o.value) : el.value);
    } else {
      valores.push((el as HTMLTextAreaElement).value);
    }
  }
  return JSON.stringify(valores);
}

export interface CambiosFormulario {
  /** Whether the fields differ from their starting values. */
  cambiado(): boolean;
  /** Stops following the form. */
  soltar(): void;
}

/**
 * Follows the form inside a dialog box. Until the user's first act (typing or choosing in a field, or
 * pressing one of its buttons, which may add or remove a line) the starting values follow the form,
 * which the program may still be filling in (data that loads, a default chosen once its options come);
 * from that act on they stay as they were just before it. A form changed and then put back as it was
 * counts as unchanged.
 */
export function seguir_cambios(caja: HTMLElement): CambiosFormulario {
  let inicio = valores_formulario(caja);
  let actuado = false;
  const propio = (e: Event): e is Event & { target: Element } =>
    e.target instanceof Element && caja.contains(e.target) && !en_dialogo_interior(e.target, caja);
  const seguir = () => {
    if (!actuado) inicio = valores_formulario(caja);
  };
  // The moments just before an act: the values then are those the act starts from.
  const antes_de_actuar = (e: Event) => {
    if (propio(e)) seguir();
  };
  const actuar = (e: Event) => {
    if (!propio(e)) return;
    if (e.type === "click" && !e.target.closest("button")) return;
    seguir();
    actuado = true;
  };
  // An input or change event comes after the value changed: the values it starts from are those seen
  // just before (at the key, the press or the focus that led to it, or the last drawing).
  const al_cambiar = (e: Event) => {
    if (propio(e)) actuado = true;
  };
  const vigia = typeof MutationObserver === "undefined" ? null : new MutationObserver(seguir);
  vigia?.observe(caja, { childList: true, subtree: true, attributes: true, characterData: true });
  const antes = ["keydown", "pointerdown", "mousedown", "focusin"] as const;
  const cambios = ["input", "change"] as const;
  for (const tipo of antes) caja.addEventListener(tipo, antes_de_actuar, true);
  for (const tipo of cambios) caja.addEventListener(tipo, al_cambiar, true);
  caja.addEventListener("click", actuar, true);
  return {
    cambiado: () => actuado && valores_formulario(caja) !== inicio,
    soltar: () => {
      vigia?.disconnect();
      for (const tipo of antes) caja.removeEventListener(tipo, antes_de_actuar, true);
      for (const tipo of cambios) caja.removeEventListener(tipo, al_cambiar, true);
      caja.removeEventListener("click", actuar, true);
    },
  };
}
