// Conciliación clicked through the real program: an account opened, an expense recorded, an invoice
// issued, an expense left to pay, a statement uploaded through the scripted file dialog (the test
// folder's dialogos.txt), reviewed and stored, the same file caught as duplicates, a suggested match
// accepted, a line turned into the invoice's receipt, one into the expense's payment, one into a
// movement with a category, and one ignored. Then a bank's export (an account summary above a header of
// English phrases, in Windows-1252) imported with no column chosen by hand and one of its lines reconciled;
// a file whose review shows a row whose balance does not follow, rows of totals set apart and a repeat;
// then a credit card's export (one amount column per currency, charges positive, month-first dates) on
// a card account and a month-first file on the bank account, each read with no column chosen by hand
// and one line of each reconciled with a category the user chooses. Screenshots of the tab, the review
// and the open candidates at the default and the smallest window size, in the light and the dark theme.
//   node conciliacion.mjs PORT PROGRAM SCREENSHOT-FOLDER
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { appendFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { ELEMENTO, hasta, informe, SesionWebDriver } from "./cliente_webdriver.mjs";
import {
  ayudas_pantalla,
  boton,
  campo,
  DIALOGO,
  fila_con,
  informar_fallo,
  pestana,
  renglon_documento,
  seccion,
  sin_avisos,
} from "./pantallas.mjs";

const [puerto, programa, capturas] = process.argv.slice(2);
const carpeta_prueba = process.env.ARDEL_CUENZO_PRUEBA;
const { bien, mal, comprobar, fallos } = informe();

const LINEA = "//div[contains(concat(' ', @class, ' '), ' linea-extracto ')]";
const tarjeta = (texto) => `${LINEA}[ .//*[contains(normalize-space(),'${texto}')]]`;

const renglon = (n, etiqueta, control) => renglon_documento(DIALOGO, n, etiqueta, control);

const w = new SesionWebDriver(puerto);
const { sin_dialogo, aviso, fila_que, captura, temas, rotas, pulsar_js, elegir_texto } = ayudas_pantalla(w, {
  capturas,
  prefijo: "conciliacion",
  fila_de: fila_con,
});
/** Screenshots once the toasts of earlier actions have gone, so they hide nothing of the list. */
const temas_sin_avisos = async (nombre) => {
  await sin_avisos(w);
  await temas(nombre);
};
/** Screenshots in both themes of the dialog's body scrolled to its end (a change of theme moves the
 * scroll, so it is scrolled again before each). The theme button lies behind the dialog's veil, out of
 * reach as for a user: each theme is applied as the button applies it, and the page's own put back. */
const temas_abajo = async (nombre) => {
  const tema = () => w.ejecutar("return document.documentElement.getAttribute('data-theme');");
  const propio = await tema();
  for (const t of ["light", "dark"]) {
    await w.ejecutar("document.documentElement.setAttribute('data-theme', arguments[0]);", t);
    await w.ejecutar("const c = document.querySelector('[role=dialog] .modal-cuerpo'); c.scrollTop = c.scrollHeight;");
    await captura(`${nombre}-${t === "light" ? "claro" : "oscuro"}`);
  }
  await w.ejecutar("document.documentElement.setAttribute('data-theme', arguments[0]);", propio);
};
const cuantas_tarjetas = (n) => hasta(`${n} líneas`, async () => (await w.todos(LINEA)).length === n, 10000);

// Today's date, so the movement recorded with the dialog's default date lies within the window.
const hoy = new Date();
const fecha_hoy = `${String(hoy.getDate()).padStart(2, "0")}/${String(hoy.getMonth() + 1).padStart(2, "0")}/${hoy.getFullYear()}`;
const extracto = join(carpeta_prueba, "marzo.csv");
/** The cents of an amount as the lists show it ("₡5 650,00"). */
const centavos_de = (texto) => Number(texto.replace(/[^0-9]/g, ""));
/** Cents as the bank writes them: "1.039.150,00". */
const como_banco = (c) => `${Math.trunc(c / 100).toString().replace(/\B(?=(\d{3})+$)/g, ".")},${String(c % 100).padStart(2, "0")}`;
/** The statement, with the invoice's total as the credit of the customer's transfer and the expense's
 * total as the debit of its charge, each row's balance following from the one before. */
const escribir_extracto = (total_factura, total_gasto) => {
  const filas = [
    ["Pago de luz CNFL", -4_500_000],
    ["Comisión SINPE", -150_000],
    ["Transferencia recibida de un cliente con un nombre largo, S.A.", 10_000_000],
    ["SINPE ANA MORA", centavos_de(total_factura)],
    ["CARGO HOSTING NUBE", -centavos_de(total_gasto)],
  ];
  let saldo = 98_000_000;
  writeFileSync(
    extracto,
    [
      "Fecha;Descripción;Débito;Crédito;Saldo",
      ...filas.map(([descripcion, c]) => {
        saldo += c;
        return `${fecha_hoy};${descripcion};${c < 0 ? como_banco(-c) : ""};${c > 0 ? como_banco(c) : ""};${como_banco(saldo)}`;
      }),
      "31/02/2026;Fila rota;10,00;;0",
    ].join("\n") + "\n",
  );
};
/** A statement that shows what the review says of a file: a row whose balance does not follow from
 * the one before, rows of totals and balances set apart, and a coffee that appears twice. */
const revisada = join(carpeta_prueba, "comprobada.csv");
const escribir_revisada = () =>
  writeFileSync(
    revisada,
    [
      "Fecha;Descripción;Débito;Crédito;Saldo",
      "01/03/2026;SALDO ANTERIOR;;;500.000,00",
      "02/03/2026;Café La Esquina;2.500,00;;497.500,00",
      "02/03/2026;Café La Esquina;2.500,00;;495.000,00",
      "03/03/2026;Pago de agua AyA;12.000,00;;480.000,00",
      "04/03/2026;Depósito de un cliente con un nombre largo, S.A.;;50.000,00;530.000,00",
      "31/03/2026;TOTALES DEL PERIODO;17.000,00;50.000,00;530.000,00",
    ].join("\n") + "\n",
  );
/** The next answer of the scripted open dialog. */
const responder_dialogo = (ruta) => appendFileSync(join(carpeta_prueba, "dialogos.txt"), ruta + "\n");

/** Elements that stick out of the window on the right. */
const cortadas = () =>
  w.ejecutar(
    "return Array.from(document.querySelectorAll('.linea-extracto, .modal, .candidato, .filtros')).filter((e) => e.getBoundingClientRect().right > innerWidth + 1).map((e) => e.className);",
  );

/** A bank's export as it comes: two rows of account summary and a blank row above the header, column
 * names as phrases, separate debit and credit columns, quoted thousands, Windows-1252 and CRLF. */
const exportacion = join(carpeta_prueba, "exportacion.csv");
const escribir_exportacion = () =>
  writeFileSync(
    exportacion,
    Buffer.from(
      [
        "Customer number,Name,Product,Currency,Initial balance",
        '"0012345","ANA MORA SOLANO","Cuenta corriente","CRC","1,250,000.00"',
        "",
        "Transaction date,Transaction reference,Description of transactions,Transaction debit,Transaction credit,Balance",
        '05/03/2026,FT26064,Café Britt San José,"35,000.00",,"1,215,000.00"',
        '06/03/2026,FT26065,SINPE de un cliente,,"100,000.50","1,315,000.50"',
      ].join("\r\n") + "\r\n",
      "latin1",
    ),
  );
const COLUMNAS_REVISION = ["fecha", "descripcion", "monto", "debito", "credito", "referencia", "tipo"];
/** A credit card's export: dates month first, a column per currency, charges positive and the payment
 * and the refund negative, a dollar purchase with no amount in colones. */
const tarjeta_visa = join(carpeta_prueba, "tarjeta.csv");
const escribir_tarjeta = () =>
  writeFileSync(
    tarjeta_visa,
    [
      "Date,Description,Local,Dollars",
      '03/02/2026,Supermercado La Colonia,"12,500.00",',
      "03/05/2026,Tienda en línea,,25.00",
      '03/15/2026,"Pago recibido, gracias","-43,430.00",',
      '03/20/2026,Reembolso Farmacia,"-1,500.00",',
    ].join("\r\n") + "\r\n",
  );
/** A file whose dates come month first: 04/15 proves it. */
const mes_primero = join(carpeta_prueba, "abril.csv");
const escribir_mes_primero = () =>
  writeFileSync(
    mes_primero,
    ["Date,Description,Amount", '04/02/2026,Alquiler de bodega,"-150,000.00"', '04/15/2026,Intereses del mes,"1,250.50"', "05/03/2026,Cargo por servicio,-500.00"]
      .join("\n") + "\n",
  );
/** The text of the column chosen in each field's picker of the review. */
const columnas_elegidas = () =>
  w.ejecutar(
    "return arguments[0].map((c) => document.querySelector(`select[name=columna-${c}]`).selectedOptions[0].text);",
    COLUMNAS_REVISION,
  );

async function subir(ruta = extracto, nombre = "marzo.csv") {
  await hasta("el botón de subir", async () => w.habilitado(await w.uno(boton("Subir estado de cuenta"))));
  responder_dialogo(ruta);
  await w.pulsar(await w.uno(boton("Subir estado de cuenta")));
  await w.uno(`${DIALOGO}//h2[normalize-space()='Revisar ${nombre}']`);
}

try {
  await w.abrir(programa);
  await w.de_sesion("POST", "/window/rect", { width: 1240, height: 820 });
  bien("sesión de WebDriver sobre el programa");

  await w.pulsar(await w.uno(seccion("Bancos y movimientos"), 30000));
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

  // A customer and an issued invoice.
  await w.pulsar(await w.uno(seccion("Clientes")));
  await w.pulsar(await w.uno(boton("Nuevo cliente")));
  await w.escribir(await w.uno(campo("Nombre")), "Ana Mora");
  await pulsar_js(boton("Guardar", DIALOGO));
  await sin_dialogo();
  await w.pulsar(await w.uno(seccion("Ventas y cobros")));
  await w.pulsar(await w.uno(boton("Nueva factura")));
  await elegir_texto(campo("Cliente", "select", DIALOGO), "Ana Mora");
  await w.escribir(await w.uno(renglon(1, "Descripción")), "Diseño del sitio");
  await w.escribir(await w.uno(renglon(1, "Precio")), "5000");
  await pulsar_js(boton("Guardar borrador", DIALOGO));
  await sin_dialogo();
  await w.pulsar(await w.uno(fila_con("Ana Mora") + boton("Emitir")));
  await aviso("Listo: quedó emitida con su número.");
  const [emitida, fila_factura] = await fila_que("FAC-00001", /^FAC-00001 \| Ana Mora \|/);
  comprobar("la factura queda emitida", emitida, fila_factura);
  const total = fila_factura.split(" | ").find((c) => c.startsWith("₡")) ?? "";

  // An expense left to pay (the form starts as paid).
  await w.pulsar(await w.uno(seccion("Gastos y pagos")));
  await w.pulsar(await w.uno(boton("Nuevo gasto")));
  await w.escribir(await w.uno(campo("Descripción")), "Hosting del sitio");
  await w.escribir(await w.uno(campo("Monto")), "10.000,00");
  await pulsar_js(campo("Ya lo pagué", "input", DIALOGO));
  await pulsar_js(boton("Registrar gasto", DIALOGO));
  await sin_dialogo();
  const [pendiente, fila_gasto] = await fila_que("Hosting del sitio", /\| Pendiente \|/);
  comprobar("el gasto queda pendiente", pendiente, fila_gasto);
  const total_gasto = fila_gasto.split(" | ").find((c) => c.startsWith("₡")) ?? "";
  escribir_extracto(total, total_gasto);

  await w.pulsar(await w.uno(seccion("Bancos y movimientos")));
  await w.pulsar(await w.uno(pestana("Conciliación")));
  await w.uno("//*[normalize-space()='Nada por conciliar']");
  await temas("vacia");

  // Upload, review, store.
  await subir();
  const textos = await columnas_elegidas();
  comprobar(
    "la revisión reconoce Fecha, Descripción, Débito y Crédito",
    JSON.stringify(textos) ===
      JSON.stringify(["Fecha", "Descripción", "Omitir esta columna", "Débito", "Crédito", "Omitir esta columna", "Omitir esta columna"]),
    JSON.stringify(textos),
  );
  await w.uno(`${DIALOGO}//*[normalize-space()='1 fila no se pudo leer']`);
  await w.uno(`${DIALOGO}//*[normalize-space()='fila 7: fecha no válida']`);
  bien("la fila con fecha imposible se lista con su motivo");
  await temas("revision");
  await pulsar_js(boton("Guardar las líneas", DIALOGO));
  await aviso("Listo: se guardaron 5 líneas.");
  await sin_dialogo();
  await cuantas_tarjetas(5);
  bien("las cinco líneas quedan pendientes");

  // The same file again: every line is a possible duplicate and nothing is stored.
  await subir();
  comprobar("el segundo envío marca las cinco líneas como ya guardadas",
    (await w.todos(`${DIALOGO}//label[normalize-space()='Ya estaba: guardarla igual']`)).length === 5);
  await pulsar_js(boton("Guardar las líneas", DIALOGO));
  await aviso("Listo: se guardaron 0 líneas.");
  await sin_dialogo();
  await cuantas_tarjetas(5);

  // The suggested match.
  await pulsar_js(`${tarjeta("Pago de luz CNFL")}${boton("Buscar coincidencia")}`);
  await w.uno(`${tarjeta("Pago de luz CNFL")}//span[normalize-space()='Sugerida']`);
  await w.uno(`${tarjeta("Pago de luz CNFL")}//*[normalize-space()='0 días de diferencia']`);
  bien("el gasto de hoy se sugiere para la línea de la luz");
  await pulsar_js(`${tarjeta("Transferencia recibida")}${boton("Buscar coincidencia")}`);
  await w.uno(`${tarjeta("Transferencia recibida")}//*[normalize-space()='No encontramos un movimiento, factura o gasto con este monto exacto.']`);
  await pulsar_js(`${tarjeta("SINPE ANA MORA")}${boton("Buscar coincidencia")}`);
  await w.uno(`${tarjeta("SINPE ANA MORA")}//span[normalize-space()='Factura por cobrar']`);
  await w.uno(`${tarjeta("SINPE ANA MORA")}//*[normalize-space()='FAC-00001 · Ana Mora']`);
  bien("la transferencia de Ana Mora ofrece su factura");
  await temas_sin_avisos("candidatos");
  await w.ejecutar("arguments[0].scrollIntoView({ block: 'end' });", { [ELEMENTO]: await w.uno(tarjeta("SINPE ANA MORA")) });
  await temas("candidatos-factura");
  await pulsar_js(`${tarjeta("Pago de luz CNFL")}${boton("Es este")}`);
  await aviso("Listo: quedó conciliada.");
  await cuantas_tarjetas(4);

  // The invoice's receipt and the expense's payment from their lines.
  await pulsar_js(`${tarjeta("SINPE ANA MORA")}${boton("Registrar el cobro")}`);
  await hasta("la línea del cobro se va", async () => (await w.todos(tarjeta("SINPE ANA MORA"))).length === 0, 10000);
  bien("«Registrar el cobro» concilia la línea");
  await pulsar_js(`${tarjeta("CARGO HOSTING NUBE")}${boton("Buscar coincidencia")}`);
  await w.uno(`${tarjeta("CARGO HOSTING NUBE")}//span[normalize-space()='Gasto por pagar']`);
  await pulsar_js(`${tarjeta("CARGO HOSTING NUBE")}${boton("Registrar el pago")}`);
  await hasta("la línea del pago se va", async () => (await w.todos(tarjeta("CARGO HOSTING NUBE"))).length === 0, 10000);
  bien("«Registrar el pago» concilia la línea");

  // A line turned into a movement with a category, and one ignored.
  await pulsar_js(`${tarjeta("Comisión SINPE")}${boton("Buscar coincidencia")}`);
  await elegir_texto(`${tarjeta("Comisión SINPE")}//select`, "Comisiones bancarias");
  await pulsar_js(`${tarjeta("Comisión SINPE")}${boton("Crear y conciliar")}`);
  await cuantas_tarjetas(1);
  await pulsar_js(`${tarjeta("Transferencia recibida")}${boton("Ignorar")}`);
  await cuantas_tarjetas(0);
  await w.uno("//*[normalize-space()='Todo conciliado']");
  comprobar("con todas las líneas hechas la pestaña lo dice, no que falte empezar",
    (await w.todos("//*[normalize-space()='Nada por conciliar']")).length === 0);
  await temas_sin_avisos("todo-conciliado");
  await w.elegir(await w.uno("//select[@name='conciliacion-estado']"), "");
  await cuantas_tarjetas(5);
  comprobar("«Todas» muestra cuatro conciliadas y una ignorada",
    (await w.todos(`${LINEA}//span[normalize-space()='Conciliada']`)).length === 4 &&
      (await w.todos(`${LINEA}//span[normalize-space()='Ignorada']`)).length === 1);
  await temas_sin_avisos("todas");

  await w.pulsar(await w.uno(pestana("Movimientos")));
  await hasta("cuatro movimientos conciliados", async () =>
    (await w.todos("//tbody/tr//span[contains(@class,'etiqueta') and normalize-space()='Sí']")).length === 4, 10000);
  bien("los cuatro movimientos se ven «Conciliado: Sí»");
  comprobar("el cobro está entre los movimientos", ...(await fila_que("Cobro FAC-00001", /Cobro FAC-00001 · Ana Mora/)));

  // The receipt in its list and in the ledger.
  await w.pulsar(await w.uno(seccion("Ventas y cobros")));
  await w.pulsar(await w.uno(pestana("Cobros")));
  comprobar("el cobro aparece en la lista de cobros, por transferencia", ...(await fila_que("Ana Mora", /Transferencia/)));
  await w.pulsar(await w.uno(pestana("Facturas")));
  comprobar("la factura queda pagada", ...(await fila_que("FAC-00001", /Pagada/)));
  await w.pulsar(await w.uno(seccion("Contabilidad")));
  comprobar("el cobro tiene su asiento en los libros", ...(await fila_que("Cobro de FAC-00001", /Cobro de FAC-00001 · Ana Mora/)));
  comprobar("el pago tiene su asiento en los libros", ...(await fila_que("Pago: Hosting del sitio", /Pago: Hosting del sitio/)));
  await w.pulsar(await w.uno(seccion("Gastos y pagos")));
  comprobar("el gasto queda pagado", ...(await fila_que("Hosting del sitio", /\| Pagado \|/)));

  // The smallest window.
  await w.pulsar(await w.uno(seccion("Bancos y movimientos")));
  await w.pulsar(await w.uno(pestana("Conciliación")));
  await w.de_sesion("POST", "/window/rect", { width: 900, height: 600 });
  await hasta("ventana chica", async () => (await w.ejecutar("return innerWidth;")) <= 900);
  await w.elegir(await w.uno("//select[@name='conciliacion-estado']"), "");
  await cuantas_tarjetas(5);
  comprobar("a 900×600 montos y fechas caben en una línea", (await rotas()).length === 0, JSON.stringify(await rotas()));
  comprobar("a 900×600 nada se sale de la ventana", (await cortadas()).length === 0, JSON.stringify(await cortadas()));
  await temas_sin_avisos("todas-900");
  await subir();
  comprobar("a 900×600 la revisión no se corta", (await cortadas()).length === 0, JSON.stringify(await cortadas()));
  await temas("revision-900");
  await pulsar_js(boton("Cancelar", DIALOGO));
  await sin_dialogo();
  await w.elegir(await w.uno("//select[@name='conciliacion-estado']"), "pendiente");
  await cuantas_tarjetas(0);

  // The bank's export: every field recognised below the summary, without choosing a column.
  escribir_exportacion();
  await subir(exportacion, "exportacion.csv");
  const reconocidas = await columnas_elegidas();
  comprobar(
    "la exportación del banco se reconoce sola, bajo el resumen de la cuenta",
    JSON.stringify(reconocidas) === JSON.stringify(["Transaction date", "Description of transactions", "Omitir esta columna",
      "Transaction debit", "Transaction credit", "Transaction reference", "Omitir esta columna"]),
    JSON.stringify(reconocidas),
  );
  await w.uno(`${DIALOGO}//p[normalize-space()='Los títulos de las columnas están en la fila 4. Líneas de arriba pasadas por alto: 2.']`);
  comprobar("el resumen de la cuenta no da filas con error",
    (await w.todos(`${DIALOGO}//*[contains(normalize-space(),'no se pudieron leer')]`)).length === 0);
  await fila_que("Café Britt San José", /-35000\.00/).then(([si, fila]) => comprobar("el cargo se lee como salida", si, fila));
  await fila_que("SINPE de un cliente", /100000\.50/).then(([si, fila]) => comprobar("el abono se lee como entrada, con sus céntimos", si, fila));
  comprobar("a 900×600 la revisión de la exportación no se corta", (await cortadas()).length === 0, JSON.stringify(await cortadas()));
  comprobar("a 900×600 montos y fechas de la revisión caben en una línea", (await rotas()).length === 0, JSON.stringify(await rotas()));
  await temas("revision-exportacion-900");
  await w.de_sesion("POST", "/window/rect", { width: 1240, height: 820 });
  await hasta("ventana grande", async () => (await w.ejecutar("return innerWidth;")) > 1000);
  await temas("revision-exportacion");
  await pulsar_js(boton("Guardar las líneas", DIALOGO));
  await aviso("Listo: se guardaron 2 líneas.");
  await sin_dialogo();
  await cuantas_tarjetas(2);
  const cargo = await w.ejecutar("return arguments[0].innerText;", { [ELEMENTO]: await w.uno(tarjeta("Café Britt San José")) });
  comprobar("el cargo queda guardado con el signo menos de todo monto", cargo.startsWith("-₡"), cargo);

  // One of its lines reconciled: the charge, with an expense category.
  await pulsar_js(`${tarjeta("Café Britt San José")}${boton("Buscar coincidencia")}`);
  await elegir_texto(`${tarjeta("Café Britt San José")}//select`, "Comisiones bancarias");
  await pulsar_js(`${tarjeta("Café Britt San José")}${boton("Crear y conciliar")}`);
  await aviso("Listo: quedó conciliada.");
  await cuantas_tarjetas(1);
  bien("una línea de la exportación queda conciliada con un gasto");

  // A file the review checks: a balance that does not follow, rows of totals set apart, a repeat.
  escribir_revisada();
  await subir(revisada, "comprobada.csv");
  await w.uno(`${DIALOGO}//*[normalize-space()='1 fila no se pudo leer']`);
  await w.uno(`${DIALOGO}//*[normalize-space()='fila 5: el saldo de esta fila no cuadra con el de la anterior']`);
  bien("la fila cuyo saldo no sigue del anterior se lista con su motivo");
  await w.uno(`${DIALOGO}//*[normalize-space()='Cada fila se comprobó con la columna de saldo «Saldo»: cuadran 2 de 3.']`);
  await w.uno(`${DIALOGO}//*[normalize-space()='2 filas de totales o saldos, apartadas']`);
  await w.uno(`${DIALOGO}//*[normalize-space()='No son movimientos y no se guardan: fila 2 (SALDO ANTERIOR) · fila 7 (TOTALES DEL PERIODO).']`);
  bien("el saldo anterior y los totales se apartan, sin volverse líneas");
  comprobar("el segundo café se dice repetido en el archivo, no ya guardado",
    (await w.todos(`${DIALOGO}//label[normalize-space()='Aparece dos veces en este archivo: guardarla igual']`)).length === 1 &&
      (await w.todos(`${DIALOGO}//label[normalize-space()='Ya estaba: guardarla igual']`)).length === 0);
  comprobar("la revisión comprobada lista tres líneas", (await w.todos(`${DIALOGO}//tbody/tr`)).length === 3);
  await temas("revision-comprobada");
  await temas_abajo("revision-comprobada-abajo");
  await w.de_sesion("POST", "/window/rect", { width: 900, height: 600 });
  await hasta("ventana chica", async () => (await w.ejecutar("return innerWidth;")) <= 900);
  comprobar("a 900×600 la revisión comprobada no se corta", (await cortadas()).length === 0, JSON.stringify(await cortadas()));
  comprobar("a 900×600 montos y fechas de la revisión comprobada caben en una línea", (await rotas()).length === 0, JSON.stringify(await rotas()));
  await temas("revision-comprobada-900");
  await temas_abajo("revision-comprobada-900-abajo");
  await w.de_sesion("POST", "/window/rect", { width: 1240, height: 820 });
  await hasta("ventana grande", async () => (await w.ejecutar("return innerWidth;")) > 1000);
  await pulsar_js(boton("Cancelar", DIALOGO));
  await sin_dialogo();

  // A month-first file on the bank account, read with no column chosen by hand.
  escribir_mes_primero();
  await subir(mes_primero, "abril.csv");
  comprobar("el archivo de fechas mes/día se lee así solo",
    (await w.ejecutar("return document.querySelector('select[name=orden-fechas]').value;")) === "mes");
  await w.uno(`${DIALOGO}//*[contains(normalize-space(),'traen el mes antes del día')]`);
  await fila_que("Intereses del mes", /2026-04-15/).then(([si, fila]) => comprobar("el 15 de abril se lee como tal", si, fila));
  await fila_que("Alquiler de bodega", /2026-04-02 .*-150000\.00/).then(([si, fila]) => comprobar("el 2 de abril también", si, fila));
  comprobar("ninguna fila del archivo mes/día da error",
    (await w.todos(`${DIALOGO}//*[contains(normalize-space(),'no se pud')]`)).length === 0);
  await temas("revision-mes-primero");
  await w.de_sesion("POST", "/window/rect", { width: 900, height: 600 });
  await hasta("ventana chica", async () => (await w.ejecutar("return innerWidth;")) <= 900);
  comprobar("a 900×600 la revisión mes/día no se corta", (await cortadas()).length === 0, JSON.stringify(await cortadas()));
  comprobar("a 900×600 montos y fechas de la revisión mes/día caben en una línea", (await rotas()).length === 0, JSON.stringify(await rotas()));
  await temas("revision-mes-primero-900");
  await w.de_sesion("POST", "/window/rect", { width: 1240, height: 820 });
  await hasta("ventana grande", async () => (await w.ejecutar("return innerWidth;")) > 1000);
  await pulsar_js(boton("Guardar las líneas", DIALOGO));
  await aviso("Listo: se guardaron 3 líneas.");
  await sin_dialogo();
  await cuantas_tarjetas(4);

  // No category is offered for the user: "Crear y conciliar" waits for one.
  await pulsar_js(`${tarjeta("Intereses del mes")}${boton("Buscar coincidencia")}`);
  const categoria_intereses = `${tarjeta("Intereses del mes")}//select`;
  await w.uno(`${categoria_intereses}/option[normalize-space()='Intereses ganados']`);
  comprobar("la categoría empieza sin elegir",
    (await w.ejecutar("return arguments[0].selectedOptions[0].text;", { [ELEMENTO]: await w.uno(categoria_intereses) })) === "Elegí una categoría");
  comprobar("«Crear y conciliar» espera la categoría",
    !(await w.habilitado(await w.uno(`${tarjeta("Intereses del mes")}${boton("Crear y conciliar")}`))));
  await temas_sin_avisos("crear-sin-categoria");
  await elegir_texto(categoria_intereses, "Intereses ganados");
  await pulsar_js(`${tarjeta("Intereses del mes")}${boton("Crear y conciliar")}`);
  await aviso("Listo: quedó conciliada.");
  await cuantas_tarjetas(3);
  bien("una línea del archivo mes/día queda conciliada con la categoría elegida");

  // A card account and its issuer's export.
  await w.pulsar(await w.uno(pestana("Cuentas")));
  await w.pulsar(await w.uno(boton("Nueva cuenta")));
  await w.escribir(await w.uno(campo("Nombre")), "Visa colones");
  await w.elegir(await w.uno(`${DIALOGO}//select[@name='tipo']`), "tarjeta");
  await pulsar_js(boton("Guardar", DIALOGO));
  await sin_dialogo();
  await w.pulsar(await w.uno(pestana("Conciliación")));
  await elegir_texto("//select[@name='conciliacion-cuenta']", "Visa colones");
  await w.uno("//*[normalize-space()='Nada por conciliar']");
  escribir_tarjeta();
  await subir(tarjeta_visa, "tarjeta.csv");
  const de_tarjeta = await columnas_elegidas();
  comprobar(
    "la exportación de la tarjeta se reconoce sola: la columna de colones es el monto",
    JSON.stringify(de_tarjeta) === JSON.stringify(["Date", "Description", "Local", "Omitir esta columna", "Omitir esta columna",
      "Omitir esta columna", "Omitir esta columna"]),
    JSON.stringify(de_tarjeta),
  );
  comprobar("«Los cargos vienen en positivo» viene marcado en una tarjeta",
    await w.ejecutar("return document.querySelector('input[name=cargos-positivos]').checked;"));
  await w.uno(`${DIALOGO}//*[normalize-space()='1 fila no se pudo leer']`);
  await w.uno(`${DIALOGO}//*[normalize-space()='fila 3: esta fila está en USD y la cuenta en CRC']`);
  await w.uno(`${DIALOGO}//*[starts-with(normalize-space(),'Leímos los montos positivos como cargos (salidas)') and contains(normalize-space(),'porque los pagos del archivo traen el signo contrario')]`);
  bien("la compra en dólares de la tarjeta en colones se dice en dólares, y el aviso dice cómo se leyeron los signos");
  await fila_que("Supermercado La Colonia", /2026-03-02 .*-12500\.00/).then(([si, fila]) => comprobar("la compra sale de la tarjeta", si, fila));
  await fila_que("Pago recibido, gracias", /2026-03-15 .*43430\.00/).then(([si, fila]) =>
    comprobar("el pago entra a la tarjeta", si && !fila.includes("-43430"), fila));
  await fila_que("Reembolso Farmacia", /1500\.00/).then(([si, fila]) => comprobar("el reembolso entra", si && !fila.includes("-1500"), fila));
  await temas("revision-tarjeta");
  await w.de_sesion("POST", "/window/rect", { width: 900, height: 600 });
  await hasta("ventana chica", async () => (await w.ejecutar("return innerWidth;")) <= 900);
  comprobar("a 900×600 la revisión de la tarjeta no se corta", (await cortadas()).length === 0, JSON.stringify(await cortadas()));
  comprobar("a 900×600 montos y fechas de la revisión de la tarjeta caben en una línea", (await rotas()).length === 0, JSON.stringify(await rotas()));
  await temas("revision-tarjeta-900");
  await w.de_sesion("POST", "/window/rect", { width: 1240, height: 820 });
  await hasta("ventana grande", async () => (await w.ejecutar("return innerWidth;")) > 1000);
  await pulsar_js(boton("Guardar las líneas", DIALOGO));
  await aviso("Listo: se guardaron 3 líneas.");
  await sin_dialogo();
  await cuantas_tarjetas(3);
  await pulsar_js(`${tarjeta("Supermercado La Colonia")}${boton("Buscar coincidencia")}`);
  await elegir_texto(`${tarjeta("Supermercado La Colonia")}//select`, "Comisiones bancarias");
  await pulsar_js(`${tarjeta("Supermercado La Colonia")}${boton("Crear y conciliar")}`);
  await aviso("Listo: quedó conciliada.");
  await cuantas_tarjetas(2);
  bien("una línea de la tarjeta queda conciliada");
  bien("capturas en " + capturas);
} catch (e) {
  await informar_fallo(w, mal, "recorrido por Conciliación", e, join(capturas, "conciliacion-fallo.png"));
} finally {
  await w.cerrar();
}
process.exit(fallos() ? 1 : 0);
