// Backups, restore and delete-all clicked through the real program's settings screens, with the file
// dialogs answered by the test folder's dialogos.txt (cancel, then the backup's path for the save, the
// failed restore and the restore).
//   node ajustes.mjs PORT PROGRAM TESTFOLDER BACKUP SCREENSHOT.png
// Prints one "ok - ..." or "FALLO - ..." line per check; exits 1 when any failed.
import { existsSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";

import { ELEMENTO, hasta, informe, SesionWebDriver } from "./cliente_webdriver.mjs";
import { ayudas_pantalla, boton, campo, DIALOGO } from "./pantallas.mjs";

const [puerto, programa, carpeta, copia, captura] = process.argv.slice(2);
const { bien, mal, comprobar, fallos } = informe();

const tarjeta = (titulo) => `//section[h2[normalize-space()='${titulo}']]`;
const CLAVE = "clave de prueba 1";

const w = new SesionWebDriver(puerto);
const { temas } = ayudas_pantalla(w, { capturas: dirname(captura), prefijo: "ajustes" });

const aviso = (texto, ms = 15000) =>
  hasta(
    `el aviso «${texto}»`,
    async () => (await w.todos(`//div[contains(@class,'aviso') and contains(normalize-space(), '${texto}')]`)).length > 0,
    ms,
  );
const valor = async (xpath) => w.ejecutar("return arguments[0].value;", { [ELEMENTO]: await w.uno(xpath) });
async function poner(xpath, texto) {
  const id = await w.uno(xpath);
  await w.de_sesion("POST", `/element/${id}/clear`, {});
  if (texto) await w.escribir(id, texto);
  await hasta(`«${texto}» escrito`, async () => (await valor(xpath)) === texto, 5000);
}
const pulsar = (xpath) => w.pulsar_donde(xpath);

/** Opens a settings tab from the menu. */
async function ir_a(pestana) {
  await pulsar("//nav[contains(@class,'menu')]" + boton("Ajustes"));
  await pulsar("//nav[contains(@class,'ajustes-menu')]" + boton(pestana));
  await w.uno(`//nav[contains(@class,'ajustes-menu')]//button[contains(@class,'activa') and normalize-space()='${pestana}']`);
}

async function nombre_empresa() {
  await ir_a("Empresa y facturación");
  return valor(campo("Nombre o razón social", "input", tarjeta("Empresa y facturación")));
}

async function guardar_empresa(nombre) {
  await ir_a("Empresa y facturación");
  await poner(campo("Nombre o razón social", "input", tarjeta("Empresa y facturación")), nombre);
  await pulsar(boton("Guardar", tarjeta("Empresa y facturación")));
  await aviso("Listo, quedó guardado.");
}

/** Marks the page, runs the action and waits until the page has been loaded again and shows the shell. */
async function con_recarga(descripcion, accion) {
  await w.ejecutar("window.__antes_de_recargar = true; return true;");
  const inicio = Date.now();
  await accion();
  await hasta(descripcion, async () => (await w.ejecutar("return window.__antes_de_recargar === undefined;")) === true);
  await w.uno("//nav[contains(@class,'menu')]" + boton("Ajustes"), 30000);
  return Date.now() - inicio;
}

try {
  await w.abrir(programa);
  await w.uno("//nav[contains(@class,'menu')]" + boton("Ajustes"), 30000);

  await guardar_empresa("Antes de la copia");
  bien("el nombre de la empresa se guarda desde Ajustes");
  writeFileSync(captura.replace(/\.png$/, "-empresa.png"), await w.captura());

  // A next number past what the counter can take: refused at its field, in both sizes and themes.
  const siguiente = "//input[@aria-label='Facturas · Próximo número']";
  await poner(siguiente, "99999999999999999999");
  await pulsar(`//div[contains(@class,'numeracion-fila')][.${siguiente}]` + boton("Guardar"));
  const fila_facturas = `//div[contains(@class,'numeracion-fila')][.${siguiente}]`;
  const alerta = `${fila_facturas}//small[@role='alert']`;
  await w.uno(alerta, 15000);
  comprobar("un próximo número fuera de rango se rechaza en su campo",
    (await w.texto(await w.uno(alerta))) === "Revisá el próximo número: tiene que ser un número entero del 1 al 9007199254740992." &&
      (await w.ejecutar("return arguments[0].getAttribute('aria-invalid');", { [ELEMENTO]: await w.uno(siguiente) })) === "true");
  for (const [ancho, alto] of [[1240, 820], [900, 600]]) {
    await w.de_sesion("POST", "/window/rect", { width: ancho, height: alto });
    await w.ejecutar("arguments[0].scrollIntoView({ block: 'center' }); return true;", { [ELEMENTO]: await w.uno(alerta) });
    await temas(`numeracion-${ancho}`);
  }
  await w.de_sesion("POST", "/window/rect", { width: 1240, height: 820 });
  await poner(siguiente, "1");

  // A cancelled save dialog: the fields are emptied, no notice, no file.
  await ir_a("Copia de mis datos");
  writeFileSync(captura.replace(/\.png$/, "-copia.png"), await w.captura());
  const guardar = tarjeta("Guardar una copia de mis datos");
  await poner(campo("Contraseña de la copia", "input", guardar), "corta");
  await poner(campo("Repetila", "input", guardar), "corta");
  comprobar("con menos de 8 caracteres no se puede guardar", (await w.habilitado(await w.uno(boton("Guardar copia", guardar)))) === false);
  await poner(campo("Contraseña de la copia", "input", guardar), CLAVE);
  await poner(campo("Repetila", "input", guardar), CLAVE);
  await pulsar(boton("Guardar copia", guardar));
  await hasta("los campos vacíos", async () => (await valor(campo("Contraseña de la copia", "input", guardar))) === "", 15000);
  await w.asentada();
  comprobar(
    "un diálogo cancelado vacía las contraseñas sin aviso ni archivo",
    (await w.todos("//div[contains(@class,'aviso') and contains(normalize-space(),'la copia quedó guardada')]")).length === 0 &&
      !readdirSync(dirname(copia)).length,
  );

  await poner(campo("Contraseña de la copia", "input", guardar), CLAVE);
  await poner(campo("Repetila", "input", guardar), CLAVE);
  await pulsar(boton("Guardar copia", guardar));
  await aviso("Listo: la copia quedó guardada.");
  const archivos = readdirSync(dirname(copia));
  comprobar("la copia queda en el archivo elegido", archivos.length === 1 && statSync(dirname(copia) + "/" + archivos[0]).size > 0, JSON.stringify(archivos));

  await guardar_empresa("Después de la copia");

  // A wrong password: the error of the catalogue, nothing reloads, nothing changes.
  await ir_a("Copia de mis datos");
  const restaurar = tarjeta("Restaurar una copia");
  await poner(campo("Contraseña de la copia", "input", restaurar), "otra clave 2");
  await pulsar(boton("Restaurar copia", restaurar));
  await pulsar(boton("Restaurar copia", DIALOGO));
  await aviso("La contraseña no es la de esa copia");
  comprobar("una contraseña equivocada no cambia los datos", (await nombre_empresa()) === "Después de la copia");

  await ir_a("Copia de mis datos");
  await poner(campo("Contraseña de la copia", "input", restaurar), CLAVE);
  await pulsar(boton("Restaurar copia", restaurar));
  const ms = await con_recarga("la recarga tras restaurar", async () => {
    await pulsar(boton("Restaurar copia", DIALOGO));
    await aviso("Listo: tus datos se restauraron.");
  });
  comprobar("la página se recarga después del aviso (unos 800 ms)", ms >= 700, `${ms} ms`);
  comprobar("la copia restaurada trae los datos de cuando se guardó", (await nombre_empresa()) === "Antes de la copia");

  // Delete everything: only with BORRAR, after the last confirmation; the page reloads into empty books.
  await ir_a("Copia de mis datos");
  const borrar = tarjeta("Borrar mis datos de esta computadora");
  await poner(campo("Para confirmar, escribí BORRAR", "input", borrar), "borrar");
  comprobar("«Borrar todo» pide BORRAR exacto", (await w.habilitado(await w.uno(boton("Borrar todo", borrar)))) === false);
  await poner(campo("Para confirmar, escribí BORRAR", "input", borrar), "BORRAR");
  await pulsar(boton("Borrar todo", borrar));
  await w.uno(`${DIALOGO}//*[contains(normalize-space(),'Esta es la última confirmación')]`);
  await con_recarga("la recarga tras borrar todo", () => pulsar(boton("Borrar todo", DIALOGO)));
  comprobar("tras borrar todo la app abre datos nuevos y vacíos", (await nombre_empresa()) === "");
  comprobar("la base nueva está en la carpeta de datos", existsSync(carpeta + "/datos/cuenzo.db"));
  await ir_a("Acerca de");
  // The platform line comes with the host's answer, after the card is drawn: wait for it.
  let acerca = "";
  const plataforma = await hasta(
    "la plataforma en Acerca de",
    async () => /Linux · (64 bits|ARM)/.test((acerca = await w.texto(await w.uno(tarjeta("Ardel Cuenzo"))))),
    15000,
  ).catch(() => false);
  comprobar("Acerca de nombra la plataforma real", plataforma, acerca);
  writeFileSync(captura, await w.captura());
  await pulsar("//nav[contains(@class,'menu')]" + boton("Ayuda"));
  await pulsar("//button[contains(@class,'leccion-cabecera')][1]");
  await w.uno("//button[normalize-space()='Hacerlo ahora']");
  writeFileSync(captura.replace(/\.png$/, "-ayuda.png"), await w.captura());
  console.log(`# capturas: ${captura.replace(/\.png$/, "")}{,-empresa,-copia,-ayuda}.png`);
} catch (e) {
  mal("recorrido por Ajustes", e.message);
} finally {
  await w.cerrar();
}
process.exit(fallos() ? 1 : 0);
