// The stack of open dialogs and what it keeps from the page behind them. Only the dialog on top is live:
// everything else in the page (the dialogs under it included) is inert, so neither the pointer nor the
// keyboard nor assistive technology reaches it, and the same events are also stopped here in case the
// engine lets one through. The passing notices stay live, so that what they say is still announced.
// The dialog on top keeps the focus: Tab on its last element goes to its first, Shift+Tab on its first
// to its last, and a focus that lands outside it anyway is brought back.

export interface DialogoAbierto {
  /** The veil: the dialog and everything above it (a dialog opened inside it). */
  velo: HTMLElement;
  /** The box with `role="dialog"`, which holds the focus. */
  caja: HTMLElement;
  /** What Escape does. */
  escape: () => void;
  /** The element of the box that had the focus last. */
  foco?: HTMLElement;
}

const pila: DialogoAbierto[] = [];

/** The elements made inert here (never one that was inert for another reason). */
const inertes = new Set<Element>();

const AVISOS = ".avisos";

export function dialogo_arriba(): DialogoAbierto | null {
  return pila[pila.length - 1] ?? null;
}

function es_de(d: DialogoAbierto, nodo: EventTarget | null): boolean {
  return nodo instanceof Node && (d.velo.contains(nodo) || (nodo instanceof Element && nodo.closest(AVISOS) !== null));
}

/** Makes inert every element of the page but the top dialog's veil, the notices and their ancestors. */
function aislar(): void {
  const d = dialogo_arriba();
  const detras = new Set<Element>();
  if (d && d.velo.isConnected) {
    const vivos = [d.velo, ...Array.from(document.querySelectorAll(AVISOS))];
    const caminos = new Set<Element>();
    for (const vivo of vivos) {
      for (let e: Element | null = vivo; e && e !== document.documentElement; e = e.parentElement) caminos.add(e);
    }
    for (const e of caminos) {
      if (vivos.includes(e)) continue;
      for (const hijo of Array.from(e.children)) if (!caminos.has(hijo)) detras.add(hijo);
    }
  }
  for (const e of Array.from(inertes)) {
    if (detras.has(e)) continue;
    e.removeAttribute("inert");
    inertes.delete(e);
  }
  for (const e of detras) {
    if (inertes.has(e) || e.hasAttribute("inert")) continue;
    e.setAttribute("inert", "");
    inertes.add(e);
  }
}

// The page may draw new elements behind the dialog (a list that reloads): they are made inert as well.
let vigia: MutationObserver | null = null;
let aislado_pendiente = false;
function aislar_pronto(): void {
  if (aislado_pendiente) return;
  aislado_pendiente = true;
  queueMicrotask(() => {
    aislado_pendiente = false;
    aislar();
  });
}

function es_tab(e: KeyboardEvent): boolean {
  // Shift+Tab comes from GTK as ISO_Left_Tab, whose key WebKitGTK names "Unidentified": the physical
  // key and its code still say Tab.
  return (e.key === "Tab" || e.code === "Tab" || e.keyCode === 9) && !e.ctrlKey && !e.altKey && !e.metaKey;
}

const CANDIDATOS = "button, a[href], input, select, textarea, [tabindex]";
/** The two guards at the edges of each dialog box, which take the focus that Tab moves past them. */
export const GUARDIA = "guardia-foco";

function oculto(el: Element, hasta: Element): boolean {
  for (let e: Element | null = el; e && e !== hasta; e = e.parentElement) {
    if (e.hasAttribute("hidden") || e.hasAttribute("inert")) return true;
    const estilo = getComputedStyle(e);
    if (estilo.display === "none" || estilo.visibility === "hidden") return true;
  }
  return false;
}

/** The elements of a dialog box that Tab stops at, in document order. */
export function tabulables(caja: HTMLElement): HTMLElement[] {
  return Array.from(caja.querySelectorAll<HTMLElement>(CANDIDATOS)).filter(
    (el) =>
      !el.classList.contains(GUARDIA) &&
      el.tabIndex >= 0 &&
      !el.matches(":disabled") &&
      !(el instanceof HTMLInputElement && el.type === "hidden") &&
      !oculto(el, caja),
  );
}

/** Fields made of inner parts that Tab moves through one by one (a date's day, month and year): the
 * engine moves among them, and the guards catch the focus when it leaves the last part. */
const CON_PARTES = new Set(["date", "time", "datetime-local", "month", "week"]);
function tiene_partes(el: Element): boolean {
  return el instanceof HTMLInputElement && CON_PARTES.has(el.type);
}

/** Where the focus goes when Tab (or Shift+Tab when `atras`) would take it out of the box. */
export function enfocar_borde(caja: HTMLElement, atras: boolean): void {
  const lista = tabulables(caja);
  const destino = atras ? lista[lista.length - 1] : lista[0];
  destino?.focus();
}

function atender_tab(d: DialogoAbierto, e: KeyboardEvent): void {
  const lista = tabulables(d.caja);
  if (lista.length === 0) return;
  const primero = lista[0]!;
  const ultimo = lista[lista.length - 1]!;
  const activo = document.activeElement;
  if (!(activo instanceof HTMLElement) || !d.caja.contains(activo) || activo.classList.contains(GUARDIA)) {
    e.preventDefault();
    (e.shiftKey ? ultimo : primero).focus();
  } else if (!e.shiftKey && activo === ultimo && !tiene_partes(activo)) {
    e.preventDefault();
    primero.focus();
  } else if (e.shiftKey && activo === primero && !tiene_partes(activo)) {
    e.preventDefault();
    ultimo.focus();
  }
}

function atender_tecla(e: KeyboardEvent): void {
  const d = dialogo_arriba();
  if (!d) return;
  if (e.key === "Escape") {
    e.preventDefault();
    d.escape();
  } else if (es_tab(e)) {
    atender_tab(d, e);
  }
}

const TECLAS = ["keydown", "keypress", "keyup"] as const;
const PUNTERO = ["pointerdown", "pointerup", "mousedown", "mouseup", "click", "dblclick", "auxclick", "contextmenu", "touchstart", "touchend"] as const;

/** Heard first of all: an event aimed at anything behind the top dialog goes no further. A key there
 * (the focus on the page's body) still works the dialog's Escape and Tab. */
function detener_fuera(e: Event): void {
  const d = dialogo_arriba();
  if (!d || es_de(d, e.target)) return;
  if (e.type === "keydown") atender_tecla(e as KeyboardEvent);
  e.stopPropagation();
  if (e.cancelable) e.preventDefault();
}

/** Escape and Tab inside the top dialog, once its own elements have had the key. */
function tecla_dentro(e: KeyboardEvent): void {
  const d = dialogo_arriba();
  if (!d || e.defaultPrevented || !es_de(d, e.target)) return;
  atender_tecla(e);
}

/** Notes where the focus is inside the top dialog; a focus that lands behind it goes back there. */
function seguir_foco(e: FocusEvent): void {
  const d = dialogo_arriba();
  if (!d) return;
  if (es_de(d, e.target)) {
    if (e.target instanceof HTMLElement && d.caja.contains(e.target)) d.foco = e.target;
    return;
  }
  e.stopPropagation();
  if (d.foco?.isConnected && d.caja.contains(d.foco)) d.foco.focus();
  else enfocar_borde(d.caja, false);
}

function escuchar(si: boolean): void {
  const poner = si ? document.addEventListener.bind(document) : document.removeEventListener.bind(document);
  for (const tipo of [...TECLAS, ...PUNTERO]) poner(tipo, detener_fuera, true);
  poner("focusin", seguir_foco as EventListener, true);
  poner("keydown", tecla_dentro as EventListener, false);
  if (si && typeof MutationObserver !== "undefined") {
    vigia = new MutationObserver(aislar_pronto);
    vigia.observe(document.body, { childList: true, subtree: true });
  } else if (!si) {
    vigia?.disconnect();
    vigia = null;
  }
}

/**
 * Puts a dialog that opens on the stack. One opened inside another stands above it even when both open
 * in the same drawing (inner effects run first).
 */
export function apilar(d: DialogoAbierto): void {
  if (pila.length === 0) escuchar(true);
  const i = pila.findIndex((otro) => d.velo.contains(otro.velo));
  if (i >= 0) pila.splice(i, 0, d);
  else pila.push(d);
  aislar();
}

/** Takes a dialog that closes off the stack, with the dialogs opened inside it, which close with it. */
export function desapilar(d: DialogoAbierto): void {
  for (let i = pila.length - 1; i >= 0; i--) {
    if (pila[i] === d || d.velo.contains(pila[i]!.velo)) pila.splice(i, 1);
  }
  aislar();
  if (pila.length === 0) escuchar(false);
}

/** Whether an element is where the focus may go back to once a dialog closes: it is still on the page
 * and not inside a dialog that has closed (or is closing with this one). */
export function puede_volver_el_foco(el: Element | null): el is HTMLElement {
  if (!(el instanceof HTMLElement) || !el.isConnected) return false;
  const d = dialogo_arriba();
  if (d) return d.velo.contains(el);
  return el.closest("[role='dialog']") === null;
}
