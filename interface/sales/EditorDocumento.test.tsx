// @vitest-environment happy-dom
// The document editor over a host that answers from fixed rows: a customer's days to pay move an
// invoice's due date, a credit note offers its invoice first, and a save sends the computed lines.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";

import { hoy, sumar_dias } from "../ledger/fechas";
import { anfitrion_falso, ConAjustes } from "../shell/prueba_dom";
import type { FilaDocumento } from "./documento_fila";
import { EditorDocumento } from "./EditorDocumento";

afterEach(cleanup);

const cliente = (id: string, nombre: string, dias_credito: number, moneda: string | null = null) => ({
  id, nombre, dias_credito, moneda, correo: null, identificacion: null, tipo_identificacion: null, telefono: null,
  direccion: null, contacto: null, notas: null, archivado: 0,
});

const factura = (id: string, numero: string, cliente_id: string, total_c: number, aplicado_c = 0): FilaDocumento => ({
  id, tipo: "factura", numero, cliente_id, proyecto_id: null, fecha: "2026-03-01", vence: "2026-03-31", moneda: "CRC",
  tipo_cambio: 1, estado: "emitida", subtotal_c: total_c, descuento_c: 0, impuesto_c: 0, total_c, aplicado_c,
  referencia_id: null, notas: null, terminos: null, motivo: null, recordatorio: null, emitido: "x", cliente: "Ana",
});

const TASAS = [
  { id: "imp-13", nombre: "IVA general 13 %", tasa: 13, codigo: "08", por_defecto: 1, activo: 1 },
  { id: "imp-0", nombre: "Exento", tasa: 0, codigo: "01", por_defecto: 0, activo: 1 },
];

function host(pendientes: FilaDocumento[] = [], tasas: unknown[] = TASAS, productos: unknown[] = []) {
  return anfitrion_falso({
    cuenzo_consultar: (args: { sql: string }) => {
      if (args.sql.includes("FROM cuenzo_clientes")) return [cliente("c1", "Ana", 15, "USD"), cliente("c2", "Beto", 0)];
      if (args.sql.includes("FROM cuenzo_impuestos")) return tasas;
      if (args.sql.includes("FROM cuenzo_productos")) return productos;
      if (args.sql.includes("d.total_c > d.aplicado_c")) return pendientes;
      return [];
    },
    cuenzo_ejecutar: [],
  });
}

const select = (etiqueta: string) => screen.getByLabelText(new RegExp("^" + etiqueta)) as HTMLSelectElement;
const elegir = (el: HTMLSelectElement, valor: string) => fireEvent.change(el, { target: { value: valor } });

describe("EditorDocumento", () => {
  it("takes a customer's currency and moves an invoice's due date by its days, or by the setting's", async () => {
    host();
    render(
      <ConAjustes ajustes={{ plazoPago: 10 }}>
        <EditorDocumento tipo="factura" alCerrar={() => {}} />
      </ConAjustes>,
    );
    const vence = screen.getByLabelText("Vence") as HTMLInputElement;
    expect(vence.value).toBe(sumar_dias(hoy(), 10));
    await screen.findByRole("option", { name: "Ana" });
    elegir(screen.getByRole("combobox", { name: "Cliente" }) as HTMLSelectElement, "c1");
    await waitFor(() => expect(vence.value).toBe(sumar_dias(hoy(), 15)));
    expect(select("Moneda").value).toBe("USD");
    elegir(screen.getByRole("combobox", { name: "Cliente" }) as HTMLSelectElement, "c2");
    await waitFor(() => expect(vence.value).toBe(sumar_dias(hoy(), 10)));
  });

  it.each([
    ["factura", "c1", "2026-05-16"],
    ["factura", "c2", "2026-05-11"],
    ["factura", "", "2026-05-11"],
    ["cotizacion", "c1", "2026-05-11"],
  ] as const)("a new %s for customer %j dated 2026-05-01 is due %s until a due date is typed", async (tipo, cliente_id, vence_esperado) => {
    host();
    render(
      <ConAjustes ajustes={{ plazoPago: 10 }}>
        <EditorDocumento tipo={tipo} alCerrar={() => {}} />
      </ConAjustes>,
    );
    await screen.findByRole("option", { name: "Ana" });
    if (cliente_id) elegir(screen.getByRole("combobox", { name: "Cliente" }) as HTMLSelectElement, cliente_id);
    const fecha = screen.getByLabelText("Fecha") as HTMLInputElement;
    const vence = screen.getByLabelText(tipo === "factura" ? "Vence" : "Válida hasta") as HTMLInputElement;
    fireEvent.input(fecha, { target: { value: "2026-05-01" } });
    await waitFor(() => expect(vence.value).toBe(vence_esperado));
    fireEvent.input(vence, { target: { value: "2026-06-30" } });
    fireEvent.input(fecha, { target: { value: "2026-05-02" } });
    await waitFor(() => expect(fecha.value).toBe("2026-05-02"));
    expect(vence.value).toBe("2026-06-30");
  });

  it("lets a converted quote's draft invoice follow its own date, and keeps it on cancel, saying so", async () => {
    const borrador = { ...factura("fb", "", "c1", 1000), numero: null, estado: "borrador", fecha: "2026-01-01", vence: "2027-01-16" };
    const h = anfitrion_falso({
      cuenzo_consultar: (args: { sql: string }) => {
        if (args.sql.includes("FROM cuenzo_clientes")) return [cliente("c1", "Ana", 15)];
        if (args.sql.includes("FROM cuenzo_impuestos")) return TASAS;
        if (args.sql.includes("FROM cuenzo_documento_lineas")) return [];
        if (args.sql.includes("FROM cuenzo_documentos")) return [borrador];
        return [];
      },
      cuenzo_ejecutar: [],
    });
    let cerrado = false;
    render(
      <ConAjustes>
        <EditorDocumento tipo="factura" id="fb" convertida alCerrar={() => (cerrado = true)} />
      </ConAjustes>,
    );
    const fecha = screen.getByLabelText("Fecha") as HTMLInputElement;
    await waitFor(() => expect(fecha.value).toBe("2026-01-01"));
    const vence = screen.getByLabelText("Vence") as HTMLInputElement;
    await waitFor(() => expect(vence.value).toBe("2026-01-16"));
    fireEvent.input(fecha, { target: { value: "2026-03-04" } });
    await waitFor(() => expect(vence.value).toBe("2026-03-19"));
    fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    expect(cerrado).toBe(true);
    await screen.findByText("El borrador de la factura quedó guardado en Ventas");
    expect(h.llamadas.some((l) => l.comando === "cuenzo_ejecutar")).toBe(false);
  });

  it("keeps a stored draft's due date when it was not just converted", async () => {
    const borrador = { ...factura("fb", "", "c1", 1000), numero: null, estado: "borrador", fecha: "2026-01-01", vence: "2027-01-16" };
    anfitrion_falso({
      cuenzo_consultar: (args: { sql: string }) => {
        if (args.sql.includes("FROM cuenzo_clientes")) return [cliente("c1", "Ana", 15)];
        if (args.sql.includes("FROM cuenzo_documento_lineas")) return [];
        if (args.sql.includes("FROM cuenzo_documentos")) return [borrador];
        return [];
      },
    });
    render(
      <ConAjustes>
        <EditorDocumento tipo="factura" id="fb" alCerrar={() => {}} />
      </ConAjustes>,
    );
    const vence = screen.getByLabelText("Vence") as HTMLInputElement;
    await waitFor(() => expect(vence.value).toBe("2027-01-16"));
    fireEvent.input(screen.getByLabelText("Fecha"), { target: { value: "2026-03-04" } });
    await waitFor(() => expect((screen.getByLabelText("Fecha") as HTMLInputElement).value).toBe("2026-03-04"));
    expect(vence.value).toBe("2027-01-16");
  });

  it("starts a line with the first active rate when 13 % is deactivated, and charges an item's deactivated rate at 0 %", async () => {
    const tasas = [{ ...TASAS[0]!, activo: 0 }, { id: "imp-4", nombre: "Reducida 4 %", tasa: 4, codigo: null, por_defecto: 0, activo: 1 }, TASAS[1]];
    const producto = { id: "p1", tipo: "servicio", nombre: "Asesoría", precio_c: 10000, moneda: "CRC", impuesto_id: "imp-13", activo: 1 };
    const h = host([], tasas, [producto]);
    render(
      <ConAjustes>
        <EditorDocumento tipo="factura" alCerrar={() => {}} />
      </ConAjustes>,
    );
    await screen.findByRole("option", { name: "Ana" });
    await screen.findByRole("option", { name: "Reducida 4 %" });
    elegir(screen.getByRole("combobox", { name: "Cliente" }) as HTMLSelectElement, "c2");
    expect(select("Impuesto").value).toBe("imp-4");
    fireEvent.input(screen.getByLabelText("Descripción"), { target: { value: "Mesa" } });
    fireEvent.input(screen.getByLabelText("Precio"), { target: { value: "100" } });
    fireEvent.click(screen.getByRole("button", { name: "Agregar renglón" }));
    const productos = screen.getAllByRole("combobox", { name: "Producto" }) as HTMLSelectElement[];
    elegir(productos[1]!, "p1");
    // The select shows the 0 % charged, not the first active rate.
    const impuesto = (screen.getAllByRole("combobox", { name: "Impuesto" }) as HTMLSelectElement[])[1]!;
    await waitFor(() => expect(impuesto.selectedOptions[0]?.textContent).toBe("IVA general 13 % (desactivado: 0 %)"));
    fireEvent.click(screen.getByRole("button", { name: "Guardar borrador" }));
    await waitFor(() => expect(h.llamadas.some((l) => l.comando === "cuenzo_ejecutar")).toBe(true));
    const lote = h.llamadas.find((l) => l.comando === "cuenzo_ejecutar")!.args["lote"] as { sql: string; params: unknown[] }[];
    const lineas = lote.filter((s) => s.sql.startsWith("INSERT INTO cuenzo_documento_lineas"));
    // impuesto_id, tasa, subtotal_c, descuento_c, impuesto_c
    expect(lineas.map((l) => l.params.slice(8, 13))).toEqual([
      ["imp-4", 4, 10000, 0, 400],
      ["imp-13", 0, 10000, 0, 0],
    ]);
  });

  it("offers the credit note's own invoice first, then the customer's other open invoices", async () => {
    const x = factura("fx", "FAC-00007", "c1", 5000);
    host([factura("fy", "FAC-00002", "c1", 3000, 1000), x, factura("fz", "FAC-00003", "c2", 100)]);
    render(
      <ConAjustes>
        <EditorDocumento tipo="nota_credito" referencia={x} alCerrar={() => {}} />
      </ConAjustes>,
    );
    await screen.findByRole("option", { name: /FAC-00002/ });
    const opciones = Array.from(select("Factura que rebaja").options).map((o) => o.text.replace(/\s/g, " "));
    expect(opciones).toEqual(["Ninguna: todo queda a favor del cliente", "FAC-00007 · Ana", "FAC-00002 · ₡20,00"]);
    expect(select("Factura que rebaja").value).toBe("fx");
    expect(screen.queryByLabelText("Vence")).toBeNull();
  });

  it("sends the computed lines on save and refuses an incomplete line without sending", async () => {
    const h = host();
    const al_cerrar = vi.fn();
    render(
      <ConAjustes>
        <EditorDocumento tipo="cotizacion" alCerrar={al_cerrar} />
      </ConAjustes>,
    );
    await screen.findByRole("option", { name: "Ana" });
    elegir(screen.getByRole("combobox", { name: "Cliente" }) as HTMLSelectElement, "c2");
    fireEvent.input(screen.getByLabelText("Descripción"), { target: { value: "Mesa" } });
    fireEvent.input(screen.getByLabelText("Cant."), { target: { value: "1.234,5" } });
    fireEvent.input(screen.getByLabelText("Precio"), { target: { value: "25.000,50" } });
    fireEvent.click(screen.getByRole("button", { name: "Guardar borrador" }));
    expect(await screen.findByText(/Cada renglón necesita una descripción/)).toBeTruthy();
    expect(h.llamadas.some((l) => l.comando === "cuenzo_ejecutar")).toBe(false);
    fireEvent.input(screen.getByLabelText("Cant."), { target: { value: "1,5" } });
    await waitFor(() =>
      expect(document.querySelector(".total-grande")!.textContent!.replace(/\s/g, " ")).toBe("Total: ₡42 375,85"),
    );
    fireEvent.click(screen.getByRole("button", { name: "Guardar borrador" }));
    await waitFor(() => expect(al_cerrar).toHaveBeenCalled());
    const lote = h.llamadas.find((l) => l.comando === "cuenzo_ejecutar")!.args["lote"] as { sql: string; params: unknown[] }[];
    const linea = lote.find((s) => s.sql.startsWith("INSERT INTO cuenzo_documento_lineas"))!;
    // cantidad, precio_c, descuento_pct, impuesto_id, tasa, subtotal_c, descuento_c, impuesto_c, total_c
    expect(linea.params.slice(5)).toEqual([1.5, 2500050, 0, "imp-13", 13, 3750075, 0, 487510, 4237585]);
  });

  it("creates a project inline in the company profile, tied to the chosen customer", async () => {
    const h = host();
    render(
      <ConAjustes ajustes={{ perfil: "empresa" }}>
        <EditorDocumento tipo="factura" alCerrar={() => {}} />
      </ConAjustes>,
    );
    await screen.findByRole("option", { name: "Ana" });
    elegir(screen.getByRole("combobox", { name: "Cliente" }) as HTMLSelectElement, "c1");
    elegir(select("Proyecto"), "+nuevo");
    fireEvent.input(await screen.findByPlaceholderText("Nombre del proyecto"), { target: { value: " Obra norte " } });
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    await waitFor(() => expect(h.llamadas.some((l) => l.comando === "cuenzo_ejecutar")).toBe(true));
    const lote = h.llamadas.find((l) => l.comando === "cuenzo_ejecutar")!.args["lote"] as { sql: string; params: unknown[] }[];
    expect(lote[0]!.sql).toMatch(/^INSERT INTO cuenzo_proyectos/);
    expect(lote[0]!.params.slice(1)).toEqual(["Obra norte", "c1"]);
    await waitFor(() => expect(screen.queryByPlaceholderText("Nombre del proyecto")).toBeNull());
  });

  it("hides the project outside the company profile", async () => {
    host();
    render(
      <ConAjustes ajustes={{ perfil: "individual" }}>
        <EditorDocumento tipo="factura" alCerrar={() => {}} />
      </ConAjustes>,
    );
    await screen.findByRole("option", { name: "Ana" });
    expect(screen.queryByText("Proyecto")).toBeNull();
  });
});
