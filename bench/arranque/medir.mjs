// One start-up measurement through WebKitWebDriver:
//   node medir.mjs PORT PROGRAM CONDITION
// Starts PROGRAM --automation as a new WebDriver session and prints the milliseconds from the request
// to the moment the page's CONDITION (a JavaScript expression) is true (the drawn shell for the real
// program, the loaded empty page for the reference program), then the page's own time since its
// navigation began and the time the session took to start, separated by blanks.
import { SesionWebDriver } from "../../tests/e2e/lib/cliente_webdriver.mjs";

const [puerto, programa, condicion] = process.argv.slice(2);
const w = new SesionWebDriver(puerto);

const inicio = performance.now();
await w.abrir(programa);
const sesion_lista = performance.now();
try {
  const fin = inicio + 60000;
  for (;;) {
    let listo = false;
    try {
      listo = await w.ejecutar(`return !!(${condicion});`);
    } catch {
      // the page is still loading
    }
    if (listo) break;
    if (performance.now() > fin) throw new Error("la página no llegó a tiempo");
    await new Promise((r) => setTimeout(r, 5));
  }
  const total = performance.now() - inicio;
  // The page's own clock: the time since its navigation began (the part the interface itself adds).
  const en_pagina = await w.ejecutar("return performance.now();");
  console.log(`${total.toFixed(1)} ${Number(en_pagina).toFixed(1)} ${(sesion_lista - inicio).toFixed(1)}`);
} finally {
  await w.cerrar();
}
