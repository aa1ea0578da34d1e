// The test step "imprimir": prints the invoice FAC-00001 of the test folder's books (or the newest
// invoice) through the page's own print, as "Imprimir o guardar en PDF" does. In test mode the host
// prints without a dialog to the test folder's PDF file, so the printed document can be read back.
// (A page driven by WebDriver never prints: the engine ignores a print under automation.)
import { render } from "preact";

import { ProveedorApp } from "../shell/contexto";
import { leer_ajustes } from "../shell/ajustes";
import { invocar } from "../shell/puente";
import { informar_prueba, registrar_paso_prueba } from "../shell/prueba";
import { leer_documentos } from "./documento_fila";
import { DocumentoImpreso } from "./DocumentoImpreso";

const esperar = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function imprimir(): Promise<void> {
  const apertura = await invocar("cuenzo_abrir_base");
  if (!apertura.ok) return informar_prueba({ ok: false, error: String(apertura.error) });
  const facturas = (await leer_documentos("factura")).filter((d) => d.numero !== null);
  const factura = facturas.find((d) => d.numero === "FAC-00001") ?? facturas[0];
  if (!factura) return informar_prueba({ ok: false, error: "no hay facturas emitidas" });
  const raiz = document.createElement("div");
  document.body.appendChild(raiz);
  render(
    <ProveedorApp inicial={await leer_ajustes()}>
      <DocumentoImpreso id={factura.id} alCerrar={() => undefined} />
    </ProveedorApp>,
    raiz,
  );
  for (let i = 0; i < 100 && !document.querySelector(".hoja-impresion .documento-impreso"); i++) await esperar(100);
  if (!document.querySelector(".hoja-impresion .documento-impreso")) {
    return informar_prueba({ ok: false, error: "el documento no se dibujó" });
  }
  window.print();
  // The host writes the file as the print operation runs; give it a moment before the program ends.
  // The page cannot see the file: the result says only that the print was asked for, and whoever runs
  // the step checks the PDF itself.
  await esperar(1500);
  return informar_prueba({ ok: true, numero: factura.numero, impresion: "pedida" });
}

registrar_paso_prueba("imprimir", imprimir);
