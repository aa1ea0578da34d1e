// Seeds the books of an existing test folder for the reports walk: the end-to-end script names the
// folder in ARDEL_CUENZO_SEMBRAR before it starts the window. Without it there is nothing to seed.
// The month made is today's, every record dated today, so that "Este mes" shows all of it; a transfer to
// a card today and movements on the year's first day show the cash flow's and the income tax's rows.
import { describe, expect, it } from "vitest";

import { crear_cuenta_banco } from "../accounts/cuentas_banco";
import { registrar_movimiento, registrar_traslado } from "../accounts/movimientos";
import { olvidar_roles } from "../ledger/asientos";
import { hoy } from "../ledger/fechas";
import { invocar, poner_transporte } from "../shell/puente";
import { abrir_puente_prueba } from "../shell/transporte_puente";
import { sembrar_mes } from "./prueba_reportes";

const carpeta = process.env["ARDEL_CUENZO_SEMBRAR"];

/**
 * A bank account and a card: today 300.00 go from the bank to the card (the cash flow's transfer row);
 * on the year's first day, when that is not in this month, 50.00 of income and 50.00 of costs recorded as
 * movements (shown beside the income-tax estimate, not counted; they cancel in every statement).
 */
async function sembrar_cuentas(dia: string) {
  const inicio = `${dia.slice(0, 4)}-01-01`;
  const banco = await crear_cuenta_banco({ nombre: "BCR", tipo: "banco", moneda: "CRC", saldo_inicial_c: 10_000_000, fecha_inicial: inicio });
  const tarjeta = await crear_cuenta_banco({ nombre: "Visa", tipo: "tarjeta", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: inicio });
  if (dia.slice(5, 7) !== "01") {
    await registrar_movimiento({ cuenta_banco_id: banco, tipo: "ingreso", monto_c: 5_000, fecha: inicio, categoria_id: "cat-ventas" });
    await registrar_movimiento({ cuenta_banco_id: banco, tipo: "egreso", monto_c: 5_000, fecha: inicio, categoria_id: "cat-comisiones" });
  }
  await registrar_traslado({ desde: banco, hacia: tarjeta, monto_c: 30_000, fecha: dia, descripcion: "Pago de la tarjeta" });
}

// Skipped, in every run, unless a walk has named its folder: one of the two files the whole test run
// lets skip (ARCHIVOS_DE_RECORRIDO in informe_omisiones.ts), since the walks run it themselves.
describe.skipIf(!carpeta)("the books of the reports walk", () => {
  it("are made through the program's own operations", async () => {
    const { puente } = abrir_puente_prueba(carpeta);
    try {
      expect(await invocar("cuenzo_abrir_base")).toMatchObject({ ok: true });
      olvidar_roles();
      const dia = hoy().slice(8, 10);
      await sembrar_mes(hoy().slice(0, 7), { factura: dia, anulada: dia, anulacion: dia, gasto: dia });
      await sembrar_cuentas(hoy());
    } finally {
      poner_transporte(null);
      await puente.cerrar();
    }
  });
});
