// @vitest-environment happy-dom
// The new-expense dialog over a host that answers from fixed rows and keeps the batches it gets: the
// profile's defaults and what they send, the currency without an account, and the tax typed by hand.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { olvidar_roles } from "../ledger/asientos";
import { ajustes_por_defecto, type Perfil } from "../shell/ajustes";
import { ProveedorApp } from "../shell/contexto";
import { poner_transporte, type Args } from "../shell/puente";
import { NuevoGasto } from "./NuevoGasto";

type Sentencia = { sql: string; params: unknown[] };

/** Reads answered by the first SQL fragment they hold; batches kept. */
function anfitrion() {
  const lecturas: [string, unknown[]][] = [
    ["SELECT rol, id FROM cuenzo_cuentas_contables", [{ rol: "cxp", id: "cc-2.1.01" }, { rol: "iva_credito", id: "cc-1.1.07" }]],
    ["SELECT cuenta_contable_id, tipo FROM cuenzo_categorias", [{ cuenta_contable_id: "cc-5.4.02", tipo: "egreso" }]],
    ["SELECT moneda, cuenta_contable_id, activa FROM cuenzo_cuentas_banco", [{ moneda: "CRC", cuenta_contable_id: "cc-1.1.02.01", activa: 1 }]],
    ["FROM cuenzo_categorias c", [{ id: "cat-otros-gastos", nombre: "Otros gastos", tipo: "egreso", activa: 1 }]],
    ["FROM cuenzo_proveedores", [{ id: "p30", nombre: "Ferretería", dias_credito: 30, archivado: 0 }, { id: "p0", nombre: "Pulpería", dias_credito: 0, archivado: 0 }]],
    ["FROM cuenzo_cuentas_banco b", [{ id: "b1", nombre: "BCR", moneda: "CRC", activa: 1, cuenta_contable_id: "cc-1.1.02.01" }]],
  ];
  const lotes: Sentencia[][] = [];
  poner_transporte(async (comando: string, args: Args) => {
    if (comando === "cuenzo_consultar") {
      const sql = String(args["sql"]);
      return lecturas.find(([f]) => sql.includes(f))?.[1] ?? [];
    }
    if (comando === "cuenzo_ejecutar") {
      lotes.push(args["lote"] as Sentencia[]);
      return [];
    }
    return null;
  });
  return lotes;
}

function abrir(perfil: Perfil | null) {
  const vista = render(
    <ProveedorApp inicial={{ ...ajustes_por_defecto(), perfil }}>
      <NuevoGasto alCerrar={() => undefined} />
    </ProveedorApp>,
  );
  const control = <T extends HTMLElement>(nombre: string) => vista.container.querySelector<T>(`[name='${nombre}']`);
  const escribir = (nombre: string, texto: string) => fireEvent.input(control<HTMLInputElement>(nombre)!, { target: { value: texto } });
  const elegir = (nombre: string, valor: string) => fireEvent.change(control<HTMLSelectElement>(nombre)!, { target: { value: valor } });
  return { control, escribir, elegir };
}

/** The parameters of the expense's INSERT in the batch. */
const gasto_de = (lote: Sentencia[]) => lote.find((s) => s.sql.startsWith("INSERT INTO cuenzo_gastos"))!.params;

afterEach(() => {
  cleanup();
  poner_transporte(null);
  olvidar_roles();
});

describe("NuevoGasto", () => {
  it("in the personal profile starts at 0 %, hides the tax boxes and sends both false", async () => {
    const lotes = anfitrion();
    const { control, escribir } = abrir("personal");
    await waitFor(() => expect(control("descripcion")).not.toBeNull());
    expect(control<HTMLSelectElement>("tasa")!.value).toBe("0");
    expect(control("acreditable")).toBeNull();
    expect(control("numero")).toBeNull();
    escribir("descripcion", "Súper");
    escribir("monto", "100");
    fireEvent.click(screen.getByRole("button", { name: "Registrar gasto" }));
    await waitFor(() => expect(lotes.length).toBe(1));
    const p = gasto_de(lotes[0]!);
    expect([p[12], p[13], p[15], p[16]]).toEqual([0, 0, 0, 0]);
    const pago = lotes[0]!.find((s) => s.sql.startsWith("INSERT INTO cuenzo_pagos"))!;
    expect(pago.params[5]).toBe("Pagado al registrar");
  });

  it.each([["individual"], ["empresa"], [null]] as const)("in profile %s starts at 13 %% with both boxes ticked", async (perfil) => {
    anfitrion();
    const { control } = abrir(perfil);
    await waitFor(() => expect(control("descripcion")).not.toBeNull());
    expect(control<HTMLSelectElement>("tasa")!.value).toBe("13");
    expect(control<HTMLInputElement>("acreditable")!.checked).toBe(true);
    expect(control<HTMLInputElement>("deducible")!.checked).toBe(true);
    expect(control("proyecto") !== null).toBe(perfil === "empresa");
  });

  it("blocks a paid expense in a currency without accounts until it is left unpaid", async () => {
    const lotes = anfitrion();
    const { control, escribir, elegir } = abrir("individual");
    await waitFor(() => expect(control("descripcion")).not.toBeNull());
    escribir("descripcion", "Licencia");
    escribir("monto", "50");
    elegir("moneda", "USD");
    expect(await screen.findByText("Necesitás una cuenta de banco o caja en USD para registrarlo.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Registrar gasto" }));
    await new Promise((r) => setTimeout(r, 50));
    expect(lotes).toEqual([]);
    fireEvent.click(control("ya-pagado")!);
    escribir("vence", "2026-04-01");
    fireEvent.click(screen.getByRole("button", { name: "Registrar gasto" }));
    await waitFor(() => expect(lotes.length).toBe(1));
    const p = gasto_de(lotes[0]!);
    expect([p[7], p[9]]).toEqual(["2026-04-01", "USD"]);
    expect(lotes[0]!.some((s) => s.sql.startsWith("INSERT INTO cuenzo_pagos"))).toBe(false);
  });

  it("lets an untyped due date follow the date and the supplier's days, and keeps a typed one", async () => {
    anfitrion();
    const { control, escribir, elegir } = abrir("individual");
    await waitFor(() => expect(control("descripcion")).not.toBeNull());
    fireEvent.click(control("ya-pagado")!);
    const vence = () => control<HTMLInputElement>("vence")!.value;
    escribir("fecha", "2026-03-01");
    expect(vence()).toBe("");
    await screen.findByRole("option", { name: "Ferretería" });
    elegir("proveedor", "p30");
    await waitFor(() => expect(vence()).toBe("2026-03-31"));
    escribir("fecha", "2026-04-01");
    await waitFor(() => expect(vence()).toBe("2026-05-01"));
    elegir("proveedor", "p0");
    await waitFor(() => expect(vence()).toBe(""));
    escribir("vence", "2026-06-15");
    escribir("fecha", "2026-04-02");
    elegir("proveedor", "p0");
    await waitFor(() => expect(control<HTMLInputElement>("fecha")!.value).toBe("2026-04-02"));
    expect(vence()).toBe("2026-06-15");
  });

  it("keeps a tax typed by hand when the amount changes, not when the rate changes", async () => {
    anfitrion();
    const { control, escribir, elegir } = abrir("individual");
    await waitFor(() => expect(control("monto")).not.toBeNull());
    escribir("monto", "100");
    expect(control<HTMLInputElement>("impuesto")!.value).toBe("13,00");
    escribir("impuesto", "12");
    escribir("monto", "200");
    expect(control<HTMLInputElement>("impuesto")!.value).toBe("12");
    elegir("tasa", "4");
    expect(control<HTMLInputElement>("impuesto")!.value).toBe("8,00");
  });
});
