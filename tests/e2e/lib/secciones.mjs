// Every section and tab of the frame at the default size (1240x820) and the minimum (900x600), in the
// real window over books with a first day of work: each section and Help reachable from the frame (a
// cue where more sections lie past the menu's edge, the wheel scrolling the strip), no page or table
// scrolling sideways, a notice raised over each "Nuevo…" dialog kept clear of its buttons, and each
// such dialog closed at once by Escape while untouched, asking first once something is typed in it.
// Screenshots of every section and tab in both themes.
//   node secciones.mjs PORT PROGRAM SCREENSHOT_FOLDER
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import { ELEMENTO, hasta, informe, SesionWebDriver, TECLAS } from "./cliente_webdriver.mjs";
import { disposicion } from "./disposicion.mjs";
import { ARRIBA, boton, DIALOGO, pestana } from "./pantallas.mjs";

const [puerto, programa, carpeta] = process.argv.slice(2);
const { bien, mal, comprobar, fallos } = informe();
const w = new SesionWebDriver(puerto);
const { tamano, capturas, sin_fallas } = disposicion(w, comprobar, carpeta);

const TAMANOS = [
  ["1240x820", 1240, 820],
  ["900x600", 900, 600],
];

/** What the frame offers: each menu entry shown, whether it is in sight or can be scrolled to with a
 * cue on that side, and the Help button the user can see (the menu's foot or the top bar's). */
const MENU = `
  const nav = document.querySelector('nav.menu');
  const caja = nav.getBoundingClientRect();
  const estilo = getComputedStyle(nav);
  const desplaza = (eje) => (eje === 'x'
    ? nav.scrollWidth > nav.clientWidth + 1 && /auto|scroll/.test(estilo.overflowX)
    : nav.scrollHeight > nav.clientHeight + 1 && /auto|scroll/.test(estilo.overflowY));
  const entradas = [];
  for (const b of nav.querySelectorAll('.menu-boton')) {
    const r = b.getBoundingClientRect();
    if (r.width === 0) continue;
    const nombre = b.textContent.trim();
    const antes = r.left < caja.left - 1 ? 'x' : r.top < caja.top - 1 ? 'y' : null;
    const despues = r.right > caja.right + 1 ? 'x' : r.bottom > caja.bottom + 1 ? 'y' : null;
    let falla = null;
    if (antes && !(desplaza(antes) && nav.classList.contains('mas-antes'))) falla = 'antes del borde sin señal';
    if (despues && !(desplaza(despues) && nav.classList.contains('mas-despues'))) falla = 'pasado el borde sin señal';
    entradas.push({ nombre, falla, fuera: !!(antes || despues) });
  }
  const visible = (b) => { const r = b.getBoundingClientRect(); return r.width > 0 && r.height > 0; };
  const ayuda = [...document.querySelectorAll('nav.menu .menu-pie .menu-boton, .barra-superior .boton')]
    .filter((b) => visible(b) && (b.textContent.trim() === 'Ayuda' || b.getAttribute('aria-label') === 'Ayuda'));
  return { entradas, ayuda: ayuda.map((b) => b.closest('.barra-superior') ? 'barra' : 'menu'), franja: desplaza('x') };`;

/** Turns the wheel over the strip (from its start) and gives how far it moved sideways. */
const RUEDA = `
  const nav = document.querySelector('nav.menu');
  nav.scrollLeft = 0;
  nav.dispatchEvent(new WheelEvent('wheel', { deltaY: 300, bubbles: true, cancelable: true }));
  const movido = nav.scrollLeft;
  nav.scrollLeft = 0;
  return movido;`;

/** A notice raised while the dialog is open: its box, and the dialog buttons under it. */
const AVISO_SOBRE_DIALOGO = `
  const avisos = [...document.querySelectorAll('.avisos .aviso')];
  if (avisos.length === 0) return null;
  const pila = document.querySelector('.avisos').getBoundingClientRect();
  const encima = (r) => r.width > 0 && r.left < pila.right && r.right > pila.left && r.top < pila.bottom && r.bottom > pila.top;
  const tapados = [...document.querySelectorAll('.velo button')].filter((b) => encima(b.getBoundingClientRect()))
    .map((b) => b.getAttribute('aria-label') || b.textContent.trim());
  const centro = document.elementFromPoint((pila.left + pila.right) / 2, (pila.top + pila.bottom) / 2);
  return { tapados, visible: !!centro && !!centro.closest('.avisos'), dentro: pila.left >= 0 && pila.right <= innerWidth && pila.top >= 0 && pila.bottom <= innerHeight };`;

const h1 = () => w.ejecutar("return document.querySelector('#contenido h1')?.textContent.trim() ?? '';");
const pestanas = () =>
  w.ejecutar("return [...document.querySelectorAll('#contenido [role=tab]')].map((b) => b.textContent.trim());");
const boton_menu = (nombre) => `//nav[contains(@class,'menu')]//button[contains(@class,'menu-boton') and normalize-space()='${nombre}']`;
/** The first tab of that name in the section shown (a section may hold tabs within a tab). */
const pestana_del_contenido = (texto) => `(${pestana(texto, "//*[@id='contenido']")})[1]`;
const hay_dialogo = async () => (await w.todos(DIALOGO)).length > 0;
const PREGUNTA_DESCARTAR = `${DIALOGO}[.//h2[normalize-space()='¿Descartar lo que escribiste?']]`;
const nombre_archivo = (texto) =>
  texto.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-|-$/g, "");

/** Lets a section load and draw (lists read from the books) before it is measured. */
async function asentar() {
  await hasta("el marco a la vista", () => w.ejecutar("return !!document.querySelector('.marco #contenido h1') && !document.querySelector('.portada');"), 10000);
  await hasta("la pantalla termina de cargar", () =>
    w.ejecutar("return !document.querySelector('#contenido .barra-avance.indeterminada');"), 10000).catch(() => {});
  await w.asentada();
}

/** Opens the first "Nuevo…"/"Nueva…" dialog of the screen shown, raises a notice over it, checks the
 * notice is seen and covers none of its buttons, and closes it. */
async function aviso_sobre_dialogo(donde, tam) {
  const [abre] = await w.todos(
    "//*[@id='contenido']//button[not(@disabled) and (starts-with(normalize-space(),'Nuevo') or starts-with(normalize-space(),'Nueva'))]",
  );
  if (!abre) return;
  const texto = (await w.texto(abre)).trim();
  await w.pulsar(abre);
  const abierto = await hasta("el diálogo", hay_dialogo, 5000).catch(() => false);
  if (!abierto) return;
  await w.asentada();
  // A failure nobody caught: the frame shows it as an error notice, whatever is open.
  await w.ejecutar("window.dispatchEvent(new ErrorEvent('error', { message: 'prueba de aviso' }));");
  const visto = await hasta("el aviso", () => w.ejecutar(AVISO_SOBRE_DIALOGO), 5000).catch(() => null);
  if (!visto) {
    mal(`${donde} «${texto}» a ${tam}: un aviso sobre el diálogo`, "no apareció el aviso");
  } else {
    comprobar(
      `${donde} «${texto}» a ${tam}: el aviso se ve sobre el velo sin tapar botones del diálogo`,
      visto.visible && visto.dentro && visto.tapados.length === 0,
      JSON.stringify(visto),
    );
    if (tam === "900x600" && donde === "Gastos y pagos") {
      writeFileSync(join(carpeta, `aviso-sobre-dialogo-${tam}.png`), await w.captura());
    }
  }
  await w.ejecutar("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));");
  await hasta("el diálogo se cierra", async () => !(await hay_dialogo()), 5000).catch(async () => {
    mal(`${donde} «${texto}» a ${tam}: Escape cierra el diálogo`);
  });
  // The notice goes after its time; the next screenshots are taken without it.
  await hasta("el aviso se va", () => w.ejecutar("return document.querySelectorAll('.avisos .aviso').length === 0;"), 8000).catch(() => {});
  if (tam === "1240x820") await descartar_lo_escrito(donde, texto);
}

/** The same dialog again with its first text field typed in: Escape asks before throwing that away,
 * and "Descartar" closes it. */
async function descartar_lo_escrito(donde, texto) {
  await w.pulsar(await w.uno(`//*[@id='contenido']//button[not(@disabled) and normalize-space()='${texto}']`));
  if (!(await hasta("el diálogo", hay_dialogo, 5000).catch(() => false))) return;
  await w.asentada();
  const [escrito] = await w.todos(`${DIALOGO}//input[@type='text' and not(@disabled)] | ${DIALOGO}//textarea[not(@disabled)]`);
  if (escrito) {
    await w.escribir(escrito, "x");
    await w.teclear([TECLAS.escape]);
    const pregunta = await hasta("la pregunta", async () => (await w.todos(PREGUNTA_DESCARTAR)).length > 0, 5000).catch(() => false);
    comprobar(`${donde} «${texto}»: Escape sobre lo escrito pregunta antes de descartarlo`, pregunta === true);
    if (pregunta) await w.pulsar(await w.uno(boton("Descartar", ARRIBA)));
  } else {
    await w.teclear([TECLAS.escape]);
  }
  const cerrado = await hasta("el diálogo se cierra", async () => !(await hay_dialogo()), 5000).catch(() => false);
  comprobar(`${donde} «${texto}»: ${escrito ? "Descartar" : "Escape"} cierra el diálogo`, cerrado === true);
}

/** Checks the screen shown, takes its screenshots and tries its dialog notice. */
async function revisar(donde, archivo, tam) {
  await asentar();
  await sin_fallas(`${donde} a ${tam}: nada corre de lado`);
  await capturas(archivo, tam);
  await aviso_sobre_dialogo(donde, tam);
}

try {
  await w.abrir(programa);
  bien("sesión de WebDriver sobre el programa");
  await w.uno("//nav[contains(@class,'menu')]//button", 30000);

  for (const [tam, ancho, alto] of TAMANOS) {
    await tamano(ancho, alto);
    const menu = await w.ejecutar(MENU);
    const sin_llegar = menu.entradas.filter((e) => e.falla);
    comprobar(
      `a ${tam} cada sección del menú se ve o se alcanza con una señal en el borde`,
      menu.entradas.length >= 12 && sin_llegar.length === 0,
      JSON.stringify(sin_llegar.length ? sin_llegar : menu.entradas.length),
    );
    if (menu.franja) {
      comprobar(`a ${tam} la rueda del ratón corre la franja del menú`, (await w.ejecutar(RUEDA)) > 0);
    }
    comprobar(`a ${tam} Ayuda está a la vista en el marco`, menu.ayuda.length === 1, JSON.stringify(menu.ayuda));
    if (menu.franja) {
      writeFileSync(join(carpeta, `menu-franja-${tam}.png`), await w.captura());
    }

    const secciones = menu.entradas.map((e) => e.nombre);
    for (const [i, nombre] of secciones.entries()) {
      if (nombre === "Ayuda") continue;
      try {
        await w.pulsar(await w.uno(boton_menu(nombre)));
        await hasta(`«${nombre}» abierta`, async () => (await h1()) !== "" && (await w.todos(boton_menu(nombre) + "[@aria-current='page']")).length > 0, 10000);
      } catch (e) {
        mal(`a ${tam} «${nombre}» se abre desde el menú`, e.message);
        continue;
      }
      const base = `${String(i + 1).padStart(2, "0")}-${nombre_archivo(nombre)}`;
      await revisar(nombre, base, tam);
      for (const p of await pestanas()) {
        try {
          await w.pulsar(await w.uno(pestana_del_contenido(p)));
        } catch (e) {
          mal(`a ${tam} ${nombre} › ${p} se abre`, e.message);
          continue;
        }
        await revisar(`${nombre} › ${p}`, `${base}-${nombre_archivo(p)}`, tam);
      }
    }

    // The two sections of the menu's foot, from whichever button the frame shows for each: the foot
    // itself, or the top bar where a narrow window hides the foot.
    for (const [nombre, archivo] of [["Ajustes", "13-ajustes"], ["Ayuda", "14-ayuda"]]) {
      if (nombre === "Ajustes" && secciones.includes("Ajustes")) continue;
      const ids = await w.todos(
        `//div[contains(@class,'menu-pie')]//button[normalize-space()='${nombre}'] | //header//button[@aria-label='${nombre}']`,
      );
      let abierta = false;
      for (const id of ids) {
        const a_la_vista = await w.ejecutar("const r = arguments[0].getBoundingClientRect(); return r.width > 0;", { [ELEMENTO]: id });
        if (!a_la_vista) continue;
        await w.pulsar(id);
        abierta = await hasta(`${nombre} abierta`, async () => (await h1()) === nombre, 10000).catch(() => false);
        break;
      }
      comprobar(`a ${tam} ${nombre} se abre desde el marco`, abierta === true);
      if (!abierta) continue;
      await revisar(nombre, archivo, tam);
      for (const p of await pestanas()) {
        await w.pulsar(await w.uno(pestana_del_contenido(p)));
        await revisar(`${nombre} › ${p}`, `${archivo}-${nombre_archivo(p)}`, tam);
      }
    }
  }
} catch (e) {
  mal("recorrido por las secciones", e.message);
  await w.captura({ tal_cual: true }).then((png) => writeFileSync(join(carpeta, "secciones-fallo.png"), png), () => {});
} finally {
  await w.cerrar();
}
process.exit(fallos() ? 1 : 0);
