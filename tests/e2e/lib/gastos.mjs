// Gastos y pagos clicked through the real program: a bank account and a supplier made, an expense
// registered unpaid, a PDF attached through the scripted file dialog, listed, shown, saved as a copy
// and deleted (the stored file holds none of the PDF's text), a HEIC photo offered as a copy instead
// of a broken preview, the expense paid from the account and gone from the payables. Screenshots of
// every tab and dialog at the default and the smallest window size, in the light and the dark theme.
//   node gastos.mjs PORT PROGRAM SCREENSHOT-FOLDER   (ARDEL_CUENZO_PRUEBA names the test folder)
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { ELEMENTO, hasta, informe, SesionWebDriver } from "./cliente_webdriver.mjs";
import { CAMPOS_CORTADOS } from "./disposicion.mjs";
import {
  ARRIBA,
  ayudas_pantalla,
  boton,
  campo,
  DIALOGO,
  etiqueta,
  fila_con,
  informar_fallo,
  pestana,
  seccion,
} from "./pantallas.mjs";

const [puerto, programa, capturas] = process.argv.slice(2);
const prueba = process.env.ARDEL_CUENZO_PRUEBA;
const { bien, mal, comprobar, fallos } = informe();


// The files the scripted dialogs answer with, one line per dialog of this process, in order.
const archivos = join(prueba, "archivos");
mkdirSync(archivos, { recursive: true });
const TEXTO_PDF = "Factura de electricidad CNFL numero 4711";
const pdf = `%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >> endobj\n4 0 obj << /Length 60 >> stream\nBT /F1 12 Tf 10 50 Td (${TEXTO_PDF}) Tj ET\nendstream endobj\n5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n`;
writeFileSync(join(archivos, "factura-luz.pdf"), pdf);
writeFileSync(join(archivos, "recibo.heic"), Buffer.from("0000001c667479706865696300000000", "hex"));
// A 40 × 24 blue PNG.
writeFileSync(
  join(archivos, "recibo.png"),
  Buffer.from(
    "89504e470d0a1a0a0000000d494844520000002800000018080200000007e628970000002849444154789c6390ab3831208861d4e2518b472d1eb578d4e2518b472d1eb578d4e2518b878fc50097f520cca4ba9d3d0000000049454e44ae426082",
    "hex",
  ),
);
const copia = join(archivos, "copia.pdf");
writeFileSync(join(prueba, "dialogos.txt"), [join(archivos, "factura-luz.pdf"), copia, join(archivos, "recibo.heic"), join(archivos, "recibo.png")].join("\n") + "\n");
const adjuntos = join(prueba, "datos", "adjuntos");
const guardados = () => (existsSync(adjuntos) ? readdirSync(adjuntos) : []);

const w = new SesionWebDriver(puerto);
const { aviso, fila_que, captura, temas, rotas, elegir_texto } = ayudas_pantalla(w, { capturas, prefijo: "gastos", fila_de: fila_con });
/** The category of longest name chosen in the open expense dialog: it reads whole, as every field there. */
async function categoria_entera(tam) {
  const PROVEEDOR = "Compañía de Fuerza y Luz";
  await elegir_texto(`${DIALOGO}//select[@name='categoria']`, "Mantenimiento y reparaciones");
  await elegir_texto(`${DIALOGO}//select[@name='proveedor']`, PROVEEDOR);
  await w.asentada();
  const cortados = await w.ejecutar(CAMPOS_CORTADOS);
  comprobar(`a ${tam} los campos del gasto nuevo se leen enteros, el proveedor elegido también`, cortados.length === 0, cortados.join("; "));
  const ayuda = await w.ejecutar("return arguments[0].title;", { [ELEMENTO]: await w.uno(`${DIALOGO}//select[@name='proveedor']`) });
  comprobar(`a ${tam} el proveedor elegido dice su nombre entero bajo el puntero`, ayuda === PROVEEDOR, ayuda);
  await temas(`nuevo-gasto-proveedor${tam.startsWith("900") ? "-900" : ""}`);
  await elegir_texto(`${DIALOGO}//select[@name='proveedor']`, "Sin proveedor");
  await elegir_texto(`${DIALOGO}//select[@name='categoria']`, "Otros gastos");
}
const dialogos = () => w.todos(DIALOGO);
const cuantos_dialogos = (n) => hasta(`${n} diálogos abiertos`, async () => (await dialogos()).length === n);
// Clicked from the page: a notice may lie over a dialog's footer for a few seconds.
const pulsar = (id) => w.ejecutar("arguments[0].click();", { [ELEMENTO]: id });
const FECHA_MALA = "Revisá la fecha: tiene que ser un día del calendario entre 1900 y 2999.";
/** Sets a field's value as typing would (an input event) and gives the value it had. */
async function poner_valor(xpath, valor) {
  return w.ejecutar(
    "const e = arguments[0]; const antes = e.value; e.value = arguments[1]; e.dispatchEvent(new Event('input', { bubbles: true })); return antes;",
    { [ELEMENTO]: await w.uno(xpath) },
    valor,
  );
}
async function escribir(xpath, texto) {
  const id = await w.uno(xpath);
  await w.ejecutar("arguments[0].value = '';", { [ELEMENTO]: id });
  await w.escribir(id, texto);
}

try {
  await w.abrir(programa);
  await w.de_sesion("POST", "/window/rect", { width: 1240, height: 820 });
  bien("sesión de WebDriver sobre el programa");

  // An account to pay from.
  await pulsar(await w.uno(seccion("Bancos y movimientos"), 30000));
  await pulsar(await w.uno(pestana("Cuentas")));
  await pulsar(await w.uno(boton("Nueva cuenta")));
  await escribir(campo("Nombre"), "BCR colones");
  await pulsar(await w.uno(boton("Guardar", ARRIBA)));
  await aviso("Listo, quedó guardado.");
  await cuantos_dialogos(0);

  await pulsar(await w.uno(seccion("Gastos y pagos")));
  await w.uno("//h1[normalize-space()='Gastos y pagos']");
  await w.uno("//*[normalize-space()='Todavía no registraste gastos']");
  bien("sin gastos muestra su panel vacío");
  await temas("gastos-vacio");

  // A supplier with 30 days to pay.
  await pulsar(await w.uno(pestana("Proveedores")));
  await w.uno("//*[normalize-space()='Todavía no tenés proveedores']");
  await pulsar(await w.uno(boton("Nuevo proveedor")));
  await escribir(campo("Nombre"), "Compañía de Fuerza y Luz");
  await escribir(campo("Días para pagar"), "30");
  await pulsar(await w.uno(boton("Guardar", ARRIBA)));
  await aviso("Listo, quedó guardado.");
  await cuantos_dialogos(0);
  comprobar("el proveedor queda en la lista con sus días", ...(await fila_que("Compañía de Fuerza y Luz", /\| 30 \|/)));
  await temas("proveedores");

  // An unpaid expense: the supplier sets its due date; without a description the save says so.
  await pulsar(await w.uno(pestana("Gastos")));
  await pulsar(await w.uno(boton("Nuevo gasto")));
  await w.uno(campo("Descripción"));
  await pulsar(await w.uno(boton("Registrar gasto", ARRIBA)));
  await w.uno(`${ARRIBA}//*[@role='alert' and normalize-space()='Escribí en qué gastaste.']`);
  bien("sin descripción el gasto pide «Escribí en qué gastaste.»");
  await escribir(campo("Descripción"), "Luz del local");
  await escribir(campo("Monto"), "10.000,00");
  comprobar(
    "el impuesto se calcula al 13 %",
    (await w.ejecutar("return arguments[0].value;", { [ELEMENTO]: await w.uno(campo("Impuesto")) })) === "1\u00a0300,00",
  );
  await w.uno(`${ARRIBA}//strong[contains(normalize-space(),'11')]`);
  const total_visible = await w.ejecutar(
    "const t = arguments[0].getBoundingClientRect(); const m = arguments[0].closest('.modal').getBoundingClientRect();" +
      "return t.top >= m.top && t.bottom <= m.bottom && t.bottom <= innerHeight && t.right <= m.right;",
    { [ELEMENTO]: await w.uno(`${ARRIBA}//*[contains(@class,'modal-pie')]//strong`) },
  );
  comprobar("el total del gasto se ve entero al pie del diálogo a 1240×820", total_visible === true);
  await categoria_entera("1240×820");
  await temas("nuevo-gasto");
  // A cleared date is refused at its field and nothing is registered.
  const fecha_puesta = await poner_valor(campo("Fecha"), "");
  await pulsar(await w.uno(boton("Registrar gasto", ARRIBA)));
  await w.uno(`${etiqueta("Fecha", ARRIBA)}//*[@role='alert' and normalize-space()='${FECHA_MALA}']`);
  bien("sin fecha el gasto pide «" + FECHA_MALA + "» en su campo");
  await temas("nuevo-gasto-sin-fecha");
  await poner_valor(campo("Fecha"), fecha_puesta);
  await pulsar(await w.uno(campo("Ya lo pagué")));
  // The dialog loads its suppliers after it opens.
  const [proveedor] = await hasta("el proveedor en el diálogo", async () => {
    const valores = await w.ejecutar(
      "return Array.from(arguments[0].options).filter((o) => o.text === 'Compañía de Fuerza y Luz').map((o) => o.value);",
      { [ELEMENTO]: await w.uno(campo("Proveedor", "select")) },
    );
    return valores.length ? valores : null;
  });
  await w.elegir(await w.uno(campo("Proveedor", "select")), proveedor);
  const fecha = await w.ejecutar("return arguments[0].value;", { [ELEMENTO]: await w.uno(campo("Fecha")) });
  const vence = await w.ejecutar("return arguments[0].value;", { [ELEMENTO]: await w.uno(campo("Vence")) });
  const esperado = new Date(`${fecha}T12:00:00`);
  esperado.setDate(esperado.getDate() + 30);
  comprobar("el proveedor con 30 días pone el vencimiento", vence === esperado.toISOString().slice(0, 10), `${fecha} → ${vence}`);
  await pulsar(await w.uno(boton("Registrar gasto", ARRIBA)));
  await aviso("Listo: el gasto quedó registrado.");
  await cuantos_dialogos(0);
  comprobar(
    "el gasto queda pendiente en la lista",
    ...(await fila_que("Luz del local", /Compañía de Fuerza y Luz \| Luz del local \| Otros gastos \| .+ \| Pendiente \| ₡11\s?300,00/)),
  );
  await temas("gastos");

  // The attachment: chosen through the scripted dialog, stored as ciphertext, shown, copied, deleted.
  await pulsar(await w.uno(`${fila_con("Luz del local")}//button[@aria-label='Foto o PDF']`));
  await w.uno(`${ARRIBA}//*[normalize-space()='Sin adjuntos']`);
  await pulsar(await w.uno(boton("Adjuntar foto o PDF", ARRIBA)));
  await aviso("Listo: quedó adjunto.");
  await w.uno(`${ARRIBA}//li[contains(normalize-space(),'factura-luz.pdf') and contains(normalize-space(),'1 KB')]`);
  bien("el PDF queda listado con su tamaño");
  const [bin] = guardados();
  comprobar("se guardó un archivo .bin", guardados().length === 1 && /^[0-9a-f]{32}\.bin$/.test(bin ?? ""), guardados().join(","));
  const cifrado = readFileSync(join(adjuntos, bin));
  comprobar("el archivo guardado mide 28 bytes más que el PDF", cifrado.length === Buffer.byteLength(pdf) + 28);
  const legibles = spawnSync("strings", ["-n", "4", join(adjuntos, bin)], { encoding: "utf8" }).stdout;
  comprobar(
    "strings no encuentra nada del PDF en el archivo guardado",
    !/PDF|Factura|CNFL|4711|obj|stream/.test(legibles),
    legibles.slice(0, 200),
  );
  await temas("detalle");

  await pulsar(await w.uno(boton("Ver", ARRIBA)));
  await cuantos_dialogos(2);
  const marco = await w.uno(`${ARRIBA}//iframe[@title='factura-luz.pdf']`);
  const src = await w.ejecutar("return arguments[0].src;", { [ELEMENTO]: marco });
  comprobar("el PDF se muestra en un marco blob:", src.startsWith("blob:"), src);
  // The engine's viewer draws the PDF in a frame of its own origin, which the page cannot read: it has
  // drawn once the frame is there and the window's picture holds still.
  await hasta("el visor del PDF en su marco", () =>
    w.ejecutar("return !!arguments[0].contentDocument?.querySelector('iframe[src^=\"webkit-pdfjs-viewer:\"]');", { [ELEMENTO]: marco }),
  );
  await w.quieta();
  await temas("visor-pdf");
  await pulsar(await w.uno(`${ARRIBA}//button[@aria-label='Cerrar']`));
  await cuantos_dialogos(1);

  await pulsar(await w.uno(boton("Guardar una copia", ARRIBA)));
  await hasta("la copia se escribe", async () => existsSync(copia));
  comprobar("la copia guardada es el PDF tal cual", readFileSync(copia, "utf8") === pdf);

  await pulsar(await w.uno(boton("Eliminar", ARRIBA)));
  await aviso("Listo, se eliminó.");
  await w.uno(`${ARRIBA}//*[normalize-space()='Sin adjuntos']`);
  await hasta("el archivo se borra", async () => guardados().length === 0);
  bien("eliminar quita la fila y el archivo");

  // A HEIC photo, which the web view cannot draw, offers its copy instead.
  await pulsar(await w.uno(boton("Adjuntar foto o PDF", ARRIBA)));
  await aviso("Listo: quedó adjunto.");
  await pulsar(await w.uno(boton("Ver", ARRIBA)));
  await cuantos_dialogos(2);
  await w.uno(`${ARRIBA}//*[contains(normalize-space(),'Esta foto no se puede mostrar aquí')]`);
  comprobar("la foto HEIC no dibuja una imagen rota", (await w.todos(`${ARRIBA}//img`)).length === 0);
  await w.uno(boton("Guardar una copia", ARRIBA));
  await temas("visor-heic");
  await pulsar(await w.uno(`${ARRIBA}//button[@aria-label='Cerrar']`));
  await cuantos_dialogos(1);

  // A PNG photo is drawn as an image from its data address.
  await pulsar(await w.uno(boton("Adjuntar foto o PDF", ARRIBA)));
  const png = `${ARRIBA}//li[contains(normalize-space(),'recibo.png')]`;
  await w.uno(png);
  comprobar("los adjuntos se listan del más viejo al más nuevo", (await w.todos(`${png}/preceding-sibling::li[contains(normalize-space(),'recibo.heic')]`)).length === 1);
  await pulsar(await w.uno(`${png}//button[normalize-space()='Ver']`));
  await cuantos_dialogos(2);
  const imagen = await w.uno(`${ARRIBA}//img[@alt='recibo.png']`);
  await hasta("la imagen se dibuja", async () => (await w.ejecutar("return arguments[0].naturalWidth;", { [ELEMENTO]: imagen })) === 40);
  comprobar(
    "la foto PNG se dibuja desde su dirección data:",
    (await w.ejecutar("return arguments[0].getAttribute('src');", { [ELEMENTO]: imagen })).startsWith("data:image/png;base64,"),
  );
  await temas("visor-png");
  await pulsar(await w.uno(`${ARRIBA}//button[@aria-label='Cerrar']`));
  await cuantos_dialogos(1);
  await pulsar(await w.uno(boton("Cerrar", ARRIBA)));
  await cuantos_dialogos(0);
  await w.uno(`${fila_con("Luz del local")}//*[name()='svg']/*[name()='title' and .='Foto o PDF']`);
  bien("la lista marca el gasto con adjunto");

  // The payables, then the payment from the account.
  await pulsar(await w.uno(pestana("Cuentas por pagar")));
  comprobar("el gasto está en cuentas por pagar", ...(await fila_que("Compañía de Fuerza y Luz", /\| 0 \| ₡11\s?300,00$/)));
  await temas("por-pagar");
  await pulsar(await w.uno(pestana("Gastos")));
  await pulsar(await w.uno(`${fila_con("Luz del local")}//button[normalize-space()='Pagar']`));
  const registrar = await w.uno(boton("Registrar pago", ARRIBA));
  comprobar("sin referencia no se puede pagar", !(await w.habilitado(registrar)));
  await escribir(campo("Referencia del pago"), "TRF-100");
  await captura("pagar-claro");
  await pulsar(registrar);
  await aviso("Listo: el pago quedó registrado.");
  await cuantos_dialogos(0);
  comprobar("el gasto queda pagado", ...(await fila_que("Luz del local", /\| Pagado \|/)));
  await pulsar(await w.uno(pestana("Cuentas por pagar")));
  await w.uno("//*[normalize-space()='No tenés deudas pendientes']");
  bien("lo pagado sale de cuentas por pagar");
  await pulsar(await w.uno(pestana("Gastos")));
  await pulsar(await w.uno(`${fila_con("Luz del local")}//button[normalize-space()='Pagos hechos']`));
  await w.uno(`${ARRIBA}//td[normalize-space()='TRF-100']`);
  await temas("pagos-hechos");
  await pulsar(await w.uno(boton("Cerrar", ARRIBA)));
  await cuantos_dialogos(0);

  // A second expense, voided with a reason; too short a reason keeps the button off.
  await pulsar(await w.uno(boton("Nuevo gasto")));
  await escribir(campo("Descripción"), "Compra repetida");
  await escribir(campo("Monto"), "2500");
  await pulsar(await w.uno(campo("Ya lo pagué")));
  await pulsar(await w.uno(boton("Registrar gasto", ARRIBA)));
  await aviso("Listo: el gasto quedó registrado.");
  await cuantos_dialogos(0);
  await pulsar(await w.uno(`${fila_con("Compra repetida")}//button[@aria-label='Anular gasto']`));
  await w.uno(`${ARRIBA}//*[normalize-space()='El gasto queda anulado y sus libros se revierten. No se borra.']`);
  const confirmar = await w.uno(boton("Anular gasto", ARRIBA));
  await escribir(`${ARRIBA}//input`, "abcd");
  comprobar("un motivo de 4 letras no deja anular", !(await w.habilitado(confirmar)));
  await escribir(`${ARRIBA}//input`, "se cargó dos veces");
  await temas("anular");
  await pulsar(confirmar);
  await aviso("Listo: quedó anulado.");
  comprobar("el gasto anulado queda en la lista como anulado", ...(await fila_que("Compra repetida", /\| Anulado \|/)));

  // The smallest window.
  await w.de_sesion("POST", "/window/rect", { width: 900, height: 600 });
  await hasta("ventana chica", async () => (await w.ejecutar("return innerWidth;")) <= 900);
  for (const [tab, nombre] of [["Gastos", "gastos"], ["Proveedores", "proveedores"], ["Cuentas por pagar", "por-pagar"]]) {
    await pulsar(await w.uno(pestana(tab)));
    await w.uno(`${pestana(tab)}[@aria-selected='true']`);
    await w.uno("//tbody/tr | //*[contains(@class,'vacio')]");
    await w.asentada();
    const r = await rotas();
    comprobar(`a 900×600 los montos y fechas de ${tab} caben en una línea`, r.length === 0, JSON.stringify(r));
    await temas(`${nombre}-900`);
  }
  await pulsar(await w.uno(pestana("Gastos")));
  await pulsar(await w.uno(boton("Nuevo gasto")));
  await w.uno(campo("Descripción"));
  await categoria_entera("900×600");
  await temas("nuevo-gasto-900");
  await poner_valor(campo("Fecha"), "");
  await pulsar(await w.uno(boton("Registrar gasto", ARRIBA)));
  await w.uno(`${ARRIBA}//*[@role='alert' and normalize-space()='${FECHA_MALA}']`);
  await temas("nuevo-gasto-sin-fecha-900");
  await pulsar(await w.uno(boton("Cancelar", ARRIBA)));
  await pulsar(await w.uno(`${fila_con("Luz del local")}//button[@aria-label='Foto o PDF']`));
  await w.uno(`${ARRIBA}//li`);
  await temas("detalle-900");
  bien("capturas en " + capturas);
} catch (e) {
  await informar_fallo(w, mal, "recorrido por Gastos y pagos", e, join(capturas, "gastos-fallo.png"));
} finally {
  await w.cerrar();
}
process.exit(fallos() ? 1 : 0);
