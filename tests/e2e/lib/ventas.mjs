// Sales clicked through the real program: a customer (a blank name refused first), a product, an
// invoice with a discount and IVA made in the editor with its live totals, issued from the list, its
// entry found in the journal; a quote accepted and turned into an invoice draft; a credit note against
// the invoice issued. Screenshots of the editor and the lists at the default and the smallest window
// size, in the light and the dark theme.
//   node ventas.mjs PORT PROGRAM SCREENSHOT-FOLDER
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { join } from "node:path";

import { ELEMENTO, hasta, informe, SesionWebDriver } from "./cliente_webdriver.mjs";
import { CAMPOS_CORTADOS, disposicion } from "./disposicion.mjs";
import {
  ARRIBA,
  ayudas_pantalla,
  boton,
  campo,
  etiqueta,
  fila_con,
  informar_fallo,
  pestana,
  renglon_documento,
  seccion,
} from "./pantallas.mjs";

const [puerto, programa, capturas] = process.argv.slice(2);
const { bien, mal, comprobar, fallos } = informe();

const en_fila = (texto, control) => `${fila_con(texto)}//${control}`;
const renglon = (n, etiqueta, control) => renglon_documento(ARRIBA, n, etiqueta, control);
/** Long enough to be cut in a line that does not give the item or the description its room. */
const CATERING = "Servicio de catering (para eventos)";
const QUEQUE = "Queque de zanahoria entero, con glaseado de queso crema";

const w = new SesionWebDriver(puerto);

const texto_de = async (xpath) => (await w.texto(await w.uno(xpath))).replace(/\s+/g, " ").trim();

const { sin_dialogo, aviso, fila_que, captura, temas, rotas: rotas_de, pulsar_js, poner, elegir_texto } = ayudas_pantalla(w, {
  capturas,
  prefijo: "ventas",
  fila_de: fila_con,
});
/** Sets a field's value as typing would (an input event) and gives the value it had. */
async function fijar(xpath, valor) {
  return w.ejecutar(
    "const e = arguments[0]; const antes = e.value; e.value = arguments[1]; e.dispatchEvent(new Event('input', { bubbles: true })); return antes;",
    { [ELEMENTO]: await w.uno(xpath) },
    valor,
  );
}
/** Texts in amount cells and the editor's totals that wrap onto a second line. */
const rotas = () => rotas_de("td.num, .totales .monto");
const { sin_fallas } = disposicion(w, comprobar, capturas);

/** Every list of the sales screens, read at the window's current size: no table or page scrolls sideways,
 * no row action lacks its icon or its name. */
async function listas_sin_fallas(tam) {
  for (const [seccion_de, tab] of [
    ["Ventas y cobros", "Facturas"],
    ["Ventas y cobros", "Cotizaciones"],
    ["Ventas y cobros", "Cobros"],
    ["Ventas y cobros", "Notas de crédito"],
    ["Ventas y cobros", "Cuentas por cobrar"],
    ["Ventas y cobros", "Tasas de impuesto"],
    ["Clientes", null],
    ["Catálogo", null],
  ]) {
    await w.pulsar(await w.uno(seccion(seccion_de)));
    if (tab) await w.pulsar(await w.uno(pestana(tab)));
    await w.uno("//tbody/tr | //*[contains(@class,'vacio')]");
    await sin_fallas(`${tab ?? seccion_de} se lee sin desplazarse de lado a ${tam}`);
    if (tab === "Cuentas por cobrar" || tab === "Tasas de impuesto") await temas(`${tab === "Tasas de impuesto" ? "tasas" : "por-cobrar"}-${tam}`);
    if (!tab && tam === "900×600") await temas(`${seccion_de === "Clientes" ? "clientes" : "catalogo"}-900`);
  }
}

/** The editor's fields whose text is cut, once the page has settled. */
const campos_cortados = async () => {
  await w.asentada();
  return w.ejecutar(CAMPOS_CORTADOS);
};

async function abrir_editor_factura() {
  await w.pulsar(await w.uno(boton("Nueva factura")));
  await w.uno(`${ARRIBA}//h2[normalize-space()='Nueva factura']`);
}

try {
  await w.abrir(programa);
  await w.de_sesion("POST", "/window/rect", { width: 1240, height: 820 });
  bien("sesión de WebDriver sobre el programa");

  // A customer.
  await w.pulsar(await w.uno(seccion("Clientes"), 30000));
  await w.uno("//*[normalize-space()='Todavía no tenés clientes']");
  bien("sin clientes muestra su panel vacío");
  await w.pulsar(await w.uno(boton("Nuevo cliente")));
  await pulsar_js(boton("Guardar", ARRIBA));
  await w.uno(`${ARRIBA}//*[@role='alert' and normalize-space()='Escribí el nombre.']`);
  bien("un nombre en blanco muestra «Escribí el nombre.» y no guarda");
  await w.escribir(await w.uno(campo("Nombre")), "Ana Mora");
  await w.escribir(await w.uno(campo("Correo")), "ana@ejemplo.cr");
  await pulsar_js(boton("Guardar", ARRIBA));
  await aviso("Listo, quedó guardado.");
  await sin_dialogo();
  comprobar("el cliente queda en la lista sin saldo", ...(await fila_que("Ana Mora", /^Ana Mora \| ana@ejemplo\.cr \|  \| — \|/)));

  // A product.
  await w.pulsar(await w.uno(seccion("Catálogo")));
  await w.pulsar(await w.uno(boton("Nuevo producto o servicio")));
  await w.elegir(await w.uno(campo("Tipo", "select")), "producto");
  await w.escribir(await w.uno(campo("Nombre")), "Silla");
  await w.escribir(await w.uno(campo("Precio")), "-5");
  await pulsar_js(boton("Guardar", ARRIBA));
  await w.uno(`${ARRIBA}//*[@role='alert' and normalize-space()='Revisá el monto: tiene que ser un número mayor que cero.']`);
  bien("un precio negativo se rechaza en el diálogo");
  await poner(campo("Precio"), "100");
  await pulsar_js(boton("Guardar", ARRIBA));
  await sin_dialogo();
  comprobar("el producto queda en el catálogo", ...(await fila_que("Silla", /^Silla \| Producto \|  \| IVA general 13 % \| ₡100,00 \|/)));
  // A service of long name at the reduced rate, deactivated later on: its lines show both names whole.
  await w.pulsar(await w.uno(boton("Nuevo producto o servicio")));
  // The rate first: once the rates are offered the dialog has settled, and no key typed after is lost.
  await elegir_texto(campo("Impuesto", "select"), "IVA reducido 1 %");
  await w.escribir(await w.uno(campo("Nombre")), CATERING);
  await poner(campo("Precio"), "25000");
  await pulsar_js(boton("Guardar", ARRIBA));
  await sin_dialogo();
  comprobar("el servicio queda en el catálogo con su tasa", ...(await fila_que(CATERING, /\| Servicio \|.*\| IVA reducido 1 % \| ₡25.000,00 \|/)));
  await temas("catalogo");

  // An invoice made in the editor: the product, and a service line with a 20 % discount.
  await w.pulsar(await w.uno(seccion("Ventas y cobros")));
  await w.uno(`${pestana("Facturas")}[@aria-selected='true']`);
  await w.uno("//*[normalize-space()='Todavía no hiciste facturas']");
  bien("sin facturas muestra su panel vacío");
  await abrir_editor_factura();
  await pulsar_js(boton("Guardar borrador", ARRIBA));
  await w.uno(`${ARRIBA}//*[@role='alert' and normalize-space()='Elegí el cliente.']`);
  await w.uno(`${ARRIBA}//*[@role='alert' and contains(normalize-space(),'Cada renglón necesita una descripción')]`);
  bien("sin cliente ni renglones completos el editor dice qué falta y no guarda");
  await elegir_texto(campo("Cliente", "select"), "Ana Mora");
  await elegir_texto(renglon(1, "Producto", "select"), "Silla");
  comprobar(
    "elegir el producto trae su descripción y su precio",
    (await w.ejecutar("return arguments[0].value;", { [ELEMENTO]: await w.uno(renglon(1, "Descripción")) })) === "Silla" &&
      (await w.ejecutar("return arguments[0].value;", { [ELEMENTO]: await w.uno(renglon(1, "Precio")) })) === "100,00",
  );
  await w.pulsar(await w.uno(boton("Agregar renglón", ARRIBA)));
  await w.escribir(await w.uno(renglon(2, "Descripción")), "Armado");
  await w.escribir(await w.uno(renglon(2, "Precio")), "50");
  await poner(renglon(2, "Desc. %"), "20");
  const total = await texto_de(`${ARRIBA}//div[contains(@class,'total-grande')]`);
  comprobar("el total se calcula en vivo: ₡158,20", /^Total: ₡158,20$/.test(total), total);
  const subtotal = await texto_de(`${ARRIBA}//div[contains(concat(' ', @class, ' '), ' totales ')]/div[1]`);
  comprobar("el subtotal va después del descuento y muestra el descuento", /^Subtotal: ₡140,00 · Descuentos: ₡10,00$/.test(subtotal), subtotal);
  await temas("editor");
  // The due date follows the date while it is not typed; a cleared date is refused at its field.
  const hoy_editor = await fijar(campo("Fecha"), "2026-05-01");
  await hasta("el vencimiento sigue a la fecha", async () =>
    (await w.ejecutar("return arguments[0].value;", { [ELEMENTO]: await w.uno(campo("Vence")) })) === "2026-05-31");
  bien("el vencimiento sin escribir sigue a la fecha: 2026-05-01 más 30 días");
  await fijar(campo("Fecha"), "");
  await pulsar_js(boton("Guardar borrador", ARRIBA));
  await w.uno(`${etiqueta("Fecha", ARRIBA)}//*[@role='alert' and normalize-space()='Revisá la fecha: tiene que ser un día del calendario entre 1900 y 2999.']`);
  bien("sin fecha el editor lo dice en su campo y no guarda");
  await temas("editor-sin-fecha");
  await fijar(campo("Fecha"), hoy_editor);
  await pulsar_js(boton("Guardar borrador", ARRIBA));
  await aviso("Listo, quedó guardado.");
  await sin_dialogo();
  comprobar("el borrador queda en la lista sin número", ...(await fila_que("Ana Mora", /^Borrador \| Ana Mora \| Borrador \|.*₡158,20 \| ₡158,20 \|/)));

  // Issued from the list.
  await w.pulsar(await w.uno(en_fila("Ana Mora", "button[normalize-space()='Emitir']")));
  await aviso("Listo: quedó emitida con su número.");
  comprobar("la factura emitida tiene su número", ...(await fila_que("FAC-00001", /^FAC-00001 \| Ana Mora \| Enviada \|.*₡158,20 \| ₡158,20 \|/)));
  await temas("facturas");

  // Its entry in the journal: debits of 158.20 receivable plus 10.00 discounts.
  await w.pulsar(await w.uno(seccion("Contabilidad")));
  comprobar("el asiento de la factura está mayorizado con sus montos", ...(await fila_que("Factura a Ana Mora", /Factura a Ana Mora \| Facturas \| Mayorizado \| ₡168,20/)));
  await w.pulsar(await w.uno(seccion("Ventas y cobros")));

  // A quote accepted and turned into an invoice draft.
  await w.pulsar(await w.uno(pestana("Cotizaciones")));
  await w.pulsar(await w.uno(boton("Nueva cotización")));
  await elegir_texto(campo("Cliente", "select"), "Ana Mora");
  await w.escribir(await w.uno(renglon(1, "Descripción")), "Diseño del local");
  await w.escribir(await w.uno(renglon(1, "Precio")), "300");
  await pulsar_js(boton("Guardar borrador", ARRIBA));
  await sin_dialogo();
  comprobar("la cotización recibe su número al crearse", ...(await fila_que("COT-00001", /^COT-00001 \| Ana Mora \| Borrador \|/)));
  await w.pulsar(await w.uno(en_fila("COT-00001", "button[normalize-space()='Aceptar']")));
  await fila_que("COT-00001", /Aceptada/);
  await w.pulsar(await w.uno(en_fila("COT-00001", "button[normalize-space()='Convertir a factura']")));
  await aviso("Listo: se creó el borrador de la factura.");
  await w.uno(`${ARRIBA}//h2[normalize-space()='Editar factura']`);
  await hasta("el borrador trae el renglón de la cotización", async () =>
    (await w.ejecutar("return arguments[0].value;", { [ELEMENTO]: await w.uno(renglon(1, "Descripción")) })) === "Diseño del local",
  );
  bien("convertir abre el borrador de la factura con los renglones de la cotización");
  await pulsar_js(boton("Cancelar", ARRIBA));
  await sin_dialogo();
  comprobar("la cotización queda convertida", ...(await fila_que("COT-00001", /Convertida/)));

  // The service's rate deactivated: a line that chooses the service says its rate charges 0 %.
  await w.pulsar(await w.uno(pestana("Tasas de impuesto")));
  await pulsar_js(en_fila("IVA reducido 1 %", "button[normalize-space()='Desactivar']"));
  await fila_que("IVA reducido 1 %", /Inactivo/);
  await w.pulsar(await w.uno(pestana("Cotizaciones")));

  // A second quote stays a draft, with every action a draft offers; each line reads whole: the item, the
  // description, the price and the inactive rate's name.
  await w.pulsar(await w.uno(boton("Nueva cotización")));
  await elegir_texto(campo("Cliente", "select"), "Ana Mora");
  await w.escribir(await w.uno(renglon(1, "Descripción")), "Mantenimiento anual de la red del local");
  await w.escribir(await w.uno(renglon(1, "Precio")), "1000000.00");
  await pulsar_js(boton("Agregar renglón", ARRIBA));
  await elegir_texto(renglon(2, "Producto", "select"), CATERING);
  const inactiva = await w.ejecutar("return arguments[0].selectedOptions[0]?.text ?? '';", { [ELEMENTO]: await w.uno(renglon(2, "Impuesto", "select")) });
  comprobar("el renglón del servicio dice que su tasa desactivada cobra 0 %", inactiva === "IVA reducido 1 % (desactivado: 0 %)", inactiva);
  await pulsar_js(boton("Agregar renglón", ARRIBA));
  await w.escribir(await w.uno(renglon(3, "Descripción")), QUEQUE);
  await w.escribir(await w.uno(renglon(3, "Precio")), "12500");
  const cortados = await campos_cortados();
  comprobar("a 1240×820 el producto, la descripción, el precio y el impuesto de cada renglón se leen enteros", cortados.length === 0, cortados.join("; "));
  await sin_fallas("a 1240×820 el editor no se desplaza de lado");
  await temas("editor-cotizacion");
  await pulsar_js(boton("Guardar borrador", ARRIBA));
  await sin_dialogo();
  comprobar("la segunda cotización queda en borrador", ...(await fila_que("COT-00002", /^COT-00002 \| Ana Mora \| Borrador \|/)));
  await temas("cotizaciones");

  // A credit note against the invoice.
  await w.pulsar(await w.uno(pestana("Facturas")));
  await w.pulsar(await w.uno(en_fila("FAC-00001", "button[normalize-space()='Nota de crédito']")));
  await w.uno(`${ARRIBA}//h2[normalize-space()='Nueva nota de crédito']`);
  // The invoices to credit load after the editor opens; until then the choice shows its placeholder.
  let afectada = "";
  const con_factura = await hasta("la factura que rebaja", async () => {
    afectada = await w.ejecutar("return arguments[0].selectedOptions[0]?.text ?? '';", {
      [ELEMENTO]: await w.uno(campo("Factura que rebaja", "select")),
    });
    return afectada === "FAC-00001 · Ana Mora";
  }, 10000).catch(() => false);
  comprobar("la nota abre con la factura que rebaja", con_factura, afectada);
  // Beside the invoice chosen, what it can still be credited.
  let tope = "";
  const con_tope = await hasta("lo que queda por acreditar", async () =>
    /le queda por acreditar hasta ₡158,20, con IVA de hasta ₡18,20\./.test((tope = await texto_de(ARRIBA)))
  , 10000).catch(() => false);
  comprobar("la nota dice cuánto queda por acreditar de su factura", con_tope, tope.slice(0, 200));
  await temas("editor-nota");
  await w.escribir(await w.uno(renglon(1, "Descripción")), "Devolución de una silla");
  await w.escribir(await w.uno(renglon(1, "Precio")), "100");
  await w.escribir(await w.uno(campo("Motivo")), "Llegó dañada");
  await pulsar_js(boton("Guardar borrador", ARRIBA));
  await sin_dialogo();
  await w.pulsar(await w.uno(pestana("Notas de crédito")));
  await w.pulsar(await w.uno(en_fila("Ana Mora", "button[normalize-space()='Emitir']")));
  await aviso("Listo: quedó emitida con su número.");
  comprobar("la nota rebaja la factura y no deja saldo a favor", ...(await fila_que("NC-00001", /^NC-00001 \| Ana Mora \| Enviada \|.*₡113,00 \| ₡0,00 \|/)));
  await temas("notas");
  await w.pulsar(await w.uno(pestana("Facturas")));
  comprobar("la factura queda con el saldo rebajado", ...(await fila_que("FAC-00001", /Parcial \|.*₡158,20 \| ₡45,20 \|/)));

  // The converted draft issued and voided; the invoice a standing note names cannot be voided.
  await w.pulsar(await w.uno(en_fila("Borrador", "button[normalize-space()='Emitir']")));
  comprobar("el borrador convertido se emite como FAC-00002", ...(await fila_que("FAC-00002", /^FAC-00002 \| Ana Mora \| Enviada \|/)));
  await w.pulsar(await w.uno(en_fila("FAC-00002", "button[normalize-space()='Anular']")));
  await w.uno(`${ARRIBA}//h2[normalize-space()='Anular FAC-00002']`);
  await w.escribir(await w.uno(campo("Motivo")), "El cliente desistió");
  await pulsar_js(boton("Anular", ARRIBA));
  await aviso("Listo: quedó anulado.");
  comprobar("la factura anulada queda en la lista sin saldo", ...(await fila_que("FAC-00002", /Anulada \|.*₡339,00 \| — \|/)));
  await w.pulsar(await w.uno(en_fila("FAC-00001", "button[normalize-space()='Anular']")));
  await w.uno(`${ARRIBA}//*[contains(normalize-space(),'Esta factura tiene cobros.')]`);
  await w.escribir(await w.uno(campo("Motivo")), "Probar el rechazo");
  await pulsar_js(boton("Anular", ARRIBA));
  // Its credit applied is the note's, which stands: the note is voided first.
  await aviso("Esa factura tiene una nota de crédito vigente: anulá primero la nota de crédito.");
  comprobar("una factura que una nota vigente nombra no se anula", ...(await fila_que("FAC-00001", /Parcial \|.*₡45,20 \|/)));

  await w.pulsar(await w.uno(pestana("Tasas de impuesto")));
  comprobar("las tasas muestran la predeterminada", ...(await fila_que("IVA general 13 %", /Predeterminada \| 13 % \| Activo/)));
  await temas("tasas");
  await w.pulsar(await w.uno(seccion("Clientes")));
  comprobar("el cliente muestra lo que debe", ...(await fila_que("Ana Mora", /\| ₡45,20 \|/)));
  await temas("clientes");

  await listas_sin_fallas("1240×820");

  // A company with a long address: the printed invoice's dates keep their lines.
  await w.pulsar(await w.uno("//header//button[@aria-label='Ajustes']"));
  const dato = (etiqueta) => campo(etiqueta, "input", "");
  await poner(dato("Nombre o razón social"), "Taller de Muebles Mora y Asociados Sociedad Anónima");
  await poner(dato("Dirección"), "San Pedro de Montes de Oca, 200 metros al norte y 150 al este de la iglesia, edificio esquinero");
  await pulsar_js("//form[contains(@class,'formulario')]//button[normalize-space()='Guardar']");
  await aviso("Listo, quedó guardado.");
  await w.pulsar(await w.uno(seccion("Ventas y cobros")));
  await w.pulsar(await w.uno(pestana("Facturas")));
  async function documento_impreso(tam) {
    await w.pulsar(await w.uno(en_fila("FAC-00001", "button[@aria-label='Ver o imprimir']")));
    await w.uno(`${ARRIBA}//div[contains(@class,'documento-impreso')]//strong[normalize-space()='FAC-00001']`);
    const r = await rotas_de(".documento-impreso .sin-corte");
    comprobar(`a ${tam} las fechas del documento impreso no se parten`, r.length === 0, JSON.stringify(r));
    const columnas = await w.ejecutar(
      "const hoja = document.querySelector('.documento-impreso'); const filas = [...hoja.querySelectorAll('tbody tr')];" +
        "return [...hoja.querySelectorAll('thead th')].map((th, i) => " +
        "({ titulo: th.textContent.trim(), llena: filas.some((f) => (f.children[i]?.textContent ?? '').trim() !== '') }));",
    );
    comprobar(
      `a ${tam} el documento impreso no tiene columnas vacías y su último total dice qué suma`,
      columnas.every((c) => c.llena) && columnas.at(-1)?.titulo === "Total con impuesto",
      JSON.stringify(columnas),
    );
    await temas(`documento-${tam}`);
    await pulsar_js(boton("Cerrar", `${ARRIBA}//div[contains(@class,'modal-pie')]`));
    await sin_dialogo();
  }
  await documento_impreso("1240");

  // The smallest window: the lists and the editor, nothing cut, amounts on one line.
  await w.de_sesion("POST", "/window/rect", { width: 900, height: 600 });
  await hasta("ventana chica", async () => (await w.ejecutar("return innerWidth;")) <= 900);
  await listas_sin_fallas("900×600");
  await w.pulsar(await w.uno(seccion("Ventas y cobros")));
  await w.pulsar(await w.uno(pestana("Facturas")));
  await documento_impreso("900");
  await w.pulsar(await w.uno(seccion("Ventas y cobros")));
  for (const [tab, nombre] of [["Facturas", "facturas"], ["Cotizaciones", "cotizaciones"], ["Notas de crédito", "notas"]]) {
    await w.pulsar(await w.uno(pestana(tab)));
    await w.uno("//tbody/tr");
    const r = await rotas();
    comprobar(`a 900×600 los montos de ${tab} caben en una línea`, r.length === 0, JSON.stringify(r));
    await temas(`${nombre}-900`);
  }
  await w.pulsar(await w.uno(pestana("Facturas")));
  await abrir_editor_factura();
  await elegir_texto(campo("Cliente", "select"), "Ana Mora");
  await elegir_texto(renglon(1, "Producto", "select"), CATERING);
  await poner(renglon(1, "Precio"), "1000000.00");
  await pulsar_js(boton("Agregar renglón", ARRIBA));
  await w.escribir(await w.uno(renglon(2, "Descripción")), QUEQUE);
  await w.escribir(await w.uno(renglon(2, "Precio")), "12500");
  const r = await rotas();
  comprobar("a 900×600 los totales del editor caben en una línea", r.length === 0, JSON.stringify(r));
  const cortados_900 = await campos_cortados();
  comprobar("a 900×600 el producto, la descripción, el precio y el impuesto de cada renglón se leen enteros", cortados_900.length === 0, cortados_900.join("; "));
  await sin_fallas("a 900×600 el editor no se desplaza de lado");
  await temas("editor-900");
  await pulsar_js(boton("Cancelar", ARRIBA));

  // The only customer archived: the list shows its empty state and still offers the archived ones.
  await w.pulsar(await w.uno(seccion("Clientes")));
  await pulsar_js(en_fila("Ana Mora", "button[@aria-label='Eliminar']"));
  await w.uno(`${ARRIBA}//h2[normalize-space()='¿Eliminar este cliente?']`);
  bien("eliminar un cliente pide confirmación primero");
  await temas("clientes-eliminar-900");
  await pulsar_js(boton("Eliminar", ARRIBA));
  await w.uno("//div[contains(@class,'aviso') and contains(@class,'info') and normalize-space()='Ese cliente tiene documentos, así que quedó archivado en vez de borrarse.']");
  bien("archivar en vez de borrar se dice en el aviso neutro");
  await w.uno("//*[normalize-space()='Todos tus clientes están archivados']");
  const ver = campo("Ver archivados", "input", "");
  await w.uno(ver);
  bien("con todos los clientes archivados queda «Ver archivados»");
  await temas("clientes-archivados-900");
  await pulsar_js(ver);
  comprobar("los archivados se listan con «Restaurar»", ...(await fila_que("Ana Mora", /Ana Mora\s+Archivado \|.*Restaurar/)));
  await w.de_sesion("POST", "/window/rect", { width: 1240, height: 820 });
  await temas("clientes-archivados");

  // The invoice list in every other language at both sizes: its columns and row buttons stay within
  // the frame, whatever the length of the language's dates, states and names.
  await w.pulsar(await w.uno(seccion("Ventas y cobros")));
  await w.pulsar(await w.uno(pestana("Facturas")));
  await w.uno("//tbody/tr[contains(@class,'dato')]");
  for (const idioma of ["es-ES", "en", "it", "fr", "zh"]) {
    await w.elegir(await w.uno(`//select[option[@value='${idioma}']]`), idioma);
    await hasta(`la pantalla en ${idioma}`, async () => (await w.ejecutar("return document.documentElement.lang;")).startsWith(idioma));
    for (const [ancho, alto] of [[1240, 820], [900, 600]]) {
      await w.de_sesion("POST", "/window/rect", { width: ancho, height: alto });
      await hasta(`la ventana de ${ancho}`, async () => (await w.ejecutar("return innerWidth;")) <= ancho);
      await w.asentada();
      await w.uno("//tbody/tr[contains(@class,'dato')]");
      await sin_fallas(`en ${idioma} las facturas se leen sin desplazarse de lado a ${ancho}×${alto}`);
      if (idioma === "zh") await temas(`facturas-zh-${ancho}`);
    }
  }
  await w.elegir(await w.uno("//select[option[@value='es']]"), "es");
  await w.de_sesion("POST", "/window/rect", { width: 1240, height: 820 });
  bien("capturas en " + capturas);
} catch (e) {
  await informar_fallo(w, mal, "recorrido por Ventas", e, join(capturas, "ventas-fallo.png"));
} finally {
  await w.cerrar();
}
process.exit(fallos() ? 1 : 0);
