// What the screen walks share to look at a screen as a user would: the window at a size, the theme,
// screenshots of both themes, and the layout faults of what is shown.
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import { esperar, hasta } from "./cliente_webdriver.mjs";

/** The layout faults of what is shown: table cells of dates, amounts or short values on more than one
 * line, a row's buttons on more than one line, a table wider than its frame, an element past the right
 * edge of its dialog. */
export const FALLAS_DE_DISPOSICION = `
  const fallas = [];
  const lineas = (el) => {
    const r = document.createRange();
    r.selectNodeContents(el);
    const tops = new Set(Array.from(r.getClientRects()).filter((x) => x.width > 0).map((x) => Math.round(x.top)));
    return tops.size;
  };
  for (const td of document.querySelectorAll('td.fecha, td.num, td.corta')) {
    if (td.textContent.trim() && lineas(td) > 1) fallas.push('en varias líneas: ' + td.textContent.trim());
  }
  for (const fila of document.querySelectorAll('td .fila')) {
    const tops = new Set(Array.from(fila.children).map((b) => Math.round(b.getBoundingClientRect().top)));
    if (tops.size > 1) fallas.push('botones apilados: ' + fila.textContent.trim());
  }
  for (const marco of document.querySelectorAll('.tabla-marco')) {
    if (marco.scrollWidth > marco.clientWidth + 1) fallas.push('tabla más ancha que su marco: ' + marco.scrollWidth + ' > ' + marco.clientWidth);
  }
  for (const modal of document.querySelectorAll('.modal')) {
    const borde = modal.getBoundingClientRect().right;
    for (const el of modal.querySelectorAll('input, select, button')) {
      const r = el.getBoundingClientRect();
      if (r.width > 0 && r.right > borde + 1) fallas.push('pasa el borde del diálogo: ' + (el.getAttribute('aria-label') || el.textContent.trim()));
    }
  }
  if (document.documentElement.scrollWidth > innerWidth + 1) fallas.push('la página es más ancha que la ventana');
  return fallas;`;


/** The helpers bound to a WebDriver session `w`, the walk's `comprobar` and its screenshot folder. */
export function disposicion(w, comprobar, carpeta) {
  async function tamano(ancho, alto) {
    await w.de_sesion("POST", "/window/rect", { width: ancho, height: alto });
    await hasta(`la ventana de ${ancho}x${alto}`, async () => {
      const [a, b] = await w.ejecutar("return [innerWidth, innerHeight];");
      return a === ancho && b === alto;
    });
  }

  async function tema(nombre) {
    await w.ejecutar("document.documentElement.setAttribute('data-theme', arguments[0]);", nombre);
    // Long enough for the window to paint the new theme before a screenshot, even on a busy machine.
    await esperar(500);
  }

  /** Screenshots of the current screen in both themes at the current size. */
  async function capturas(nombre, tam) {
    for (const t of ["light", "dark"]) {
      await tema(t);
      const archivo = join(carpeta, `${nombre}-${tam}-${t}.png`);
      writeFileSync(archivo, await w.captura());
      console.log(`# captura: ${archivo}`);
    }
    await tema("light");
  }

  async function sin_fallas(nombre) {
    const fallas = await w.ejecutar(FALLAS_DE_DISPOSICION);
    comprobar(nombre, fallas.length === 0, fallas.slice(0, 4).join("; "));
  }
  return { tamano, tema, capturas, sin_fallas };
}
