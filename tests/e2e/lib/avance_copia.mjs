// A long backup and restore seen in the real window: books of 150,000 entries (seeded through the
// headless bridge before the window opens), a backup saved and then restored from the backup tab at
// 1240x820 and 900x600; while the restore runs, its phase over the progress bar, laid out without a
// wrapped or cut line, with screenshots of both themes, and the bar filling while the copy's data is
// put in place (the backup's bar too, where it shows); once done, no bar left.
//   node avance_copia.mjs PORT PROGRAM SCREENSHOT_FOLDER
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { Puente } from "../../puente/puente.mjs";
import { ELEMENTO, hasta, informe, SesionWebDriver } from "./cliente_webdriver.mjs";
import { disposicion } from "./disposicion.mjs";
import { libro_sintetico } from "./libro_sintetico.mjs";
import { DIALOGO, boton, campo } from "./pantallas.mjs";

const [puerto, programa, carpeta] = process.argv.slice(2);
const { bien, mal, comprobar, fallos } = informe();
const w = new SesionWebDriver(puerto);
// The screenshots are taken while a restore runs, which an accessibility check before each would
// outlast; the same screen is checked by the walks through Ajustes and the sections.
w.con_accesibilidad = false;
const { tamano, capturas, sin_fallas } = disposicion(w, comprobar, carpeta);

const tarjeta = (titulo) => `//section[h2[normalize-space()='${titulo}']]`;
const CLAVE = "clave de prueba 1";
const FASES = ["Leyendo la copia…", "Revisando que la copia esté completa y en orden…", "Poniendo los datos de la copia en su lugar…"];

/**
 * The phase line and bar of a card: their text, whether each sits on one line inside the card, and how
 * full the bar is (its aria-valuenow; null while it has no total).
 */
const AVANCE = `
  const tarjeta = arguments[0];
  const caja = tarjeta.querySelector('.avance-copia');
  if (!caja) return null;
  const t = tarjeta.getBoundingClientRect();
  const p = caja.querySelector('p');
  const barra = caja.querySelector('[role="progressbar"]');
  const r = document.createRange();
  if (p) r.selectNodeContents(p);
  const lineas = p ? new Set(Array.from(r.getClientRects()).filter((x) => x.width > 0).map((x) => Math.round(x.top))).size : 0;
  const dentro = (el) => { const b = el.getBoundingClientRect(); return b.left >= t.left - 1 && b.right <= t.right + 1 && b.width > 0; };
  const valor = barra && barra.hasAttribute('aria-valuenow') ? Number(barra.getAttribute('aria-valuenow')) : null;
  return { texto: p ? p.textContent : '', lineas, dentro: !!p && dentro(p) && !!barra && dentro(barra),
    cortado: !!p && p.scrollWidth > p.clientWidth + 1, valor };
`;

async function poner(xpath, texto) {
  const id = await w.uno(xpath);
  await w.de_sesion("POST", `/element/${id}/clear`, {});
  await w.escribir(id, texto);
}

async function ir_a_copia() {
  await w.pulsar_donde("//nav[contains(@class,'menu')]" + boton("Ajustes"));
  await w.pulsar_donde("//nav[contains(@class,'ajustes-menu')]" + boton("Copia de mis datos"));
  await w.uno(tarjeta("Restaurar una copia"));
}

/** Whether the bar's readings fill: each at least the one before it, and one of them part-way. */
const se_llena = (valores) => valores.some((v) => v > 0 && v < 100) && valores.every((v, i) => i === 0 || v >= valores[i - 1]);

/**
 * Starts noting, in the page, every value the bar of `titulo`'s card shows with its phase, as each is
 * drawn: the steps between two looks from here would miss a phase that the screenshots outlast.
 */
async function observar(titulo) {
  await w.ejecutar(`
    const titulo = arguments[0];
    const leer = () => {
      const t = Array.from(document.querySelectorAll('section'))
        .find((s) => s.querySelector('h2')?.textContent.replace(/\\s+/g, ' ').trim() === titulo);
      const barra = t?.querySelector('.avance-copia [role="progressbar"]');
      if (!barra || !barra.hasAttribute('aria-valuenow')) return;
      const p = t.querySelector('.avance-copia p');
      const m = { texto: p ? p.textContent : '', valor: Number(barra.getAttribute('aria-valuenow')) };
      const u = window.__lecturas[window.__lecturas.length - 1];
      if (!u || u.texto !== m.texto || u.valor !== m.valor) window.__lecturas.push(m);
    };
    window.__lecturas = [];
    new MutationObserver(leer).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    return true;`, titulo);
}

/** The readings noted since `observar` once `terminado` holds, in order. */
async function lecturas_hasta(terminado, descripcion) {
  let vistas = [];
  await hasta(descripcion, async () => {
    vistas = (await w.ejecutar("return window.__lecturas || null;").catch(() => null)) ?? vistas;
    return terminado();
  }, 120000);
  return vistas;
}

const aviso = (texto) => async () =>
  (await w.todos(`//div[contains(@class,'aviso') and contains(normalize-space(),'${texto}')]`)).length > 0;

/** The books, written through the bridge on the test folder and closed before the window opens them. */
async function sembrar(entradas) {
  const puente = new Puente({ ARDEL_CUENZO_PRUEBA: process.env.ARDEL_CUENZO_PRUEBA });
  const abierta = await puente.llamar(1, "cuenzo_abrir_base", {});
  if (abierta.ok?.ok !== true) throw new Error("la base no abre: " + JSON.stringify(abierta));
  const { sentencias } = libro_sintetico({ prefijo: "g", entradas, dias: 1826, desde: "2021-01-01", descripcion: "Asiento",
    cuenta: "cc-1.1.01", ingreso: "cc-3.1", gasto: "cc-5.4.02", usd_cada: 7 });
  puente.enviar({ id: 2, comando: "cuenzo_ejecutar", args: { lote: sentencias } });
  const escrito = await puente.respuesta(2, 300000);
  if (!("ok" in escrito)) throw new Error("el libro no se escribe: " + JSON.stringify(escrito));
  await puente.cerrar();
}

try {
  await sembrar(150000);
  await w.abrir(programa);
  await w.uno("//nav[contains(@class,'menu')]" + boton("Ajustes"), 60000);
  await ir_a_copia();
  const guardar = tarjeta("Guardar una copia de mis datos");
  await poner(campo("Contraseña de la copia", "input", guardar), CLAVE);
  await poner(campo("Repetila", "input", guardar), CLAVE);
  await observar("Guardar una copia de mis datos");
  await w.pulsar_donde(boton("Guardar copia", guardar));
  const al_guardar = await lecturas_hasta(aviso("la copia quedó guardada"), "la copia guardada");
  bien("la copia de un libro grande se guarda desde la ventana");
  // The save may end before its bar shows (it shows after a second); where it shows, it counts pages.
  comprobar("la barra de la copia, donde se ve, dice cuánto lleva escrito",
    al_guardar.every((a, i) => i === 0 || a.valor >= al_guardar[i - 1].valor), JSON.stringify(al_guardar.map((a) => a.valor)));

  for (const [ancho, alto] of [[1240, 820], [900, 600]]) {
    // The menu is reached at the larger size; the screen is then looked at in the size of the round.
    await tamano(1240, 820);
    await ir_a_copia();
    await tamano(ancho, alto);
    const restaurar = tarjeta("Restaurar una copia");
    await poner(campo("Contraseña de la copia", "input", restaurar), CLAVE);
    await w.pulsar_donde(boton("Restaurar copia", restaurar));
    // Marks this page: it is gone once the page has reloaded on the restored books.
    await w.ejecutar("window.__antes_de_recargar = true; return true;");
    await observar("Restaurar una copia");
    await w.pulsar_donde(boton("Restaurar copia", DIALOGO));
    // The card is looked for anew on every try: the screen may draw it again while the work starts.
    let id = null;
    let visto = null;
    await hasta("el avance de la restauración", async () => {
      [id] = await w.todos(restaurar);
      visto = id ? await w.ejecutar(AVANCE, { [ELEMENTO]: id }).catch(() => null) : null;
      return visto !== null;
    }, 20000);
    // The card's end in view, the screenshots taken while the work still runs, then the checks.
    await w.ejecutar("arguments[0].scrollIntoView({ block: 'end' }); return true;", { [ELEMENTO]: id });
    await capturas("avance-restaurar", `${ancho}x${alto}`);
    comprobar(`${ancho}x${alto}: la restauración dice qué hace`, FASES.includes(visto.texto), visto.texto);
    comprobar(`${ancho}x${alto}: la fase en una línea, dentro de la tarjeta, sin cortarse`, visto.lineas === 1 && visto.dentro && !visto.cortado, JSON.stringify(visto));
    await sin_fallas(`${ancho}x${alto}: la pantalla con el avance sin fallas de disposición`);
    comprobar(`${ancho}x${alto}: el avance sigue a la vista tras las capturas`, (await w.ejecutar(AVANCE, { [ELEMENTO]: id })) !== null);
    const leidas = await lecturas_hasta(aviso("tus datos se restauraron"), "la restauración terminada");
    const poniendo = leidas.filter((a) => a.texto === FASES[2]).map((a) => a.valor);
    comprobar(`${ancho}x${alto}: la barra se llena mientras pone los datos en su lugar`, se_llena(poniendo), JSON.stringify(poniendo));
    comprobar(`${ancho}x${alto}: al terminar la barra se quita`, await hasta("la barra quitada", async () =>
      (await w.todos("//*[contains(@class,'avance-copia')]")).length === 0, 700).then(() => true, () => false));
    await hasta("la recarga tras restaurar", async () => (await w.ejecutar("return window.__antes_de_recargar === undefined;")) === true);
    await w.uno("//nav[contains(@class,'menu')]" + boton("Ajustes"), 30000);
  }
} catch (e) {
  mal("avance de la copia en la ventana", e.message);
} finally {
  await w.cerrar();
}
process.exit(fallos() > 0 ? 1 : 0);
