// Audits the books of existing test folders: the end-to-end walks name theirs in ARDEL_CUENZO_AUDITAR
// (several, separated as in PATH) after the program has closed, so that one run audits every walk of a
// script. One test per folder, named by the folder. Without it there is nothing to audit.
import { delimiter } from "node:path";
import { describe, expect, it } from "vitest";

import { invocar, poner_transporte } from "../shell/puente";
import { abrir_puente_prueba } from "../shell/transporte_puente";
import { olvidar_roles } from "../ledger/asientos";
import { auditar_libros } from "./auditoria_libros";
import { leer_fila } from "../ledger/datos";

const carpetas = (process.env["ARDEL_CUENZO_AUDITAR"] ?? "").split(delimiter).filter((c) => c !== "");

// Skipped, in every run, unless a walk has named its folders: one of the two files the whole test run
// lets skip (ARCHIVOS_DE_RECORRIDO in informe_omisiones.ts), since the walks run it themselves.
describe.skipIf(carpetas.length === 0)("the books left in a test folder pass the books audit", () => {
  // One after another: each test holds the one transport of the page's modules.
  it.each(carpetas)("%s", async (carpeta) => {
    const { puente } = abrir_puente_prueba(carpeta);
    try {
      const apertura = await invocar("cuenzo_abrir_base");
      expect(apertura).toMatchObject({ ok: true, nueva: false });
      olvidar_roles();
      expect(await leer_fila("SELECT count(*) AS n FROM cuenzo_asientos")).not.toEqual({ n: 0 });
      expect(await auditar_libros()).toEqual([]);
    } finally {
      poner_transporte(null);
      await puente.cerrar();
    }
  });
});
