// A small WebDriver client for the end-to-end walks through the real program: a session on
// build/ardel-cuenzo --automation, the few element commands the walks use, and screenshots checked for
// accessibility.
import { revisar_accesibilidad } from "./accesibilidad.mjs";

export const ELEMENTO = "element-6066-11e4-a52e-4f735466cecf";

/** The WebDriver values of the keys the walks press. */
export const TECLAS = { tab: "\uE004", enter: "\uE007", escape: "\uE00C", mayus: "\uE008" };

const esperar = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * The page script that answers once the page has settled: its fonts loaded, no animation or transition
 * of an end running, and the same layout (the size of the page, the places of the dialogs, headings,
 * tables and notices, the amount of text) frame after frame, three frames in a row. Answers true, or
 * what was still moving when `arguments[0]` ms passed.
 */
const ASENTADA = `
  const listo = arguments[arguments.length - 1];
  const fin = performance.now() + arguments[0];
  const cuadro = () => new Promise((r) => requestAnimationFrame(() => r()));
  const animando = () => document.getAnimations().filter((a) => a.playState === 'running' &&
    Number.isFinite(a.effect?.getComputedTiming().endTime ?? Infinity)).length;
  const firma = () => {
    const d = document.documentElement;
    const partes = [document.getElementsByTagName('*').length, d.scrollWidth, d.scrollHeight, innerWidth, innerHeight,
      d.getAttribute('data-theme'), document.body?.innerText.length];
    for (const e of document.querySelectorAll('[role=dialog], #contenido, h1, h2, table, .avisos')) {
      const r = e.getBoundingClientRect();
      partes.push(Math.round(r.x), Math.round(r.y), Math.round(r.width), Math.round(r.height));
    }
    return partes.join(',');
  };
  (async () => {
    await document.fonts.ready;
    let antes = '', iguales = 0, moviendo = 0;
    while (performance.now() < fin) {
      await cuadro();
      const ahora = firma();
      moviendo = animando();
      iguales = ahora === antes && moviendo === 0 ? iguales + 1 : 0;
      if (iguales >= 2) return listo(true);
      antes = ahora;
    }
    listo(moviendo ? moviendo + ' animaciones en curso' : 'la disposición seguía cambiando');
  })().catch((e) => listo(String(e)));`;

/** Counts the clicks that reach the element (arguments[0]) from now on; false for a disabled one,
 * which takes none. */
const VIGILAR_CLIC = `
  const e = arguments[0];
  if (e.disabled) return false;
  if (!e.__contar_clic) {
    e.__contar_clic = () => { e.__clics = (e.__clics || 0) + 1; };
    e.addEventListener('click', e.__contar_clic, true);
  }
  e.__clics = 0;
  return true;`;

/** True when a click reached the element (arguments[0]) or took it off the page; else what lies at
 * its centre. */
const CLIC_LLEGO = `
  const e = arguments[0];
  if (!e.isConnected || e.__clics > 0) return true;
  const r = e.getBoundingClientRect();
  const x = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return x ? x.tagName.toLowerCase() + (x === e || e.contains(x) ? ' (el mismo)' : '') + ' «' + (x.textContent || '').trim().slice(0, 40) + '»' : 'nada';`;

/**
 * Retries `prueba` until it gives a true value (which is returned) or `ms` pass; then fails naming
 * `descripcion`, what it waited for, with the last answer.
 */
export async function hasta(descripcion, prueba, ms = 30000) {
  const fin = Date.now() + ms;
  let ultimo;
  while (Date.now() < fin) {
    try {
      ultimo = await prueba();
      if (ultimo) return ultimo;
    } catch (e) {
      ultimo = e.message;
    }
    await esperar(200);
  }
  throw new Error(`${descripcion}: no ocurrió a tiempo (${JSON.stringify(ultimo)})`);
}

export class SesionWebDriver {
  constructor(puerto) {
    this.base = `http://127.0.0.1:${puerto}`;
    this.id = null;
    /** Whether each screenshot first checks the page's accessibility (see captura). */
    this.con_accesibilidad = true;
  }

  async pedir(metodo, ruta, cuerpo) {
    const r = await fetch(this.base + ruta, {
      method: metodo,
      headers: { "content-type": "application/json" },
      body: cuerpo === undefined ? undefined : JSON.stringify(cuerpo),
      signal: AbortSignal.timeout(30000),
    });
    const j = await r.json();
    if (!r.ok) throw new Error(`${metodo} ${ruta}: ${JSON.stringify(j.value ?? j)}`);
    return j.value;
  }

  /** Waits for the driver and starts the program under it. */
  async abrir(programa) {
    await hasta("WebKitWebDriver listo", async () => (await this.pedir("GET", "/status")).ready);
    const nueva = await this.pedir("POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: programa, args: ["--automation"] } } },
    });
    this.id = nueva.sessionId;
  }

  /** Ends the session, which closes the program. */
  async cerrar() {
    if (this.id) await this.pedir("DELETE", `/session/${this.id}`).catch(() => {});
    this.id = null;
  }

  de_sesion(metodo, ruta, cuerpo) {
    return this.pedir(metodo, `/session/${this.id}${ruta}`, cuerpo);
  }

  ejecutar(script, ...args) {
    return this.de_sesion("POST", "/execute/sync", { script, args });
  }

  /** The elements an XPath finds (an empty list when none). */
  async todos(xpath) {
    const lista = await this.de_sesion("POST", "/elements", { using: "xpath", value: xpath });
    return lista.map((e) => e[ELEMENTO]);
  }

  /** The first element an XPath finds, waiting for it to appear. */
  async uno(xpath, ms = 15000) {
    return hasta(`aparece ${xpath}`, async () => (await this.todos(xpath))[0], ms);
  }

  /** Clicks the element an XPath finds (waiting for it, and while a notice lies over it). */
  async pulsar_donde(xpath, ms = 10000) {
    return this.pulsar(await this.uno(xpath), ms);
  }

  texto(id) {
    return this.de_sesion("GET", `/element/${id}/text`);
  }

  /** Clicks an element; while a notice of the stack lies over it (they go after a few seconds, and a
   * quick walk piles them up over the right side of the rows), or while it cannot take the click (a
   * dialog moves as the notices under it come and go), the click is tried again. So it is when the
   * driver's click never reached an enabled element: the driver checks what lies at the element's
   * centre, then sends the pointer's press and release, and on a loaded machine the window may still
   * move in between (the walk's stderr says what the click met instead). A click that reached the
   * element is never sent again, whatever the page did with it. */
  async pulsar(id, ms = 10000) {
    const fin = Date.now() + ms;
    const elemento = { [ELEMENTO]: id };
    for (;;) {
      const vigilado = await this.ejecutar(VIGILAR_CLIC, elemento).catch(() => false);
      try {
        await this.de_sesion("POST", `/element/${id}/click`, {});
      } catch (e) {
        if (!/intercepted|not interactable/.test(e.message) || Date.now() > fin) throw e;
        await esperar(200);
        continue;
      }
      if (!vigilado) return;
      let llego;
      const espera = Date.now() + 1000;
      do {
        // A stale element: the click took it off the page.
        llego = await this.ejecutar(CLIC_LLEGO, elemento).catch(() => true);
        if (llego === true) return;
        await esperar(100);
      } while (Date.now() < espera);
      if (Date.now() > fin) return;
      console.error(`# el clic no llegó al elemento (en su centro: ${llego}); se pulsa otra vez`);
    }
  }

  escribir(id, texto) {
    return this.de_sesion("POST", `/element/${id}/value`, { text: texto });
  }

  /** Presses keys on what has the focus, as the keyboard does: each of `teclas` down and up in turn,
   * with Shift held when `mayus` (a key is a character or one of TECLAS). */
  async teclear(teclas, { mayus = false } = {}) {
    const acciones = teclas.flatMap((t) => [
      { type: "keyDown", value: t },
      { type: "keyUp", value: t },
    ]);
    if (mayus) {
      acciones.unshift({ type: "keyDown", value: TECLAS.mayus });
      acciones.push({ type: "keyUp", value: TECLAS.mayus });
    }
    await this.de_sesion("POST", "/actions", { actions: [{ type: "key", id: "teclado", actions: acciones }] });
    await this.de_sesion("DELETE", "/actions");
  }

  habilitado(id) {
    return this.de_sesion("GET", `/element/${id}/enabled`);
  }

  /** Chooses an option of a select by its value, as a user's choice does (a change event). */
  elegir(id, valor) {
    return this.ejecutar(
      "const s = arguments[0]; s.value = arguments[1]; s.dispatchEvent(new Event('change', { bubbles: true }));",
      { [ELEMENTO]: id },
      valor,
    );
  }

  /** Waits until the page has settled (see ASENTADA): what a screenshot or a measure should see. */
  async asentada(ms = 10000) {
    const r = await this.de_sesion("POST", "/execute/async", { script: ASENTADA, args: [ms] });
    if (r !== true) throw new Error(`la página no se asentó en ${ms} ms: ${r}`);
  }

  /**
   * Waits until the window's picture holds still (the same three screenshots in a row): for what the
   * page cannot see settle, such as the engine's own PDF viewer in a frame.
   */
  async quieta(ms = 15000) {
    let antes = null;
    let iguales = 0;
    await hasta("la imagen de la ventana quieta", async () => {
      const ahora = await this.captura({ tal_cual: true });
      iguales = antes && ahora.equals(antes) ? iguales + 1 : 0;
      antes = ahora;
      return iguales >= 2;
    }, ms);
  }

  /** A screenshot of the page once it has settled, after the accessibility check of what it shows
   * (accesibilidad.mjs: a fault throws, and the walk fails); `tal_cual` takes it as it is, unchecked
   * (the picture of a failure). */
  async captura({ tal_cual = false } = {}) {
    if (!tal_cual) {
      await this.asentada();
      if (this.con_accesibilidad) await revisar_accesibilidad(this);
    }
    return Buffer.from(await this.de_sesion("GET", "/screenshot"), "base64");
  }
}

/** The walk's report: one "ok - ..." or "FALLO - ..." line per check; `fallos()` counts the failures. */
export function informe() {
  let fallos = 0;
  const bien = (n) => console.log(`ok - ${n}`);
  const mal = (n, d) => {
    fallos++;
    console.log(`FALLO - ${n}${d ? ": " + d : ""}`);
  };
  const comprobar = (nombre, condicion, detalle) => (condicion ? bien(nombre) : mal(nombre, detalle));
  return { bien, mal, comprobar, fallos: () => fallos };
}
