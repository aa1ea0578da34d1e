// What the walks through the screens share: the one home of the XPaths of dialogs, buttons, tabs,
// sections, fields and rows; waiting for a notice or a row; the screenshots in both themes.
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import { ELEMENTO, hasta } from "./cliente_webdriver.mjs";

/** Every open dialog (counted, or searched in all at once). */
export const DIALOGO = "//div[@role='dialog']";
/** The dialog on top, the one the user works in when one opens over another. */
export const ARRIBA = `(${DIALOGO})[last()]`;
export const boton = (texto, dentro = "") => `${dentro}//button[normalize-space()='${texto}']`;
export const pestana = (texto, dentro = "") => `${dentro}//button[@role='tab' and normalize-space()='${texto}']`;
/** A section of the shell's menu. */
export const seccion = (texto) => `//nav//button[normalize-space()='${texto}']`;
/** A field's label, by its own text, anywhere in `dentro` (by default the whole page). */
export const etiqueta = (texto, dentro = "") => `${dentro}//label[span[normalize-space()='${texto}']]`;
/** The control of a labelled field in `dentro`, by default the dialog on top. */
export const campo = (texto, control = "input", dentro = ARRIBA) => `${etiqueta(texto, dentro)}//${control}`;
/** The first table row with a cell whose whole text is `texto`. */
export const fila = (texto) => `//tbody/tr[td[normalize-space()='${texto}']]`;
/** The first table row with a cell that holds `texto` among other text. */
export const fila_con = (texto) => `//tbody/tr[td[contains(normalize-space(),'${texto}')]]`;
/** A field of line `n` of the document editor open in `dialogo`: each line is a row group of its own. */
export const renglon_documento = (dialogo, n, etiqueta, control = "input") =>
  `(${dialogo}//tbody)[${n}]//${control}[@aria-label='${etiqueta}']`;

/**
 * What a walk reports when it stops on an error: the error with the notices then on screen (they often
 * say why), and a screenshot at `png`.
 */
export async function informar_fallo(w, mal, que, e, png) {
  // A notice may go while it is read.
  const avisos = await w.todos("//div[contains(@class,'aviso')]").then(
    (ids) => Promise.all(ids.map((id) => w.texto(id).catch(() => ""))),
    () => [],
  );
  mal(que, `${e.message}${avisos.length ? " (avisos: " + avisos.join(" / ") + ")" : ""}`);
  await w.captura({ tal_cual: true }).then((imagen) => writeFileSync(png, imagen), () => {});
}

/**
 * The helpers of one walk over session `w`: screenshots go to `capturas` as `<prefijo>-<name>.png`;
 * `fila_de` gives a row's XPath from a text (exact cell text unless told otherwise).
 */
/** The page's clock as the walk's failure report shows it: whether the page counts as shown, and how
 * late a timer of 100 ms ran (a page counted as hidden runs its timers late, and its notices stay). */
const RELOJ_DE_LA_PAGINA = `
  const listo = arguments[arguments.length - 1];
  const desde = performance.now();
  setTimeout(() => listo('página ' + document.visibilityState + ', un reloj de 100 ms corrió a los ' +
    Math.round(performance.now() - desde) + ' ms'), 100);`;

/**
 * Waits until the passing notices of earlier actions have gone (each goes by itself a few seconds
 * after it came), so that they cover nothing of what comes next; when they stay, the failure says
 * how the page's clock runs.
 */
export async function sin_avisos(w, ms = 30000) {
  try {
    await hasta("los avisos se van", async () => (await w.todos("//div[contains(@class,'avisos')]/div")).length === 0, ms);
  } catch (e) {
    const reloj = await w.de_sesion("POST", "/execute/async", { script: RELOJ_DE_LA_PAGINA, args: [] }).catch((x) => String(x));
    throw new Error(`${e.message}; ${reloj}`);
  }
}

export function ayudas_pantalla(w, { capturas, prefijo, fila_de = fila }) {
  const sin_dialogo = () => hasta("el diálogo se cierra", async () => (await w.todos(DIALOGO)).length === 0);
  const aviso = (texto) =>
    hasta(`el aviso «${texto}»`, async () => (await w.todos(`//div[contains(@class,'aviso') and normalize-space()='${texto}']`)).length > 0);
  /** The cells of a row, joined by " | ". */
  const celdas = (id) =>
    w.ejecutar("return Array.from(arguments[0].cells, (c) => c.innerText.replace(/\\s+/g, ' ').trim()).join(' | ');", {
      [ELEMENTO]: id,
    });
  /** Waits until the first row holding this text matches `patron`; gives [matched, text]. */
  async function fila_que(texto, patron) {
    let leido = "";
    try {
      await hasta(`la fila «${texto}»`, async () => {
        const [id] = await w.todos(fila_de(texto));
        leido = id ? await celdas(id) : "";
        return patron.test(leido);
      }, 10000);
      return [true, leido];
    } catch {
      return [false, leido];
    }
  }
  async function captura(nombre) {
    writeFileSync(join(capturas, `${prefijo}-${nombre}.png`), await w.captura());
  }
  /** The notices that lie over any part of an open dialog. */
  const avisos_sobre_dialogo = () =>
    w.ejecutar(
      "const fuera = [];" +
        "for (const a of document.querySelectorAll('.avisos .aviso')) { const x = a.getBoundingClientRect();" +
        " for (const d of document.querySelectorAll('.velo > *')) { const r = d.getBoundingClientRect();" +
        " if (x.left < r.right && r.left < x.right && x.top < r.bottom && r.top < x.bottom) fuera.push(a.textContent.trim()); } }" +
        "return fuera;",
    );
  /** A screenshot in the light theme, then in the dark one; a notice over an open dialog fails the walk. */
  async function temas(nombre) {
    // The stack moves clear of a dialog in the frame after the dialog changes size (a message shown in
    // it, say): that frame is waited for, a loaded machine's included, before a notice over it fails.
    let tapan = await avisos_sobre_dialogo();
    for (const limite = Date.now() + 2000; tapan.length > 0 && Date.now() < limite; tapan = await avisos_sobre_dialogo()) {
      await new Promise((listo) => setTimeout(listo, 100));
    }
    if (tapan.length > 0) throw new Error(`un aviso tapa el diálogo en «${nombre}»: ${tapan.join(" / ")}`);
    const tema = () => w.ejecutar("return document.documentElement.getAttribute('data-theme');");
    // While a dialog is open the theme button lies behind its veil, out of reach as for a user: each
    // theme is then applied as the button applies it, and the page's own is put back afterwards.
    if (await w.ejecutar("return document.querySelector('[role=dialog]') !== null;")) {
      const propio = await tema();
      const poner = (t) => w.ejecutar("document.documentElement.setAttribute('data-theme', arguments[0]);", t);
      await poner("light");
      await captura(`${nombre}-claro`);
      await poner("dark");
      await captura(`${nombre}-oscuro`);
      await poner(propio);
      return;
    }
    // Clicked from the page: a notice may lie over the button for a few seconds.
    const cambiar = () => w.ejecutar("document.querySelector('button.boton-tema').click();");
    if ((await tema()) !== "light") await cambiar();
    await hasta("tema claro", async () => (await tema()) === "light");
    await captura(`${nombre}-claro`);
    await cambiar();
    await hasta("tema oscuro", async () => (await tema()) === "dark");
    await captura(`${nombre}-oscuro`);
  }
  /** The amounts, dates and no-wrap texts on screen (or what `selector` names) that break onto a second line. */
  const rotas = (selector = "td.num, td.fecha, .sin-corte") =>
    w.ejecutar(
      "return Array.from(document.querySelectorAll(arguments[0])).filter((e) => { const r = document.createRange(); r.selectNodeContents(e); const tops = Array.from(r.getClientRects(), (x) => x.top); return Math.max(...tops) - Math.min(...tops) > 8; }).map((e) => e.innerText);",
      selector,
    );
  const valor = async (xpath) => w.ejecutar("return arguments[0].value;", { [ELEMENTO]: await w.uno(xpath) });
  /** Presses a button from the page: a notice may lie over a dialog's footer for a few seconds. */
  const pulsar_js = async (xpath) => w.ejecutar("arguments[0].click();", { [ELEMENTO]: await w.uno(xpath) });
  /** Types over what a field holds. */
  async function poner(xpath, texto) {
    const id = await w.uno(xpath);
    await w.ejecutar("arguments[0].value = '';", { [ELEMENTO]: id });
    await w.escribir(id, texto);
  }
  /** Chooses the option of a select whose text is `texto`, once it is offered. */
  async function elegir_texto(xpath, texto) {
    const id = await w.uno(xpath);
    await hasta(`la opción «${texto}»`, async () =>
      w.ejecutar("return Array.from(arguments[0].options).some((o) => o.text === arguments[1]);", { [ELEMENTO]: id }, texto),
    );
    await w.ejecutar(
      "const s = arguments[0]; s.value = Array.from(s.options).find((o) => o.text === arguments[1]).value;" +
        "s.dispatchEvent(new Event('change', { bubbles: true }));",
      { [ELEMENTO]: id },
      texto,
    );
  }
  return { sin_dialogo, aviso, celdas, fila_que, captura, temas, rotas, valor, pulsar_js, poner, elegir_texto, avisos_sobre_dialogo };
}
