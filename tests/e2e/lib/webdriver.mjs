// Drives the real program through WebKitWebDriver: opens a session on build/ardel-cuenzo
// --automation, waits for the page, clicks through it and reads the text it shows.
//   node webdriver.mjs PORT PROGRAM SCREENSHOT.png
// With the real interface it waits for the shell's menu, opens a section and checks that it is shown,
// and that the walks' accessibility check passes it and fails a dialog without a name;
// with the minimal page of a host-only build it presses "Probar la conexión" and reads the answer.
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { spawnSync } from "node:child_process";

import { revisar_accesibilidad } from "./accesibilidad.mjs";
import { SesionWebDriver, hasta, informe } from "./cliente_webdriver.mjs";

const [puerto, programa, captura] = process.argv.slice(2);
const { bien, mal, fallos } = informe();

const w = new SesionWebDriver(puerto);
try {
  await w.abrir(programa);
  bien("sesión de WebDriver sobre el programa");
  const atributo = (id, nombre) => w.de_sesion("GET", `/element/${id}/attribute/${nombre}`);

  const url = await w.de_sesion("GET", "/url");
  url === "cuenzo://app/index.html" ? bien("la página es la del programa") : mal("la página es la del programa", url);
  const titulo = await w.de_sesion("GET", "/title");
  titulo === "Ardel Cuenzo" ? bien("título Ardel Cuenzo") : mal("título Ardel Cuenzo", titulo);

  const pagina = await hasta("la página carga", () =>
    w.ejecutar(
      "return document.readyState === 'complete' && " +
        "(document.querySelector('meta[name=cuenzo-pagina]')?.content || " +
        "(document.querySelector('nav.menu .menu-boton') ? 'interfaz' : ''));",
    ),
  );

  if (pagina === "minima") {
    console.log("# página mínima (compilación sin la interfaz)");
    await w.pulsar(await w.uno("//button[@id='probar']"));
    const leido = await hasta("la respuesta del anfitrión", async () => {
      const t = await w.texto(await w.uno("//*[@id='estado']"));
      return t.startsWith("Conectado") ? t : "";
    });
    /^Conectado: linux · \S+ · versión \d+\.\d+\.\d+$/.test(leido)
      ? bien(`el botón muestra la respuesta: ${leido}`)
      : mal("el botón muestra la respuesta", leido);
  } else {
    console.log("# interfaz real");
    const botones = await w.todos("//nav[contains(@class,'menu')]//button[contains(@class,'menu-boton')]");
    botones.length >= 2 ? bien(`el menú muestra ${botones.length} secciones`) : mal("el menú muestra secciones", botones.length);
    // Open a section that is not the current one, and check that it is the one shown.
    let elegido;
    for (const b of botones) {
      if ((await atributo(b, "aria-current")) !== "page") elegido = b;
    }
    const nombre = (await w.texto(elegido)).trim();
    await w.pulsar(elegido);
    await hasta("la sección queda activa", async () => (await atributo(elegido, "aria-current")) === "page");
    bien(`al pulsar «${nombre}» queda activa`);
    const contenido = await hasta("la sección muestra su contenido", async () =>
      (await w.texto(await w.uno("//*[@id='contenido']"))).trim(),
    );
    bien(`la sección muestra texto: «${contenido.split("\n")[0]}»`);

    // The walks' accessibility check passes the screen as it is, and fails, naming each, a dialog
    // without a name and a field without a label drawn into the page.
    await w.asentada();
    await revisar_accesibilidad(w);
    bien("la revisión de accesibilidad pasa la sección");
    await w.ejecutar(
      "const d = document.createElement('div'); d.id = 'prueba-sin-nombre'; d.setAttribute('role', 'dialog'); d.setAttribute('aria-modal', 'true');" +
        "d.innerHTML = '<p>Sin nombre</p><input type=\"text\">'; document.body.append(d);",
    );
    const falla = await revisar_accesibilidad(w).then(() => "", (e) => e.message);
    await w.ejecutar("document.getElementById('prueba-sin-nombre').remove();");
    /aria-dialog-name: #prueba-sin-nombre/.test(falla) && /label: #prueba-sin-nombre > input/.test(falla)
      ? bien("la revisión de accesibilidad falla con un diálogo sin nombre y un campo sin etiqueta")
      : mal("la revisión de accesibilidad falla con un diálogo sin nombre y un campo sin etiqueta", falla || "no falló");
  }

  // What a person sees: the X screen, with the window as the session left it (WebKitWebDriver's own
  // screenshot comes back blank under Xvfb).
  await w.asentada();
  if (spawnSync("import", ["-window", "root", captura]).status === 0) console.log(`# captura: ${captura}`);
} catch (e) {
  mal("recorrido con WebDriver", e.message);
} finally {
  await w.cerrar();
}
process.exit(fallos() ? 1 : 0);
