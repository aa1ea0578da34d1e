// A day in Contabilidad, clicked through the real program: an entry typed in the editor and posted; the
// editor worked with the keyboard over that list (the focus never leaves it, nothing behind it opens,
// and what was typed is thrown away only once the user says so, the question seen in both themes at
// 1240x820 and 900x600); an unbalanced draft refused at posting with the catalogue's text, the entry
// seen in the general ledger, then reversed, with both entries listed under their numbers.
//   node contabilidad.mjs PORT PROGRAM SCREENSHOT.png
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

import { hasta, informe, SesionWebDriver, TECLAS } from "./cliente_webdriver.mjs";
import { disposicion } from "./disposicion.mjs";
import { ARRIBA, ayudas_pantalla, boton, campo, DIALOGO, etiqueta, fila, informar_fallo, pestana, seccion } from "./pantallas.mjs";
import { escribir_asiento as escribir_en } from "./editor_asiento.mjs";

const [puerto, programa, captura] = process.argv.slice(2);
const { bien, mal, comprobar, fallos } = informe();
// The checks below read a row as its cells joined by " | ": "#", date, description, origin, state,
// amount, actions.

const w = new SesionWebDriver(puerto);
const escribir_asiento = (descripcion, renglones) => escribir_en(w, descripcion, renglones);

// A saved form closes its dialog; a list reloads after each action, so a row is read until it matches.
const { sin_dialogo, aviso, fila_que, temas, valor } = ayudas_pantalla(w, { capturas: dirname(captura), prefijo: "contabilidad" });
const pantalla = disposicion(w, comprobar, dirname(captura));
/** What has the focus: its name (its label's text for a labelled field) inside a dialog, else
 * "fuera: " and what it is. */
const foco = () =>
  w.ejecutar(
    "const a = document.activeElement; if (!a || !a.closest('[role=dialog]')) return 'fuera: ' + (a ? a.tagName.toLowerCase() + ' ' + a.textContent.trim().slice(0, 30) : 'nada');" +
      "return (a.getAttribute('aria-label') || a.labels?.[0]?.querySelector('.campo-etiqueta')?.textContent || a.textContent || '').trim();",
  );

try {
  await w.abrir(programa);
  bien("sesión de WebDriver sobre el programa");

  await w.pulsar(await w.uno(seccion("Contabilidad"), 30000));
  await w.uno("//h1[normalize-space()='Contabilidad']");
  bien("la sección Contabilidad se abre desde el menú");
  await w.uno("//*[normalize-space()='Todavía no hay asientos']");
  bien("sin asientos muestra su panel vacío");

  // An entry typed in the editor (amounts as a user types them) and posted.
  await w.pulsar(await w.uno(boton("Nuevo asiento")));
  await escribir_asiento("Compra de papelería", [
    ["cc-5.2.08", "1.234,50", ""],
    ["cc-1.1.01", "", "1234.50"],
  ]);
  const mayorizar = await w.uno(boton("Mayorizar", DIALOGO));
  comprobar("con las sumas iguales se puede mayorizar", await w.habilitado(mayorizar));
  await w.pulsar(mayorizar);
  await aviso("Listo, quedó guardado.");
  await sin_dialogo();
  comprobar(
    "el asiento queda mayorizado con el número 1",
    ...(await fila_que("Compra de papelería", /^1 \| .* \| Compra de papelería \| Asientos manuales \| Mayorizado \| ₡1\s?234,50 \| Revertir$/)),
  );

  // The keyboard in the editor open over that list, whose entry offers "Revertir": two Shift+Tabs
  // from "Fecha" and Enter stay in the dialog (Enter presses its "Cancelar"), and nothing behind it
  // opens; a round of Tab or Shift+Tab from anywhere never leaves it.
  await w.pulsar(await w.uno(boton("Nuevo asiento")));
  await hasta("las cuentas del editor", async () => (await w.todos(`${DIALOGO}//option[@value='cc-1.1.01']`)).length > 0);
  await hasta("el foco en la fecha", async () => (await foco()) === "Fecha");
  const pasos = [];
  for (let i = 0; i < 2; i++) {
    await w.teclear([TECLAS.tab], { mayus: true });
    pasos.push(await foco());
  }
  comprobar("dos Shift+Tab desde la fecha quedan en el diálogo", pasos.join(" > ") === "Cerrar > Cancelar", pasos.join(" > "));
  await w.teclear([TECLAS.enter]);
  await sin_dialogo();
  comprobar("Enter no abre nada detrás del diálogo", (await w.todos(DIALOGO)).length === 0 && (await foco()).startsWith("fuera: "), await foco());
  comprobar(
    "el asiento de detrás sigue como estaba",
    ...(await fila_que("Compra de papelería", /^1 \| .* \| Mayorizado \| ₡1\s?234,50 \| Revertir$/)),
  );
  await w.pulsar(await w.uno(boton("Nuevo asiento")));
  await hasta("el foco en la fecha", async () => (await foco()) === "Fecha");
  for (const mayus of [false, true]) {
    const vistos = [];
    for (let i = 0; i < 24; i++) {
      await w.teclear([TECLAS.tab], { mayus });
      vistos.push(await foco());
    }
    const fuera = vistos.filter((v) => v.startsWith("fuera: "));
    comprobar(`${mayus ? "Shift+Tab" : "Tab"} da vueltas dentro del diálogo`, fuera.length === 0 && vistos.includes("Fecha") && vistos.includes("Cancelar"), vistos.join(" > "));
  }

  // What was typed is not thrown away without asking: Escape and a press on the veil ask first.
  await w.escribir(await w.uno(campo("Descripción", "input", DIALOGO)), "Pago de alquiler");
  await w.teclear([TECLAS.escape]);
  const pregunta = `${DIALOGO}[.//h2[normalize-space()='¿Descartar lo que escribiste?']]`;
  await w.uno(pregunta);
  comprobar("Escape sobre lo escrito pregunta antes de descartar", (await foco()) === "Seguir editando", await foco());
  for (const [ancho, alto] of [[1240, 820], [900, 600]]) {
    await pantalla.tamano(ancho, alto);
    await temas(`descartar-${ancho}`);
  }
  await pantalla.tamano(1240, 820);
  await w.teclear([TECLAS.enter]);
  await hasta("la pregunta se cierra", async () => (await w.todos(pregunta)).length === 0);
  comprobar("seguir editando conserva lo escrito", (await valor(campo("Descripción", "input", DIALOGO))) === "Pago de alquiler");
  await w.de_sesion("POST", "/actions", {
    actions: [{ type: "pointer", id: "raton", actions: [{ type: "pointerMove", x: 4, y: 4, origin: "viewport" }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }] }],
  });
  await w.de_sesion("DELETE", "/actions");
  await w.uno(pregunta);
  bien("una pulsación en el velo sobre lo escrito pregunta antes de descartar");
  await w.pulsar(await w.uno(boton("Descartar", ARRIBA)));
  await sin_dialogo();
  comprobar("descartar cierra sin escribir nada", (await w.todos(fila("Pago de alquiler"))).length === 0);

  // An entry that does not balance cannot be posted from the editor, and a one-line draft is refused
  // by the database when it is posted from the list.
  await w.pulsar(await w.uno(boton("Nuevo asiento")));
  await escribir_asiento("Borrador descuadrado", [
    ["cc-5.2.08", "5", ""],
    ["cc-1.1.01", "", "4"],
  ]);
  await w.uno(`${DIALOGO}//*[normalize-space()='El debe y el haber tienen que ser iguales para mayorizar.']`);
  comprobar("con las sumas distintas no se puede mayorizar", !(await w.habilitado(await w.uno(boton("Mayorizar", DIALOGO)))));
  // Without its account the second row still counts in the sums but is not saved: a one-line draft.
  await w.elegir((await w.todos(`${DIALOGO}//select[@aria-label='Cuenta']`))[1], "");
  await w.pulsar(await w.uno(boton("Guardar borrador", DIALOGO)));
  await sin_dialogo();
  await w.pulsar(await w.uno(`${fila("Borrador descuadrado")}${boton("Mayorizar")}`));
  await aviso("El asiento no cuadra: el debe y el haber tienen que ser iguales.");
  comprobar(
    "el borrador de un renglón se rechaza con el texto del catálogo y sigue en borrador",
    ...(await fila_que("Borrador descuadrado", /^2 \| .* \| Borrador descuadrado \| Asientos manuales \| Borrador \| ₡5,00 \| Mayorizar\s?Eliminar$/)),
  );

  // The general ledger of the expense account shows the posted entry.
  await w.pulsar(await w.uno(pestana("Libro mayor")));
  await w.uno("//*[normalize-space()='Elegí una cuenta para ver sus movimientos.']");
  await w.elegir(await w.uno(`${etiqueta("Cuenta")}//select[option[@value='cc-5.2.08']]`), "cc-5.2.08");
  comprobar(
    "el libro mayor muestra el asiento con su saldo",
    ...(await fila_que("Compra de papelería", / \| 1 \| Compra de papelería \| ₡1\s?234,50 \|  \| ₡1\s?234,50$/)),
  );
  writeFileSync(join(dirname(captura), "contabilidad-mayor.png"), await w.captura());

  // The entry reversed, with a reason.
  await w.pulsar(await w.uno(pestana("Asientos")));
  await w.pulsar(await w.uno(`${fila("Compra de papelería")}${boton("Revertir")}`));
  const confirmar = await w.uno(boton("Revertir", DIALOGO));
  await w.escribir(await w.uno(`${DIALOGO}//input`), "ab");
  comprobar("un motivo de dos letras no alcanza", !(await w.habilitado(confirmar)));
  await w.escribir(await w.uno(`${DIALOGO}//input`), "c error de digitación");
  await w.pulsar(confirmar);
  await aviso("Listo, quedó guardado.");
  comprobar("el original queda revertido con su número", ...(await fila_que("Compra de papelería", /^1 \| .* \| Revertido \| ₡1\s?234,50 \| $/)));
  comprobar(
    "el espejo queda mayorizado con el número 3",
    ...(await fila_que("abc error de digitación", /^3 \| .* \| abc error de digitación \| Reversiones \| Mayorizado \| ₡1\s?234,50 \| $/)),
  );
  comprobar(
    "ni el revertido ni el espejo ofrecen revertir",
    (await w.todos(`${fila("Compra de papelería")}${boton("Revertir")} | ${fila("abc error de digitación")}${boton("Revertir")}`)).length === 0,
  );

  writeFileSync(captura, await w.captura());
  console.log(`# captura: ${captura}`);
} catch (e) {
  await informar_fallo(w, mal, "recorrido por Contabilidad", e, captura);
} finally {
  await w.cerrar();
}
process.exit(fallos() ? 1 : 0);
