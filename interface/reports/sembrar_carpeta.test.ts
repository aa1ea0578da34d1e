// Seeds the books of an existing test folder for the reports walk: the end-to-end script names the
// folder in ARDEL_CUENZO_SEMBRAR before it starts the window. Without it there is nothing to seed.
// The month made is today's, every record dated today, so that "Este mes" shows all of it.
import { describe, expect, it } from "vitest";

import { olvidar_roles } from "../ledger/asientos";
import { hoy } from "../ledger/fechas";
import { invocar, poner_transporte } from "../shell/puente";
import { abrir_puente_prueba } from "../shell/transporte_puente";
import { sembrar_mes } from "./prueba_reportes";

const carpeta = process.env["ARDEL_CUENZO_SEMBRAR"];

// Skipped, in every run, unless a walk has named its folder: one of the two files the whole test run
// lets skip (ARCHIVOS_DE_RECORRIDO in informe_omisiones.ts), since the walks run it themselves.
describe.skipIf(!carpeta)("the books of the reports walk", () => {
  it("are made through the program's own operations", async () => {
    const { puente } = abrir_puente_prueba(carpeta);
    try {
      expect(await invocar<{ ok: boolean }>("cuenzo_abrir_base")).toMatchObject({ ok: true });
      olvidar_roles();
      const dia = hoy().slice(8, 10);
      await sembrar_mes(hoy().slice(0, 7), { factura: dia, anulada: dia, anulacion: dia, gasto: dia });
    } finally {
      poner_transporte(null);
      await puente.cerrar();
    }
  });
});
