// @vitest-environment happy-dom
// Every form that writes a date, over a host that answers from fixed rows: with the rest of the form
// complete, a cleared date shows the refusal at its own field and the save reaches nothing (no read,
// no batch); the same save with a day goes on to the data layer.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import type { ComponentChildren } from "preact";
import { useEffect } from "preact/hooks";
import { afterEach, describe, expect, it } from "vitest";

import { FichaCuentaBanco } from "../accounts/FichaCuentaBanco";
import { NuevoMovimiento } from "../accounts/NuevoMovimiento";
import { NuevoGasto } from "../expenses/NuevoGasto";
import { PagarGasto } from "../expenses/PagarGasto";
import type { FilaGasto } from "../expenses/gastos";
import { olvidar_roles } from "../ledger/asientos";
import { SaldosIniciales } from "../ledger/PantallasCuentas";
import { FichaPresupuesto } from "../planning/ListaPresupuestos";
import { presupuesto_nuevo } from "../planning/presupuestos";
import { PantallaImpuestos } from "../reports/PantallaImpuestos";
import type { FilaDocumento } from "../sales/documento_fila";
import { EditorDocumento } from "../sales/EditorDocumento";
import { RegistrarCobro } from "../sales/RegistrarCobro";
import { usar_contexto } from "./contexto";
import { anfitrion_falso, ConAjustes, type AnfitrionFalso } from "./prueba_dom";

const TEXTO = "Revisá la fecha: tiene que ser un día del calendario entre 1900 y 2999.";

const LECTURAS: [string, unknown[]][] = [
  ["FROM cuenzo_cuentas_banco", [{ id: "b1", nombre: "BCR", tipo: "banco", moneda: "CRC", activa: 1, saldo_c: 0, por_conciliar: 0, cuenta_contable_id: "cc-b1" }]],
  ["FROM cuenzo_categorias", [{ id: "cat-otros-gastos", nombre: "Otros gastos", tipo: "egreso", activa: 1, cuenta_contable_id: "cc-5.4.02" }]],
  ["FROM cuenzo_clientes", [{ id: "c1", nombre: "Ana", dias_credito: 0, moneda: null, archivado: 0 }]],
  ["FROM cuenzo_impuestos", [{ id: "imp-13", nombre: "IVA 13 %", tasa: 13, codigo: null, por_defecto: 1, activo: 1 }]],
  ["FROM cuenzo_cuentas_contables", [{ id: "cc-1.1.04", codigo: "1.1.04", nombre: "Documentos", tipo: "activo", activa: 1, padre_id: null }]],
];

function host(): AnfitrionFalso {
  return anfitrion_falso({
    cuenzo_consultar: (args: { sql: string }) => LECTURAS.find(([f]) => args.sql.includes(f))?.[1] ?? [],
    cuenzo_ejecutar: [],
  });
}

const factura = { id: "f1", tipo: "factura", numero: "FAC-00001", cliente_id: "c1", cliente: "Ana", moneda: "CRC", estado: "emitida", total_c: 10_000, aplicado_c: 0 } as FilaDocumento;
const gasto = { id: "g1", descripcion: "Papel", moneda: "CRC", total_c: 10_000, pagado_c: 0, estado: "pendiente" } as FilaGasto;

function EnImpuestos(props: { vista: string }) {
  const { irA, vista } = usar_contexto();
  useEffect(() => irA("impuestos", props.vista), []);
  return vista === props.vista ? <PantallaImpuestos /> : null;
}

const escribir = (el: Element, texto: string) => fireEvent.input(el, { target: { value: texto } });
const por_nombre = (nombre: string) => document.querySelector(`[name='${nombre}']`)!;

interface Formulario {
  nombre: string;
  vista: () => ComponentChildren;
  /** The label the date field starts with, and which of those fields it is. */
  fecha: string;
  indice?: number;
  boton: string;
  /** Fills the rest of the form so that only the date can stop the save. */
  llenar?: () => Promise<void> | void;
}

const FORMULARIOS: Formulario[] = [
  {
    nombre: "a new expense",
    vista: () => <NuevoGasto alCerrar={() => undefined} />,
    fecha: "Fecha",
    boton: "Registrar gasto",
    llenar: () => {
      escribir(por_nombre("descripcion"), "Papel");
      escribir(por_nombre("monto"), "100");
    },
  },
  {
    nombre: "a new invoice",
    vista: () => <EditorDocumento tipo="factura" alCerrar={() => undefined} />,
    fecha: "Fecha",
    boton: "Guardar borrador",
    llenar: async () => {
      await screen.findByRole("option", { name: "Ana" });
      fireEvent.change(screen.getByRole("combobox", { name: "Cliente" }), { target: { value: "c1" } });
      escribir(screen.getByLabelText("Descripción"), "Asesoría");
      escribir(screen.getByLabelText("Precio"), "100");
    },
  },
  { nombre: "a receipt", vista: () => <RegistrarCobro factura={factura} alCerrar={() => undefined} />, fecha: "Fecha", boton: "Registrar cobro recibido", llenar: () => void fireEvent.change(por_nombre("confirmo"), { target: { checked: true } }) },
  { nombre: "a payment", vista: () => <PagarGasto gasto={gasto} alCerrar={() => undefined} />, fecha: "Fecha", boton: "Registrar pago", llenar: () => escribir(por_nombre("referencia"), "T-1") },
  { nombre: "a movement", vista: () => <NuevoMovimiento alCerrar={() => undefined} />, fecha: "Fecha", boton: "Guardar", llenar: () => escribir(por_nombre("monto"), "100") },
  {
    nombre: "a new account's opening balance",
    vista: () => <FichaCuentaBanco cuenta={null} alCerrar={() => undefined} />,
    fecha: "Fecha del saldo",
    boton: "Guardar",
    llenar: () => {
      escribir(por_nombre("nombre"), "BCR");
      escribir(por_nombre("saldo"), "1000");
    },
  },
  { nombre: "the opening balances of the books", vista: () => <SaldosIniciales />, fecha: "Fecha", boton: "Guardar saldo inicial" },
  { nombre: "an exchange rate", vista: () => <EnImpuestos vista="cambio" />, fecha: "Fecha", boton: "Agregar", llenar: () => escribir(screen.getByLabelText(/^Tasa/), "505") },
  { nombre: "a fiscal record's start", vista: () => <EnImpuestos vista="declaraciones" />, fecha: "Desde", boton: "Agregar", llenar: () => escribir(screen.getByLabelText(/^Monto/), "100") },
  { nombre: "a fiscal record's end", vista: () => <EnImpuestos vista="declaraciones" />, fecha: "Hasta", boton: "Agregar", llenar: () => escribir(screen.getByLabelText(/^Monto/), "100") },
  {
    nombre: "a budget's start",
    vista: () => <FichaPresupuesto inicial={{ ...presupuesto_nuevo("CRC"), nombre: "Marzo", monto_c: 10_000 }} alCerrar={() => undefined} />,
    fecha: "Desde",
    boton: "Guardar",
  },
  {
    nombre: "a budget's end",
    vista: () => <FichaPresupuesto inicial={{ ...presupuesto_nuevo("CRC"), nombre: "Marzo", monto_c: 10_000 }} alCerrar={() => undefined} />,
    fecha: "Hasta",
    boton: "Guardar",
  },
];

afterEach(() => {
  cleanup();
  olvidar_roles();
});

/** The calls that reach the data layer (the log is not one). */
const llamadas = (h: AnfitrionFalso) => h.llamadas.filter((l) => l.comando !== "cuenzo_bitacora_anotar").length;

describe("a date field that is not a day", () => {
  it.each(FORMULARIOS.map((f) => [f.nombre, f] as const))("%s: says so at the field and saves nothing", async (_n, f) => {
    const h = host();
    render(<ConAjustes>{f.vista()}</ConAjustes>);
    const campo = (await screen.findAllByLabelText(new RegExp("^" + f.fecha)))[f.indice ?? 0] as HTMLInputElement;
    await f.llenar?.();
    await new Promise((r) => setTimeout(r, 50));
    const valido = campo.value;
    escribir(campo, "");
    const boton = screen.getByRole("button", { name: f.boton });
    const antes = llamadas(h);
    fireEvent.click(boton);
    await waitFor(() => expect(campo.closest(".campo")!.querySelector(".campo-error")?.textContent).toBe(TEXTO));
    await new Promise((r) => setTimeout(r, 50));
    expect(llamadas(h)).toBe(antes);
    expect(h.llamadas.some((l) => l.comando === "cuenzo_ejecutar")).toBe(false);

    escribir(campo, valido === "" ? "2026-03-10" : valido);
    await waitFor(() => expect(campo.closest(".campo")!.querySelector(".campo-error")).toBeNull());
    fireEvent.click(boton);
    await waitFor(() => expect(llamadas(h)).toBeGreaterThan(antes));
  });
});
