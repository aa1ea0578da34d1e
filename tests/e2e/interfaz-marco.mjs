// Drives the real program with the real interface through WebKitWebDriver, for interfaz-marco.sh.
//   node interfaz-marco.mjs PORT PROGRAM OUTDIR SCENARIO [URL]
// With URL the browser is sent there first (the built page served outside the program).
// SCENARIO:
//   marco    the shell appears with its menu in Spanish; light and dark screenshots; the theme and the
//            language (English) are switched
//   reinicio a later start keeps the English menu and the dark theme
//   portada  the start-up error screen: prints "# portada: <heading>" and takes a screenshot
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { writeFileSync } from "node:fs";
import { join } from "node:path";

const [puerto, programa, salida, escenario, direccion] = process.argv.slice(2);
const base = `http://127.0.0.1:${puerto}`;
let fallos = 0;
const bien = (n) => console.log(`ok - ${n}`);
const mal = (n, d) => {
  fallos++;
  console.log(`FALLO - ${n}${d ? ": " + d : ""}`);
};
const comprobar = (n, cond, d) => (cond ? bien(n) : mal(n, d));

async function pedir(metodo, ruta, cuerpo) {
  const r = await fetch(base + ruta, {
    method: metodo,
    headers: { "content-type": "application/json" },
    body: cuerpo === undefined ? undefined : JSON.stringify(cuerpo),
    signal: AbortSignal.timeout(30000),
  });
  const j = await r.json();
  if (!r.ok) throw new Error(`${metodo} ${ruta}: ${JSON.stringify(j.value ?? j)}`);
  return j.value;
}
const esperar = (ms) => new Promise((r) => setTimeout(r, ms));
async function hasta(descripcion, prueba, ms = 30000) {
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

let sesion;
try {
  await hasta("WebKitWebDriver listo", async () => (await pedir("GET", "/status")).ready);
  const nueva = await pedir("POST", "/session", {
    capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: programa, args: ["--automation"] } } },
  });
  sesion = nueva.sessionId;
  const s = `/session/${sesion}`;
  if (direccion) {
    // A plain browser prefers its own languages: choose Spanish as a user would, then reload.
    await pedir("POST", `${s}/url`, { url: direccion });
    await pedir("POST", `${s}/execute/sync`, { script: "localStorage.setItem('ardel_cuenzo_idioma', 'es'); return true;", args: [] });
    await pedir("POST", `${s}/refresh`, {});
  }
  const js = (script) => pedir("POST", `${s}/execute/sync`, { script, args: [] });
  const pulsar = async (css) => {
    const hecho = await js(`const b = document.querySelector(${JSON.stringify(css)}); if (!b) return false; b.click(); return true;`);
    if (!hecho) throw new Error("no hay " + css);
  };
  const captura = async (nombre) => {
    const png = await pedir("GET", `${s}/screenshot`);
    const ruta = join(salida, nombre);
    writeFileSync(ruta, Buffer.from(png, "base64"));
    console.log(`# captura: ${ruta}`);
  };
  const menu = () => js("return [...document.querySelectorAll('nav.menu .menu-boton')].map((b) => b.textContent.trim());");
  const tema = () => js("return document.documentElement.getAttribute('data-theme');");
  const esperar_menu = () => hasta("el marco con su menú", async () => ((await menu()).length ? await menu() : null));

  if (escenario === "marco") {
    const nombres = await esperar_menu();
    comprobar(
      "el programa arranca al marco con el menú en español",
      nombres[0] === "Panorama" && nombres.includes("Contabilidad") && nombres.at(-1) === "Ajustes",
      JSON.stringify(nombres),
    );
    comprobar("el idioma del documento es es-CR", (await js("return document.documentElement.lang;")) === "es-CR");
    if ((await tema()) === "dark") await pulsar("button.boton-tema");
    await hasta("tema claro", async () => (await tema()) === "light");
    await esperar(300);
    await captura("interfaz-claro.png");
    await pulsar("button.boton-tema");
    await hasta("tema oscuro", async () => (await tema()) === "dark");
    bien("el botón de tema pasa a oscuro");
    const fondo = await js("return getComputedStyle(document.body).backgroundColor;");
    comprobar("el fondo oscuro es el de la paleta", fondo === "rgb(30, 30, 30)", fondo);
    await esperar(300);
    await captura("interfaz-oscuro.png");
    await pulsar("nav.menu .menu-boton:nth-child(2)");
    await hasta("otra sección activa", async () =>
      js("return document.querySelector('nav.menu .menu-boton:nth-child(2)').getAttribute('aria-current') === 'page';"),
    );
    bien("un botón del menú abre su sección");
    await js(
      "const s = document.querySelector('.selector-idioma select'); s.value = 'en';" +
        "s.dispatchEvent(new Event('change', { bubbles: true })); return true;",
    );
    const ingles = await hasta("el menú en inglés", async () => ((await menu())[0] === "Overview" ? await menu() : null));
    comprobar("cambiar a English traduce el menú al momento", ingles.at(-1) === "Settings", JSON.stringify(ingles));
    comprobar("el idioma del documento es en-US", (await js("return document.documentElement.lang;")) === "en-US");
  } else if (escenario === "reinicio") {
    const nombres = await esperar_menu();
    comprobar("el idioma elegido sobrevive al reinicio", nombres[0] === "Overview", JSON.stringify(nombres));
    comprobar("el tema elegido sobrevive al reinicio", (await tema()) === "dark", await tema());
  } else if (escenario === "portada") {
    const titulo = await hasta("la pantalla de error de arranque", () =>
      js("const h = document.querySelector('.portada .caja h1'); return h && !document.querySelector('.barra-avance') ? h.textContent : '';"),
    );
    console.log(`# portada: ${titulo}`);
    await esperar(500);
    await captura("interfaz-portada.png");
    const luego = await js("return document.querySelector('.portada .caja h1')?.textContent ?? '';");
    comprobar("la pantalla de error se queda", luego === titulo, luego);
  } else {
    mal("escenario", escenario);
  }
} catch (e) {
  mal("recorrido con WebDriver", e.message);
} finally {
  if (sesion) await pedir("DELETE", `/session/${sesion}`).catch(() => {});
}
process.exit(fallos ? 1 : 0);
