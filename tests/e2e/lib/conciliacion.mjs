// Conciliación clicked through the real program: an account opened, an expense recorded, a statement
// uploaded through the scripted file dialog (the test folder's dialogos.txt), reviewed and stored, the
// same file caught as duplicates, a suggested match accepted, a line turned into a movement with a
// category, and a line ignored. Screenshots of the tab, the review and the open candidates at the
// default and the smallest window size, in the light and the dark theme.
//   node conciliacion.mjs PORT PROGRAM SCREENSHOT-FOLDER
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { appendFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { hasta, informe, SesionWebDriver } from "./cliente_webdriver.mjs";

const [puerto, programa, capturas] = process.argv.slice(2);
const carpeta_prueba = process.env.ARDEL_CUENZO_PRUEBA;
const { bien, mal, comprobar, fallos } = informe();

const DIALOGO = "//div[@role='dialog']";
const boton = (texto, dentro = "") => `${dentro}//button[normalize-space()='${texto}']`;
const pestana = (texto) => `//button[@role='tab' and normalize-space()='${texto}']`;
const campo = (etiqueta, control = "input") => `${DIALOGO}//label[span[normalize-space()='${etiqueta}']]//${control}`;
const LINEA = "//div[contains(concat(' ', @class, ' '), ' linea-extracto ')]";
const tarjeta = (texto) => `${LINEA}[ .//*[contains(normalize-space(),'${texto}')]]`;

const w = new SesionWebDriver(puerto);

const sin_dialogo = () => hasta("el diálogo se cierra", async () => (await w.todos(DIALOGO)).length === 0);
const aviso = (texto) =>
  hasta(`el aviso «${texto}»`, async () => (await w.todos(`//div[contains(@class,'aviso') and normalize-space()='${texto}']`)).length > 0);
const cuantas_tarjetas = (n) => hasta(`${n} líneas`, async () => (await w.todos(LINEA)).length === n, 10000);

// Today's date, so the movement recorded with the dialog's default date lies within the window.
const hoy = new Date();
const dd = String(hoy.getDate()).padStart(2, "0");
const mm = String(hoy.getMonth() + 1).padStart(2, "0");
const extracto = join(carpeta_prueba, "marzo.csv");
writeFileSync(
  extracto,
  [
    "Fecha;Descripción;Débito;Crédito;Saldo",
    `${dd}/${mm}/${hoy.getFullYear()};Pago de luz CNFL;45.000,00;;935.000,00`,
    `${dd}/${mm}/${hoy.getFullYear()};Comisión SINPE;1.500,00;;933.500,00`,
    `${dd}/${mm}/${hoy.getFullYear()};Transferencia recibida de un cliente con un nombre largo, S.A.;;100.000,00;1.033.500,00`,
    "31/02/2026;Fila rota;10,00;;0",
  ].join("\n") + "\n",
);
/** The next answer of the scripted open dialog. */
const responder_dialogo = (ruta) => appendFileSync(join(carpeta_prueba, "dialogos.txt"), ruta + "\n");

async function captura(nombre) {
  await new Promise((r) => setTimeout(r, 300));
  writeFileSync(join(capturas, `conciliacion-${nombre}.png`), await w.captura());
}

const tema = () => w.ejecutar("return document.documentElement.getAttribute('data-theme');");
async function poner_tema(t) {
  if ((await tema()) !== t) await w.pulsar(await w.uno("//button[contains(@class,'boton-tema')]"));
  await hasta(`tema ${t}`, async () => (await tema()) === t);
}

async function temas(nombre) {
  await poner_tema("light");
  await captura(`${nombre}-claro`);
  await poner_tema("dark");
  await captura(`${nombre}-oscuro`);
}

/** A dialog's veil covers the theme button: the dialog is opened once per theme, and left open. */
async function temas_dialogo(nombre, abrir) {
  await poner_tema("light");
  await abrir();
  await captura(`${nombre}-claro`);
  // At the smallest size the toasts of earlier actions may still stand over the dialog's buttons.
  await hasta("los avisos se van", async () => (await w.todos("//div[@class='avisos']/div")).length === 0, 10000);
  await w.pulsar(await w.uno(boton("Cancelar", DIALOGO)));
  await sin_dialogo();
  await poner_tema("dark");
  await abrir();
  await captura(`${nombre}-oscuro`);
}

/** Amounts and dates that wrap: their pieces lay out on lines with different tops. */
const rotas = () =>
  w.ejecutar(
    "return Array.from(document.querySelectorAll('td.num, .sin-corte')).filter((e) => { const r = document.createRange(); r.selectNodeContents(e); const tops = Array.from(r.getClientRects(), (x) => x.top); return Math.max(...tops) - Math.min(...tops) > 8; }).map((e) => e.innerText);",
  );
/** Elements that stick out of the window on the right. */
const cortadas = () =>
  w.ejecutar(
    "return Array.from(document.querySelectorAll('.linea-extracto, .modal, .candidato, .filtros')).filter((e) => e.getBoundingClientRect().right > innerWidth + 1).map((e) => e.className);",
  );

async function subir() {
  await hasta("el botón de subir", async () => w.habilitado(await w.uno(boton("Subir estado de cuenta"))));
  responder_dialogo(extracto);
  await w.pulsar(await w.uno(boton("Subir estado de cuenta")));
  await w.uno(`${DIALOGO}//h2[normalize-space()='Revisar marzo.csv']`);
}

try {
  await w.abrir(programa);
  await w.de_sesion("POST", "/window/rect", { width: 1240, height: 820 });
  bien("sesión de WebDriver sobre el programa");

  await w.pulsar(await w.uno("//nav//button[normalize-space()='Bancos y movimientos']", 30000));
  await w.uno(`${pestana("Conciliación")}[@aria-selected='true']`);
  await w.uno("//*[normalize-space()='Primero agregá tu cuenta de banco en la pestaña Cuentas.']");
  bien("sin cuentas, Conciliación pide agregar una cuenta primero");

  // An account and an expense recorded today.
  await w.pulsar(await w.uno(pestana("Cuentas")));
  await w.pulsar(await w.uno(boton("Nueva cuenta")));
  await w.escribir(await w.uno(campo("Nombre")), "BCR colones");
  await w.pulsar(await w.uno(boton("Guardar", DIALOGO)));
  await sin_dialogo();
  await w.pulsar(await w.uno(pestana("Movimientos")));
  await w.pulsar(await w.uno(boton("Nuevo movimiento")));
  await hasta("la cuenta del diálogo", async () => (await w.todos(`${campo("Cuenta", "select")}/option`)).length === 1);
  await w.elegir(await w.uno(campo("Categoría", "select")), "cat-servicios");
  await w.escribir(await w.uno(campo("Monto")), "45000");
  await w.escribir(await w.uno(campo("Descripción")), "Luz del mes");
  await w.pulsar(await w.uno(boton("Guardar", DIALOGO)));
  await sin_dialogo();

  await w.pulsar(await w.uno(pestana("Conciliación")));
  await w.uno("//*[normalize-space()='Nada por conciliar']");
  await temas("vacia");

  // Upload, review, store.
  await temas_dialogo("revision", subir);
  const textos = await w.ejecutar(
    "return ['fecha','descripcion','monto','debito','credito','referencia'].map((c) => document.querySelector(`select[name=columna-${c}]`).selectedOptions[0].text);",
  );
  comprobar(
    "la revisión reconoce Fecha, Descripción, Débito y Crédito",
    JSON.stringify(textos) === JSON.stringify(["Fecha", "Descripción", "Omitir esta columna", "Débito", "Crédito", "Omitir esta columna"]),
    JSON.stringify(textos),
  );
  await w.uno(`${DIALOGO}//*[normalize-space()='1 filas no se pudieron leer']`);
  await w.uno(`${DIALOGO}//*[normalize-space()='fila 5: fecha no válida']`);
  bien("la fila con fecha imposible se lista con su motivo");
  await w.pulsar(await w.uno(boton("Guardar las líneas", DIALOGO)));
  await aviso("Listo: se guardaron 3 líneas.");
  await sin_dialogo();
  await cuantas_tarjetas(3);
  bien("las tres líneas quedan pendientes");

  // The same file again: every line is a possible duplicate and nothing is stored.
  await subir();
  comprobar("el segundo envío marca las tres líneas como ya guardadas",
    (await w.todos(`${DIALOGO}//label[normalize-space()='Ya estaba: guardarla igual']`)).length === 3);
  await w.pulsar(await w.uno(boton("Guardar las líneas", DIALOGO)));
  await aviso("Listo: se guardaron 0 líneas.");
  await sin_dialogo();
  await cuantas_tarjetas(3);

  // The suggested match.
  await w.pulsar(await w.uno(`${tarjeta("Pago de luz CNFL")}${boton("Buscar coincidencia")}`));
  await w.uno(`${tarjeta("Pago de luz CNFL")}//span[normalize-space()='Sugerida']`);
  await w.uno(`${tarjeta("Pago de luz CNFL")}//*[normalize-space()='0 días de diferencia']`);
  bien("el gasto de hoy se sugiere para la línea de la luz");
  await w.pulsar(await w.uno(`${tarjeta("Transferencia recibida")}${boton("Buscar coincidencia")}`));
  await w.uno(`${tarjeta("Transferencia recibida")}//*[normalize-space()='No encontramos un movimiento, factura o gasto con este monto exacto.']`);
  await temas("candidatos");
  await w.pulsar(await w.uno(`${tarjeta("Pago de luz CNFL")}${boton("Es este")}`));
  await aviso("Listo: quedó conciliada.");
  await cuantas_tarjetas(2);

  // A line turned into a movement with a category, and one ignored.
  await w.pulsar(await w.uno(`${tarjeta("Comisión SINPE")}${boton("Buscar coincidencia")}`));
  await w.elegir(await w.uno(`${tarjeta("Comisión SINPE")}//select`), "cat-comisiones");
  await w.pulsar(await w.uno(`${tarjeta("Comisión SINPE")}${boton("Crear y conciliar")}`));
  await aviso("Listo: quedó conciliada.");
  await cuantas_tarjetas(1);
  await w.pulsar(await w.uno(`${tarjeta("Transferencia recibida")}${boton("Ignorar")}`));
  await cuantas_tarjetas(0);
  await w.elegir(await w.uno("//select[@name='conciliacion-estado']"), "");
  await cuantas_tarjetas(3);
  comprobar("«Todas» muestra dos conciliadas y una ignorada",
    (await w.todos(`${LINEA}//span[normalize-space()='Conciliada']`)).length === 2 &&
      (await w.todos(`${LINEA}//span[normalize-space()='Ignorada']`)).length === 1);
  await temas("todas");

  await w.pulsar(await w.uno(pestana("Movimientos")));
  await hasta("dos movimientos conciliados", async () =>
    (await w.todos("//tbody/tr//span[contains(@class,'etiqueta') and normalize-space()='Sí']")).length === 2, 10000);
  bien("los dos movimientos se ven «Conciliado: Sí»");
  await w.pulsar(await w.uno(pestana("Conciliación")));

  // The smallest window.
  await w.de_sesion("POST", "/window/rect", { width: 900, height: 600 });
  await hasta("ventana chica", async () => (await w.ejecutar("return innerWidth;")) <= 900);
  await w.elegir(await w.uno("//select[@name='conciliacion-estado']"), "");
  await cuantas_tarjetas(3);
  comprobar("a 900×600 montos y fechas caben en una línea", (await rotas()).length === 0, JSON.stringify(await rotas()));
  comprobar("a 900×600 nada se sale de la ventana", (await cortadas()).length === 0, JSON.stringify(await cortadas()));
  await temas("todas-900");
  await temas_dialogo("revision-900", subir);
  comprobar("a 900×600 la revisión no se corta", (await cortadas()).length === 0, JSON.stringify(await cortadas()));
  await hasta("los avisos se van", async () => (await w.todos("//div[@class='avisos']/div")).length === 0, 10000);
  await w.pulsar(await w.uno(boton("Cancelar", DIALOGO)));
  await sin_dialogo();
  await w.elegir(await w.uno("//select[@name='conciliacion-estado']"), "pendiente");
  await cuantas_tarjetas(0);
  bien("capturas en " + capturas);
} catch (e) {
  const avisos = await w.todos("//div[contains(@class,'aviso')]").then(
    (ids) => Promise.all(ids.map((id) => w.texto(id))),
    () => [],
  );
  mal("recorrido por Conciliación", `${e.message}${avisos.length ? " (avisos: " + avisos.join(" / ") + ")" : ""}`);
  await w.captura().then((png) => writeFileSync(join(capturas, "conciliacion-fallo.png"), png), () => {});
} finally {
  await w.cerrar();
}
process.exit(fallos() ? 1 : 0);
