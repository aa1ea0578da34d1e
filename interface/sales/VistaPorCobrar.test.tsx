// @vitest-environment happy-dom
// The receivables tab over a host that answers from fixed rows: one row of figures per currency in the
// order they first occur, the overdue badge amber up to 60 days and red beyond, and the credit balances.
import { cleanup, render, screen, within } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { sumar_dias, hoy } from "../ledger/fechas";
import { formato_dinero } from "../ledger/valores";
import { ajustes_por_defecto } from "../shell/ajustes";
import { ProveedorApp } from "../shell/contexto";
import { iniciar_idioma } from "../shell/idioma";
import { poner_transporte, type Args } from "../shell/puente";
import { VistaPorCobrar } from "./VistaPorCobrar";

const factura = (numero: string, dias: number, saldo_c: number, moneda: string) => ({
  id: numero,
  numero,
  nombre: "Ana",
  vence: sumar_dias(hoy(), -dias),
  saldo_c,
  moneda,
  recordatorio: null,
  correo: null,
});

function anfitrion(facturas: unknown[], saldos: unknown[]) {
  poner_transporte(async (comando: string, args: Args) => {
    if (comando !== "cuenzo_consultar") return null;
    const sql = String(args["sql"]);
    if (sql.includes("tipo = 'nota_credito'")) return saldos;
    // The open invoices as the list reads them: their count, their sums by currency and due date, a page.
    if (sql.includes("tipo = 'factura'") && sql.includes("count(*) AS n")) return [{ n: facturas.length }];
    if (sql.includes("tipo = 'factura'") && sql.includes("GROUP BY")) {
      return (facturas as { moneda: string; vence: string; saldo_c: number }[]).map((f) => ({ moneda: f.moneda, vence: f.vence, saldo_c: f.saldo_c }));
    }
    if (sql.includes("tipo = 'factura'")) return facturas;
    return [];
  });
}

afterEach(() => {
  cleanup();
  poner_transporte(null);
});

describe("the receivables tab", () => {
  it("sums by age per currency and colours the days overdue", async () => {
    iniciar_idioma("es");
    anfitrion(
      [factura("FAC-1", 90, 1_000, "USD"), factura("FAC-2", 61, 2_000, "CRC"), factura("FAC-3", 60, 3_000, "CRC"), factura("FAC-4", 0, 4_000, "CRC")],
      [{ nota_id: "n1", numero: "NC-1", cliente_id: "c", cliente: "Ana", moneda: "CRC", original_c: 5_000, disponible_c: 1_500, fecha: "2026-01-01" }],
    );
    render(
      <ProveedorApp inicial={ajustes_por_defecto()}>
        <VistaPorCobrar />
      </ProveedorApp>,
    );
    await screen.findByText("FAC-1");
    const filas_cifras = Array.from(document.querySelectorAll(".rejilla.tramos"), (r) =>
      Array.from(r.querySelectorAll(".cifra-valor"), (v) => v.textContent),
    );
    const d = (c: number, m: string) => formato_dinero(c, m);
    expect(filas_cifras).toEqual([
      [d(0, "USD"), d(0, "USD"), d(0, "USD"), d(1_000, "USD"), d(0, "USD")],
      [d(4_000, "CRC"), d(0, "CRC"), d(3_000, "CRC"), d(2_000, "CRC"), d(0, "CRC")],
    ]);
    const insignia = (numero: string) => within(screen.getByText(numero).closest("tr")!).queryByText(/^\d+$/);
    expect(insignia("FAC-2")!.className).toContain("rojo");
    expect(insignia("FAC-3")!.className).toContain("ambar");
    expect(insignia("FAC-4")!.className).not.toContain("etiqueta");
    expect(screen.getByText("Saldos a favor de clientes")).toBeTruthy();
    expect(within(screen.getByText("NC-1").closest("tr")!).getByText(d(1_500, "CRC"))).toBeTruthy();
  });

  it("says nobody owes when no invoice is open", async () => {
    iniciar_idioma("es");
    anfitrion([], []);
    render(
      <ProveedorApp inicial={ajustes_por_defecto()}>
        <VistaPorCobrar />
      </ProveedorApp>,
    );
    await screen.findByText("Nadie te debe");
    expect(screen.queryByText("Saldos a favor de clientes")).toBeNull();
  });
});
