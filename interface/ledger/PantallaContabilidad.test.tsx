// @vitest-environment happy-dom
// The ledger screens' own rules, over a host that answers from fixed rows.
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/preact";
import type { ComponentChildren } from "preact";
import { afterEach, describe, expect, it } from "vitest";

import { ajustes_por_defecto } from "../shell/ajustes";
import { ProveedorApp } from "../shell/contexto";
import { poner_transporte, type Args } from "../shell/puente";
import { resumir_editor, type RenglonEditor } from "./editor_asiento";
import type { FilaAsiento } from "./libro";
import { ListaAsientos, vista_contabilidad } from "./PantallaContabilidad";
import { cuentas_saldo_inicial, PlanCuentas } from "./PantallasCuentas";
import type { CuentaContable } from "./plan_cuentas";

const cuenta = (codigo: string, extra: Partial<CuentaContable> = {}): CuentaContable => ({
  id: "cc-" + codigo,
  codigo,
  nombre: "Cuenta " + codigo,
  tipo: "activo",
  subtipo: null,
  padre_id: null,
  rol: null,
  sistema: 0,
  activa: 1,
  ...extra,
});

const asiento = (numero: number, estado: FilaAsiento["estado"], origen: string): FilaAsiento => ({
  id: `a${numero}`,
  numero,
  fecha: "2026-03-14",
  descripcion: `Asiento ${numero}`,
  estado,
  origen,
  moneda: "CRC",
  revierte_id: null,
  total_c: 50000,
});

/** A host whose reads answer from the given rows (by a fragment of the SQL) and whose batches are kept. */
function anfitrion(lecturas: [string, unknown[]][]) {
  const lotes: { sql: string; params: unknown[] }[][] = [];
  poner_transporte(async (comando: string, args: Args) => {
    if (comando === "cuenzo_consultar") {
      const sql = String(args["sql"]);
      return lecturas.find(([fragmento]) => sql.includes(fragmento))?.[1] ?? [];
    }
    if (comando === "cuenzo_ejecutar") {
      lotes.push(args["lote"] as { sql: string; params: unknown[] }[]);
      return [];
    }
    return null;
  });
  return lotes;
}

const en_app = (hijo: ComponentChildren) => render(<ProveedorApp inicial={ajustes_por_defecto()}>{hijo}</ProveedorApp>);
const boton = (nombre: string | RegExp) => screen.getByRole("button", { name: nombre });

afterEach(() => {
  cleanup();
  poner_transporte(null);
});

describe("the entries list", () => {
  it("offers each entry the actions of its state and origin", async () => {
    anfitrion([
      // The list counts its rows first, then reads its page.
      ["SELECT count(*) AS n FROM cuenzo_asientos a", [{ n: 6 }]],
      [
        "FROM cuenzo_asientos a",
        [
          asiento(6, "borrador", "manual"),
          asiento(5, "mayorizado", "manual"),
          asiento(4, "mayorizado", "apertura"),
          asiento(3, "mayorizado", "factura"),
          asiento(2, "revertido", "manual"),
          asiento(1, "mayorizado", "reversa"),
        ],
      ],
    ]);
    en_app(<ListaAsientos />);
    await screen.findByText("Asiento 6");
    const acciones = (n: number) =>
      within(screen.getByText(`Asiento ${n}`).closest("tr")!)
        .getAllByRole("button")
        .map((b) => b.getAttribute("aria-label") ?? b.textContent);
    expect(acciones(6)).toEqual(["Ver o imprimir", "Mayorizar", "Eliminar"]);
    expect(acciones(5)).toEqual(["Ver o imprimir", "Revertir"]);
    expect(acciones(4)).toEqual(["Ver o imprimir", "Revertir"]);
    for (const n of [3, 2, 1]) expect(acciones(n)).toEqual(["Ver o imprimir"]);
    expect(screen.getByText("Saldo inicial de cuentas")).toBeTruthy();
    expect(screen.getByText("Revertido").className).toContain("ambar");
  });

  it("asks for a reason of at least three letters before reversing", async () => {
    const lotes = anfitrion([["SELECT count(*) AS n FROM cuenzo_asientos a", [{ n: 1 }]],
      ["FROM cuenzo_asientos a", [asiento(5, "mayorizado", "manual")]],
      ["SELECT descripcion, origen", [{ descripcion: "Asiento 5", origen: "manual" }]]]);
    en_app(<ListaAsientos />);
    await screen.findByText("Asiento 5");
    fireEvent.click(boton("Revertir"));
    const dialogo = screen.getByRole("dialog");
    const confirmar = within(dialogo).getByRole("button", { name: "Revertir" }) as HTMLButtonElement;
    fireEvent.input(within(dialogo).getByRole("textbox"), { target: { value: "  ab " } });
    expect(confirmar.disabled).toBe(true);
    fireEvent.input(within(dialogo).getByRole("textbox"), { target: { value: " Error de digitación " } });
    expect(confirmar.disabled).toBe(false);
    fireEvent.click(confirmar);
    await waitFor(() => expect(lotes).toHaveLength(1));
    const alta = lotes[0]!.find((s) => s.sql.startsWith("INSERT INTO cuenzo_asientos"))!;
    expect(alta.params.slice(2, 5)).toEqual(["Error de digitación", "reversa", "a5"]);
  });

  it("logs a refused list action under the runner's own area", async () => {
    const bitacora: unknown[] = [];
    poner_transporte(async (comando: string, args: Args) => {
      if (comando === "cuenzo_consultar") {
        // A draft's lines are read before it is posted: none here, so the batch is what refuses.
        if ((args as { sql: string }).sql.startsWith("SELECT cuenta_id FROM cuenzo_asiento_lineas")) return [];
        if ((args as { sql: string }).sql.startsWith("SELECT count(*) AS n FROM cuenzo_asientos a")) return [{ n: 2 }];
        return [asiento(6, "borrador", "manual"), asiento(5, "mayorizado", "manual")];
      }
      if (comando === "cuenzo_ejecutar") throw new Error("sentencia 2: dato_cambiado");
      if (comando === "cuenzo_bitacora_anotar") bitacora.push(args);
      return null;
    });
    en_app(<ListaAsientos />);
    await screen.findByText("Asiento 6");
    fireEvent.click(boton("Mayorizar"));
    await waitFor(() => expect(bitacora).toEqual([{ area: "accion", mensaje: "sentencia 2: dato_cambiado" }]));
    fireEvent.click(boton("Eliminar"));
    await waitFor(() => expect(bitacora).toHaveLength(2));
    fireEvent.click(boton("Revertir"));
    const dialogo = screen.getByRole("dialog");
    fireEvent.input(within(dialogo).getByRole("textbox"), { target: { value: "Error de digitación" } });
    fireEvent.click(within(dialogo).getByRole("button", { name: "Revertir" }));
    await waitFor(() => expect(bitacora).toHaveLength(3));
    expect(bitacora.map((b) => (b as { area: string }).area)).toEqual(["accion", "accion", "accion"]);
  });

  it("shows the empty panel when there is no entry", async () => {
    anfitrion([]);
    en_app(<ListaAsientos />);
    await screen.findByText("Todavía no hay asientos");
  });
});

describe("the entry editor", () => {
  it("enables saving by complete rows and equal totals, and sends only complete rows", async () => {
    const lotes = anfitrion([["FROM cuenzo_cuentas_contables c", [cuenta("1.1.01"), cuenta("3.1", { tipo: "patrimonio" })]]]);
    en_app(<ListaAsientos />);
    fireEvent.click(await screen.findByRole("button", { name: "Nuevo asiento" }));
    const dialogo = screen.getByRole("dialog");
    await within(dialogo).findAllByText("1.1.01 · Cuenta 1.1.01");
    const cuentas = within(dialogo).getAllByLabelText("Cuenta") as HTMLSelectElement[];
    const debes = within(dialogo).getAllByLabelText("Debe") as HTMLInputElement[];
    const haberes = within(dialogo).getAllByLabelText("Haber") as HTMLInputElement[];
    const borrador = within(dialogo).getByRole("button", { name: "Guardar borrador" }) as HTMLButtonElement;
    const mayorizar = within(dialogo).getByRole("button", { name: "Mayorizar" }) as HTMLButtonElement;
    const quitar = () => within(dialogo).getAllByRole("button", { name: "Quitar renglón" }) as HTMLButtonElement[];

    expect(quitar().every((b) => b.disabled)).toBe(true);
    expect(borrador.disabled).toBe(true);

    fireEvent.change(cuentas[0]!, { target: { value: "cc-1.1.01" } });
    fireEvent.input(haberes[0]!, { target: { value: "5" } });
    fireEvent.input(debes[0]!, { target: { value: "1.000" } });
    expect(haberes[0]!.value).toBe("");
    // A row with an amount and no account counts in the totals but is not a line.
    fireEvent.input(haberes[1]!, { target: { value: "1000" } });
    expect(within(dialogo).getByText(/^Diferencia:/).textContent).toMatch(/0[.,]00/);
    expect(borrador.disabled).toBe(false);
    expect(mayorizar.disabled).toBe(true);
    expect(within(dialogo).queryByText("El debe y el haber tienen que ser iguales para mayorizar.")).toBeNull();

    fireEvent.click(within(dialogo).getByRole("button", { name: "Agregar renglón" }));
    expect(quitar().every((b) => !b.disabled)).toBe(true);

    fireEvent.click(borrador);
    await waitFor(() => expect(lotes).toHaveLength(1));
    const lineas = lotes[0]!.filter((s) => s.sql.startsWith("INSERT INTO cuenzo_asiento_lineas"));
    expect(lineas.map((s) => s.params.slice(3, 7))).toEqual([["cc-1.1.01", 100000, 0, null]]);
    const alta = lotes[0]!.find((s) => s.sql.startsWith("INSERT INTO cuenzo_asientos"))!;
    expect(alta.params.slice(2, 4)).toEqual(["Asiento manual", "manual"]);
    expect(lotes[0]!.some((s) => s.sql.includes("estado = 'mayorizado'"))).toBe(false);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("says so when the accounts cannot be read", async () => {
    poner_transporte(async (comando: string, args: Args) => {
      if (comando === "cuenzo_consultar" && String(args["sql"]).includes("FROM cuenzo_cuentas_contables c")) {
        throw new Error("base_no_abierta");
      }
      return comando === "cuenzo_consultar" ? [] : null;
    });
    en_app(<ListaAsientos />);
    fireEvent.click(await screen.findByRole("button", { name: "Nuevo asiento" }));
    const aviso = await within(screen.getByRole("dialog")).findByRole("alert");
    expect(aviso.textContent).toContain("Tus datos todavía no están abiertos.");
    expect(aviso.textContent).toContain("No se perdió información.");
  });

  it("computes totals, the warning and the buttons from the rows", () => {
    let clave = 0;
    const r = (cuenta_id: string, debe: string, haber: string): RenglonEditor => ({ clave: ++clave, cuenta_id, detalle: "", debe, haber });
    const cuadra = resumir_editor([r("a", "500", ""), r("b", "", "500")], "2026-03-14");
    expect(cuadra).toMatchObject({ debe_c: 50000, haber_c: 50000, puede_mayorizar: true, no_cuadra: false });
    const no = resumir_editor([r("a", "500", ""), r("b", "", "400"), r("", "", "")], "2026-03-14");
    expect(no).toMatchObject({ diferencia_c: 10000, puede_mayorizar: false, puede_borrador: true, no_cuadra: true });
    for (const fecha of ["", "2026-02-30", "0000-01-31", "3000-01-01"]) {
      expect(resumir_editor([r("a", "500", ""), r("b", "", "500")], fecha), fecha).toMatchObject({
        puede_mayorizar: false,
        puede_borrador: false,
      });
    }
    // A cell that does not read as an amount is no 0: nothing can be saved until it is mended.
    for (const texto of ["5OO", "USD 500"]) {
      expect(resumir_editor([r("a", "500", ""), r("b", "", texto)], "2026-03-14", "CRC")).toMatchObject({
        ilegible: true,
        puede_mayorizar: false,
        puede_borrador: false,
      });
    }
    // The program's own form of an amount reads as typed figures do.
    expect(resumir_editor([r("a", "₡500,00", ""), r("b", "", "500")], "2026-03-14", "CRC")).toMatchObject({
      ilegible: false,
      puede_mayorizar: true,
    });
    // A negative amount is a line: the builder refuses it with monto_invalido.
    expect(resumir_editor([r("a", "-5", ""), r("b", "", "")], "2026-03-14").lineas).toHaveLength(1);
  });
});

describe("accounts", () => {
  it("leaves bank, cash, card, receivable and payable accounts out of the opening balances", () => {
    const elegibles = cuentas_saldo_inicial([
      cuenta("1.1.01", { rol: "efectivo", subtipo: "cash" }),
      cuenta("1.1.02.01", { subtipo: "bank" }),
      cuenta("1.1.03", { rol: "cxc" }),
      cuenta("1.1.04"),
      cuenta("1.1.07", { rol: "iva_credito" }),
      cuenta("2.1.02", { tipo: "pasivo" }),
      cuenta("2.1.08.01", { tipo: "pasivo", subtipo: "credit_card" }),
      cuenta("3.1", { tipo: "patrimonio", rol: "capital" }),
      cuenta("4.1.01", { tipo: "ingreso" }),
      cuenta("5.2.01", { tipo: "gasto" }),
    ]);
    expect(elegibles.map((c) => c.codigo)).toEqual(["1.1.04", "1.1.07", "2.1.02", "3.1"]);
  });

  it("offers deactivation only for accounts that are neither protected nor have a role", async () => {
    anfitrion([
      [
        "FROM cuenzo_cuentas_contables",
        [cuenta("1", { sistema: 1 }), cuenta("1.1.01", { rol: "efectivo" }), cuenta("1.1.04"), cuenta("1.1.05", { activa: 0 })],
      ],
    ]);
    en_app(<PlanCuentas />);
    await screen.findByText("Cuenta 1.1.04");
    expect(screen.getAllByText("Cuenta protegida")).toHaveLength(2);
    expect(screen.getAllByRole("button", { name: "Desactivar" })).toHaveLength(1);
    expect(screen.getAllByRole("button", { name: "Reactivar" })).toHaveLength(1);
    expect((screen.getByText("1.1.04") as HTMLElement).style.paddingLeft).toBe("28px");
  });

  it("falls back to the entries tab for an unknown view", () => {
    expect(vista_contabilidad(null)).toBe("asientos");
    expect(vista_contabilidad("otra")).toBe("asientos");
    expect(vista_contabilidad("mayor")).toBe("mayor");
  });
});
