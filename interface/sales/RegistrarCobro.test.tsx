// @vitest-environment happy-dom
// The receipt dialog's own rules, over a host that answers from fixed rows: the accounts of the
// invoice's currency only, the amount above the balance refused in the field with the button off, the
// confirmation box required, and, with no account in that currency, the way to create one.
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { ajustes_por_defecto } from "../shell/ajustes";
import { ProveedorApp } from "../shell/contexto";
import { iniciar_idioma } from "../shell/idioma";
import { poner_transporte, type Args } from "../shell/puente";
import type { FilaDocumento } from "./documento_fila";
import { RegistrarCobro } from "./RegistrarCobro";

const factura = {
  id: "f1",
  tipo: "factura",
  numero: "FAC-00007",
  cliente_id: "c1",
  cliente: "Ana & Co",
  moneda: "CRC",
  estado: "emitida",
  total_c: 100_000,
  aplicado_c: 40_000,
} as FilaDocumento;

const cuenta = (id: string, nombre: string, moneda: string) => ({ id, nombre, moneda, activa: 1, saldo_c: 0, por_conciliar: 0 });

function anfitrion(cuentas: unknown[]) {
  const lotes: { sql: string; params: unknown[] }[][] = [];
  poner_transporte(async (comando: string, args: Args) => {
    if (comando === "cuenzo_consultar") return String(args["sql"]).includes("FROM cuenzo_cuentas_banco b") ? cuentas : [];
    if (comando === "cuenzo_ejecutar") lotes.push(args["lote"] as { sql: string; params: unknown[] }[]);
    return null;
  });
  return lotes;
}

afterEach(() => {
  cleanup();
  poner_transporte(null);
});

describe("the receipt dialog", () => {
  it("offers only the accounts of the invoice's currency and enables the button only for a sound receipt", async () => {
    iniciar_idioma("es");
    anfitrion([cuenta("b1", "BCR", "CRC"), cuenta("b2", "Dólares", "USD"), cuenta("b3", "Caja", "CRC")]);
    render(
      <ProveedorApp inicial={ajustes_por_defecto()}>
        <RegistrarCobro factura={factura} alCerrar={() => undefined} />
      </ProveedorApp>,
    );
    const dialogo = await screen.findByRole("dialog");
    await waitFor(() => expect(within(dialogo).getAllByRole("option").map((o) => o.textContent)).toContain("Caja"));
    const cuentas = (dialogo.querySelector("select[name=cuenta]") as HTMLSelectElement).options;
    expect(Array.from(cuentas, (o) => o.textContent)).toEqual(["BCR", "Caja"]);
    const monto = dialogo.querySelector("input[name=monto]") as HTMLInputElement;
    expect(monto.value).toBe("600,00");
    const registrar = within(dialogo).getByRole("button", { name: "Registrar cobro recibido" }) as HTMLButtonElement;
    expect(registrar.disabled).toBe(true);
    fireEvent.click(dialogo.querySelector("input[name=confirmo]")!);
    expect(registrar.disabled).toBe(false);
    fireEvent.input(monto, { target: { value: "600.01" } });
    expect(within(dialogo).getByRole("alert").textContent).toBe("El monto es mayor que el saldo pendiente.");
    expect(registrar.disabled).toBe(true);
    for (const texto of ["0", "-5", "abc"]) {
      fireEvent.input(monto, { target: { value: texto } });
      expect(registrar.disabled, texto).toBe(true);
    }
  });

  it("without an account in the currency says so and leads to the accounts tab", async () => {
    iniciar_idioma("es");
    anfitrion([cuenta("b2", "Dólares", "USD")]);
    let cerrado = false;
    render(
      <ProveedorApp inicial={ajustes_por_defecto()}>
        <RegistrarCobro factura={factura} alCerrar={() => (cerrado = true)} />
      </ProveedorApp>,
    );
    await screen.findByText("Necesitás una cuenta de banco o caja en CRC para registrarlo.");
    expect((screen.getByRole("button", { name: "Registrar cobro recibido" }) as HTMLButtonElement).disabled).toBe(true);
    expect(document.querySelector("input[name=monto]")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Crear cuenta" }));
    expect(cerrado).toBe(true);
  });
});
