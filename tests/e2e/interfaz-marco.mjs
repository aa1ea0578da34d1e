// Drives the real program with the real interface through WebKitWebDriver, for interfaz-marco.sh.
//   node interfaz-marco.mjs PORT PROGRAM OUTDIR SCENARIO [URL]
// SCENARIO:
//   marco    the shell appears with its menu in Spanish; light and dark screenshots; the theme and the
//            language (English) are switched
//   reinicio a later start keeps the English menu and the dark theme
//   portada  the start-up error screen: prints "# portada: <heading>" and takes a screenshot, then
//            screenshots of both themes at 1240x820 and 900x600, each laid out without a fault (in
//            the program's window)
// With URL the browser is sent there first (the built page served outside the program).
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import { hasta, informe, SesionWebDriver } from "./lib/cliente_webdriver.mjs";
import { disposicion } from "./lib/disposicion.mjs";

const [puerto, programa, salida, escenario, direccion] = process.argv.slice(2);
const { bien, mal, comprobar, fallos } = informe();

const w = new SesionWebDriver(puerto);
try {
  await w.abrir(programa);
  if (direccion) {
    // A plain browser prefers its own languages: choose Spanish as a user would, then reload.
    await w.de_sesion("POST", "/url", { url: direccion });
    await w.ejecutar("localStorage.setItem('ardel_cuenzo_idioma', 'es'); return true;");
    await w.de_sesion("POST", "/refresh", {});
  }
  const pulsar = async (css) => {
    const hecho = await w.ejecutar(
      "const b = document.querySelector(arguments[0]); if (!b) return false; b.click(); return true;",
      css,
    );
    if (!hecho) throw new Error("no hay " + css);
  };
  const captura = async (nombre) => {
    const ruta = join(salida, nombre);
    writeFileSync(ruta, await w.captura());
    console.log(`# captura: ${ruta}`);
  };
  const menu = () =>
    w.ejecutar("return [...document.querySelectorAll('nav.menu .menu-boton')].map((b) => b.textContent.trim());");
  const tema = () => w.ejecutar("return document.documentElement.getAttribute('data-theme');");
  const idioma_documento = () => w.ejecutar("return document.documentElement.lang;");
  const esperar_menu = () => hasta("el marco con su menú", async () => ((await menu()).length ? await menu() : null));

  if (escenario === "marco") {
    const nombres = await esperar_menu();
    comprobar(
      "el programa arranca al marco con el menú en español",
      nombres[0] === "Panorama" && nombres.includes("Contabilidad") && nombres.at(-1) === "Ajustes",
      JSON.stringify(nombres),
    );
    comprobar("el idioma del documento es es-CR", (await idioma_documento()) === "es-CR");
    if ((await tema()) === "dark") await pulsar("button.boton-tema");
    await hasta("tema claro", async () => (await tema()) === "light");
    await captura("interfaz-claro.png");
    await pulsar("button.boton-tema");
    await hasta("tema oscuro", async () => (await tema()) === "dark");
    bien("el botón de tema pasa a oscuro");
    const fondo = await w.ejecutar("return getComputedStyle(document.body).backgroundColor;");
    comprobar("el fondo oscuro es el de la paleta", fondo === "rgb(30, 30, 30)", fondo);
    await captura("interfaz-oscuro.png");
    await pulsar("nav.menu .menu-boton:nth-child(2)");
    await hasta("otra sección activa", () =>
      w.ejecutar(
        "return document.querySelector('nav.menu .menu-boton:nth-child(2)').getAttribute('aria-current') === 'page';",
      ),
    );
    bien("un botón del menú abre su sección");
    // A narrow window (the smallest the program allows): the menu becomes a strip without its foot
    // group, and the gear of the top bar still opens Ajustes.
    await w.de_sesion("POST", "/window/rect", { width: 900, height: 700 });
    const estrecho = await hasta("la ventana angosta", () =>
      w.ejecutar(
        "return innerWidth <= 900 ? { ancho: innerWidth, pie: getComputedStyle(document.querySelector('.menu-pie')).display } : null;",
      ),
    );
    comprobar("a 900 px el pie del menú no se muestra", estrecho.pie === "none", JSON.stringify(estrecho));
    await pulsar(".barra-superior .boton[aria-label='Ajustes']");
    const ajustes = await hasta("Ajustes abierto desde el engranaje", () =>
      w.ejecutar("return document.querySelector('#contenido h1')?.textContent === 'Ajustes';"),
    );
    comprobar("el engranaje abre Ajustes en la ventana angosta", ajustes === true);
    await captura("interfaz-angosta.png");
    await w.de_sesion("POST", "/window/rect", { width: 1240, height: 820 });
    await w.ejecutar(
      "const s = document.querySelector('.selector-idioma select'); s.value = 'en';" +
        "s.dispatchEvent(new Event('change', { bubbles: true })); return true;",
    );
    const ingles = await hasta("el menú en inglés", async () => ((await menu())[0] === "Overview" ? await menu() : null));
    comprobar("cambiar a English traduce el menú al momento", ingles.at(-1) === "Settings", JSON.stringify(ingles));
    comprobar("el idioma del documento es en-US", (await idioma_documento()) === "en-US");
  } else if (escenario === "reinicio") {
    const nombres = await esperar_menu();
    comprobar("el idioma elegido sobrevive al reinicio", nombres[0] === "Overview", JSON.stringify(nombres));
    comprobar("el tema elegido sobrevive al reinicio", (await tema()) === "dark", await tema());
  } else if (escenario === "portada") {
    const titulo = await hasta("la pantalla de error de arranque", () =>
      w.ejecutar(
        "const h = document.querySelector('.portada .caja h1');" +
          "return h && !document.querySelector('.barra-avance') ? h.textContent : '';",
      ),
    );
    console.log(`# portada: ${titulo}`);
    // The screenshot waits for the screen to settle: whatever the start-up would still do has happened.
    await captura("interfaz-portada.png");
    const luego = await w.ejecutar("return document.querySelector('.portada .caja h1')?.textContent ?? '';");
    comprobar("la pantalla de error se queda", luego === titulo, luego);
    // In the program's window (the plain browser outside it keeps its own size).
    const { tamano, capturas, sin_fallas } = disposicion(w, comprobar, salida);
    for (const [ancho, alto] of direccion ? [] : [[1240, 820], [900, 600]]) {
      await tamano(ancho, alto);
      await capturas("interfaz-portada", `${ancho}x${alto}`);
      await sin_fallas(`${ancho}x${alto}: la pantalla de error sin fallas de disposición`);
    }
  } else {
    mal("escenario", escenario);
  }
} catch (e) {
  mal("recorrido con WebDriver", e.message);
} finally {
  await w.cerrar();
}
process.exit(fallos() ? 1 : 0);
