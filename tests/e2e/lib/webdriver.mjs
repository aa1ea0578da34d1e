// Drives the real program through WebKitWebDriver: opens a session on build/ardel-cuenzo
// --automation, waits for the page, clicks through it and reads the text it shows.
//   node webdriver.mjs PORT PROGRAM SCREENSHOT.png
// With the real interface it waits for the shell's menu, opens a section and checks that it is shown;
// with the minimal page of a host-only build it presses "Probar la conexión" and reads the answer.
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { spawnSync } from "node:child_process";

const [puerto, programa, captura] = process.argv.slice(2);
const base = `http://127.0.0.1:${puerto}`;
const ELEMENTO = "element-6066-11e4-a52e-4f735466cecf";
let fallos = 0;
const bien = (n) => console.log(`ok - ${n}`);
const mal = (n, d) => {
  fallos++;
  console.log(`FALLO - ${n}${d ? ": " + d : ""}`);
};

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
    await esperar(250);
  }
  throw new Error(`${descripcion}: no ocurrió a tiempo (${JSON.stringify(ultimo)})`);
}

let sesion;
try {
  await hasta("WebKitWebDriver listo", async () => (await pedir("GET", "/status")).ready);
  const nueva = await pedir("POST", "/session", {
    capabilities: {
      alwaysMatch: { "webkitgtk:browserOptions": { binary: programa, args: ["--automation"] } },
    },
  });
  sesion = nueva.sessionId;
  bien("sesión de WebDriver sobre el programa");
  const s = `/session/${sesion}`;
  const ejecutar = (script) => pedir("POST", `${s}/execute/sync`, { script, args: [] });
  const buscar = async (css) => (await pedir("POST", `${s}/element`, { using: "css selector", value: css }))[ELEMENTO];
  const buscar_todos = async (css) =>
    (await pedir("POST", `${s}/elements`, { using: "css selector", value: css })).map((e) => e[ELEMENTO]);
  const texto = (id) => pedir("GET", `${s}/element/${id}/text`);
  const pulsar = (id) => pedir("POST", `${s}/element/${id}/click`, {});

  const url = await pedir("GET", `${s}/url`);
  url === "cuenzo://app/index.html" ? bien("la página es la del programa") : mal("la página es la del programa", url);
  const titulo = await pedir("GET", `${s}/title`);
  titulo === "Ardel Cuenzo" ? bien("título Ardel Cuenzo") : mal("título Ardel Cuenzo", titulo);

  const pagina = await hasta("la página carga", () =>
    ejecutar(
      "return document.readyState === 'complete' && " +
        "(document.querySelector('meta[name=cuenzo-pagina]')?.content || " +
        "(document.querySelector('nav.menu .menu-boton') ? 'interfaz' : ''));",
    ),
  );

  if (pagina === "minima") {
    console.log("# página mínima (compilación sin la interfaz)");
    await pulsar(await buscar("#probar"));
    const leido = await hasta("la respuesta del anfitrión", async () => {
      const t = await texto(await buscar("#estado"));
      return t.startsWith("Conectado") ? t : "";
    });
    /^Conectado: linux · \S+ · versión \d+\.\d+\.\d+$/.test(leido)
      ? bien(`el botón muestra la respuesta: ${leido}`)
      : mal("el botón muestra la respuesta", leido);
  } else {
    console.log("# interfaz real");
    const botones = await buscar_todos("nav.menu .menu-boton");
    botones.length >= 2 ? bien(`el menú muestra ${botones.length} secciones`) : mal("el menú muestra secciones", botones.length);
    // Open a section that is not the current one, and check that it is the one shown.
    let elegido;
    for (const b of botones) {
      const actual = await pedir("GET", `${s}/element/${b}/attribute/aria-current`);
      if (actual !== "page") elegido = b;
    }
    const nombre = (await texto(elegido)).trim();
    await pulsar(elegido);
    await hasta("la sección queda activa", async () =>
      (await pedir("GET", `${s}/element/${elegido}/attribute/aria-current`)) === "page",
    );
    bien(`al pulsar «${nombre}» queda activa`);
    const contenido = await hasta("la sección muestra su contenido", async () =>
      (await texto(await buscar("#contenido"))).trim(),
    );
    contenido.length > 0 ? bien(`la sección muestra texto: «${contenido.split("\n")[0]}»`) : mal("la sección muestra texto");
  }

  // What a person sees: the X screen, with the window as the session left it.
  await esperar(1500);
  if (spawnSync("import", ["-window", "root", captura]).status === 0) console.log(`# captura: ${captura}`);
} catch (e) {
  mal("recorrido con WebDriver", e.message);
} finally {
  if (sesion) await pedir("DELETE", `/session/${sesion}`).catch(() => {});
}
process.exit(fallos ? 1 : 0);
