// The start-up update screen of the real program, through WebKitWebDriver: with a newer version on the
// channel, the books do not open; the screen names the version and offers no way past it. With "otra",
// the channel's package holds another version's program: "Actualizar y reiniciar" ends on the screen
// that says it was not installed (screenshots of both themes at 1240x820 and 900x600 beside
// SCREENSHOT, each laid out without a fault), and its only button opens the books.
//   node actualizacion.mjs PORT PROGRAM VERSION SCREENSHOT.png [otra]
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { writeFileSync } from "node:fs";
import { dirname } from "node:path";

import { hasta, informe, SesionWebDriver } from "./cliente_webdriver.mjs";
import { disposicion } from "./disposicion.mjs";

const [puerto, programa, version, captura, modo] = process.argv.slice(2);
const { mal, comprobar, fallos } = informe();

const w = new SesionWebDriver(puerto);
try {
  await w.abrir(programa);
  const caja = await w.uno("//div[@role='dialog' and .//h1[normalize-space()='Actualización disponible']]", 30000);
  const texto = (await w.texto(caja)).replace(/\s+/g, " ");
  comprobar(`la pantalla de arranque ofrece la versión ${version}`, texto.includes(`Nueva versión: ${version}`), texto);
  const botones = await w.ejecutar("return [...document.querySelectorAll('[role=dialog] button')].map((b) => b.textContent.trim());");
  comprobar("con «Actualizar y reiniciar» y sin «Más tarde»", JSON.stringify(botones) === '["Actualizar y reiniciar"]', JSON.stringify(botones));
  // Once the screen has settled the start-up has done what it does before the update: still no books.
  await w.asentada();
  comprobar("los libros no se abren antes de actualizar", (await w.todos("//nav[contains(@class,'menu')]")).length === 0);
  writeFileSync(captura, await w.captura());
  console.log(`# captura: ${captura}`);
  if (modo === "otra") {
    await w.pulsar_donde("//div[@role='dialog']//button[normalize-space()='Actualizar y reiniciar']");
    const aviso = await w.uno(`//div[@role='dialog']//*[contains(., 'El paquete de la versión ${version} no trae esa versión')]`, 60000);
    comprobar("dice que el paquete trae otra versión y no se instaló", (await w.texto(aviso)).includes("no se instaló"));
    await w.asentada();
    const despues = await w.ejecutar("return [...document.querySelectorAll('[role=dialog] button')].map((b) => b.textContent.trim());");
    comprobar("solo ofrece seguir con esta versión", JSON.stringify(despues) === '["Seguir con esta versión"]', JSON.stringify(despues));
    const { tamano, capturas, sin_fallas } = disposicion(w, comprobar, dirname(captura));
    for (const [ancho, alto] of [[1240, 820], [900, 600]]) {
      await tamano(ancho, alto);
      await capturas("actualizacion-otra-version", `${ancho}x${alto}`);
      await sin_fallas(`${ancho}x${alto}: el aviso sin fallas de disposición`);
    }
    await w.pulsar_donde("//div[@role='dialog']//button[normalize-space()='Seguir con esta versión']");
    await hasta("el menú de la app", async () => (await w.todos("//nav[contains(@class,'menu')]")).length > 0, 60000);
    comprobar("«Seguir con esta versión» abre los libros", true);
  }
} catch (e) {
  mal("pantalla de actualización", e.message);
} finally {
  await w.cerrar();
}
process.exit(fallos() ? 1 : 0);
