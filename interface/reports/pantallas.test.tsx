// @vitest-environment happy-dom
// The report and tax screens' own rules, over a host that answers reads from fixed rows.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";

import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { useEffect } from "preact/hooks";
import { afterEach, describe, expect, it } from "vitest";

import { formato_dinero } from "../ledger/valores";
import { tablas_renta_por_defecto } from "../shell/ajustes";
import { usar_contexto } from "../shell/contexto";
import { ConAjustes, anfitrion_falso } from "../shell/prueba_dom";
import type { Args } from "../shell/puente";
import { PantallaImpuestos, vista_impuestos } from "./PantallaImpuestos";
import { SQL_MONEDAS, SQL_SALDOS } from "./estados";
import { SITIO_HACIENDA, mes_iva_por_defecto } from "./PestanaIva";
import { PantallaReportes, monedas_de_reporte, periodo_rapido } from "./PantallaReportes";

afterEach(cleanup);

/** A host whose reads answer by a fragment of their SQL; other commands by name. */
function anfitrion(lecturas: [string, unknown[]][], otros: Record<string, unknown> = {}) {
  return anfitrion_falso({
    cuenzo_consultar: (args: Args) => lecturas.find(([f]) => String(args["sql"]).includes(f))?.[1] ?? [],
    cuenzo_ejecutar: [],
    cuenzo_abrir_enlace: null,
    ...otros,
  });
}

const saldo = (codigo: string, tipo: string, debe_c: number, haber_c: number) => ({
  id: "cc-" + codigo, codigo, nombre: "Cuenta " + codigo, tipo, subtipo: null, padre_id: null, debe_c, haber_c,
});

describe("the reports screen's rules", () => {
  it.each([
    ["mes", "2026-08-20", "2026-08-01"],
    ["trimestre", "2026-08-20", "2026-07-01"],
    ["trimestre", "2026-03-31", "2026-01-01"],
    ["trimestre", "2026-12-01", "2026-10-01"],
    ["anio", "2026-08-20", "2026-01-01"],
  ] as const)("the %s button on %s starts the period on %s", (cual, dia, desde) => {
    expect(periodo_rapido(cual, dia)).toEqual({ desde, hasta: dia });
  });

  it("lists the main currency first, then each currency with entries once", () => {
    expect(monedas_de_reporte("CRC", ["USD"])).toEqual(["CRC", "USD"]);
    expect(monedas_de_reporte("CRC", ["CRC", "EUR", "USD"])).toEqual(["CRC", "EUR", "USD"]);
  });

  it("shows the balance sheet with the accumulated result row and says the books balance", async () => {
    anfitrion([
      [SQL_SALDOS, [saldo("1.1.02", "activo", 600_000, 0), saldo("3.1", "patrimonio", 0, 500_000),
        saldo("4.1.02", "ingreso", 0, 100_000)]],
      [SQL_MONEDAS, [{ moneda: "CRC" }]],
    ]);
    render(<ConAjustes><PantallaReportes /></ConAjustes>);
    fireEvent.click(await screen.findByRole("tab", { name: "Balance general" }));
    expect(await screen.findByText("Los libros cuadran.")).toBeTruthy();
    expect(screen.getByText("3.4* · Resultado acumulado")).toBeTruthy();
    expect(screen.getByText(/^\* El resultado acumulado no es una cuenta: son tus ingresos menos tus gastos/)).toBeTruthy();
    expect(screen.getByText("Fecha de corte")).toBeTruthy();
    expect(screen.queryByText("Desde")).toBeNull();
  });

  it("shows the four cash-flow tiles for a period without movements, and the empty state of a statement", async () => {
    anfitrion([["coalesce(sum(l.debe_c - l.haber_c)", [{ monto_c: 0 }]]]);
    render(<ConAjustes><PantallaReportes /></ConAjustes>);
    expect(await screen.findByText("Todavía no hay movimientos en este período")).toBeTruthy();
    fireEvent.click(screen.getByRole("tab", { name: "Flujo de efectivo" }));
    await waitFor(() => expect(document.querySelectorAll(".cifra")).toHaveLength(4));
  });

  it("shows the net of transfers to a card as its own tile, so the tiles add up to the closing balance", async () => {
    anfitrion([
      ["AND l.asiento_fecha < ?", [{ monto_c: 265_000_000 }]],
      [
        "GROUP BY 1, 2 ORDER BY 1, 2",
        [
          { clase: "flujo", origen: "cobro", entradas_c: 103_138_027, salidas_c: 93_244_567, neto_c: 9_893_460 },
          { clase: "traslado", origen: "traslado", entradas_c: 5_000_000, salidas_c: 20_000_000, neto_c: -15_000_000 },
        ],
      ],
    ]);
    render(<ConAjustes><PantallaReportes /></ConAjustes>);
    fireEvent.click(await screen.findByRole("tab", { name: "Flujo de efectivo" }));
    const tile = await screen.findByText("Traslados a tarjetas y desde ellas");
    expect(tile.closest(".cifra")!.textContent).toContain(formato_dinero(-15_000_000, "CRC"));
    expect(screen.getByText("Saldo final").closest(".cifra")!.textContent).toContain(formato_dinero(259_893_460, "CRC"));
  });

  it("saves the CSV of the view shown under its name, with a notice only when the file was saved", async () => {
    let respuesta = false;
    const host = anfitrion(
      [[SQL_SALDOS, [saldo("4.1.02", "ingreso", 0, 100_000), saldo("5.2.03", "gasto", 40_000, 0)]]],
      { cuenzo_exportar: () => respuesta },
    );
    render(<ConAjustes><PantallaReportes /></ConAjustes>);
    await screen.findByText("4.1.02 · Cuenta 4.1.02");
    fireEvent.click(screen.getByRole("button", { name: "Exportar CSV" }));
    await waitFor(() => expect(host.llamadas.some((l) => l.comando === "cuenzo_exportar")).toBe(true));
    const llamada = host.llamadas.find((l) => l.comando === "cuenzo_exportar")!;
    const anio = new Date().getFullYear();
    expect(String(llamada.args["nombre"])).toMatch(new RegExp(`^ardel-cuenzo-resultados-${anio}-01-01-\\d{4}-\\d{2}-\\d{2}\\.csv$`));
    expect(llamada.args["contenido"]).toBe(
      "Cuenta,Monto\n4.1.02 Cuenta 4.1.02,1000.00\nTotal de ingresos,1000.00\n5.2.03 Cuenta 5.2.03,400.00\n" +
        "Total de gastos,400.00\nResultado,600.00",
    );
    expect(screen.queryByText("Listo: el archivo quedó guardado.")).toBeNull();
    respuesta = true;
    fireEvent.click(screen.getByRole("button", { name: "Exportar CSV" }));
    expect(await screen.findByText("Listo: el archivo quedó guardado.")).toBeTruthy();
  });
});

describe("figures shown only for the filters they were read for", () => {
  /** A host whose statement reads answer with `filas`, or wait for `soltar`, or fail, as `modo` says. */
  function anfitrion_controlado() {
    const pendientes: (() => void)[] = [];
    const estado = {
      modo: "responder" as "responder" | "esperar" | "fallar",
      soltar: () => {
        estado.modo = "responder";
        pendientes.splice(0).forEach((f) => f());
      },
    };
    const host = anfitrion([], {
      cuenzo_exportar: true,
      cuenzo_consultar: (args: Args) => {
        const sql = String(args["sql"]);
        if (sql === SQL_MONEDAS) return [{ moneda: "CRC" }, { moneda: "USD" }];
        if (sql !== SQL_SALDOS) return [];
        const moneda = (args["params"] as unknown[]).includes("USD") ? "USD" : "CRC";
        const filas = [saldo(moneda === "USD" ? "4.1.09" : "4.1.02", "ingreso", 0, 100_000)];
        if (estado.modo === "fallar") throw new Error("sentencia 1: disk I/O error");
        if (estado.modo === "esperar") return new Promise((r) => pendientes.push(() => r(filas)));
        return filas;
      },
    });
    return { host, estado };
  }

  const exportado = async (host: ReturnType<typeof anfitrion>) => {
    const antes = host.llamadas.filter((l) => l.comando === "cuenzo_exportar").length;
    fireEvent.click(screen.getByRole("button", { name: "Exportar CSV" }));
    await waitFor(() => expect(host.llamadas.filter((l) => l.comando === "cuenzo_exportar")).toHaveLength(antes + 1));
    return host.llamadas.filter((l) => l.comando === "cuenzo_exportar").at(-1)!.args["contenido"];
  };

  it("hides and never exports the old currency's figures while the new one loads", async () => {
    const { host, estado } = anfitrion_controlado();
    render(<ConAjustes ajustes={{ monedas: ["CRC", "USD"] }}><PantallaReportes /></ConAjustes>);
    await screen.findByText("4.1.02 · Cuenta 4.1.02");
    estado.modo = "esperar";
    fireEvent.change(await screen.findByDisplayValue("CRC"), { target: { value: "USD" } });
    await waitFor(() => expect(screen.queryByText("4.1.02 · Cuenta 4.1.02")).toBeNull());
    expect(screen.queryByText(/\$|USD/, { selector: ".num, td" })).toBeNull();
    expect(await exportado(host)).toBe("");
    estado.soltar();
    expect(await screen.findByText("4.1.09 · Cuenta 4.1.09")).toBeTruthy();
    expect(await exportado(host)).toContain("4.1.09 Cuenta 4.1.09,1000.00");
  });

  it("after a failed reload shows the error alone and exports the empty file", async () => {
    const { host, estado } = anfitrion_controlado();
    render(<ConAjustes><PantallaReportes /></ConAjustes>);
    await screen.findByText("4.1.02 · Cuenta 4.1.02");
    estado.modo = "fallar";
    fireEvent.click(screen.getByRole("button", { name: "Este mes" }));
    await waitFor(() => expect(document.querySelector(".caja-aviso.error, .caja.error, [class*='error']")).toBeTruthy());
    expect(screen.queryByText("4.1.02 · Cuenta 4.1.02")).toBeNull();
    expect(await exportado(host)).toBe("");
  });

  it("hides the IVA of the month before while another month loads", async () => {
    const espera: { soltar: (() => void)[]; activa: boolean } = { soltar: [], activa: false };
    anfitrion([], {
      cuenzo_consultar: () => (espera.activa ? new Promise((r) => espera.soltar.push(() => r([]))) : []),
    });
    render(<ConAjustes><PantallaImpuestosEn vista="iva" /></ConAjustes>);
    await screen.findByText("IVA de tus facturas (débito fiscal)");
    espera.activa = true;
    fireEvent.input(document.querySelector("input[type=month]")!, { target: { value: "2025-11" } });
    await waitFor(() => expect(screen.queryByText("IVA de tus facturas (débito fiscal)")).toBeNull());
    espera.activa = false;
    espera.soltar.forEach((f) => f());
    expect(await screen.findByText("IVA de tus facturas (débito fiscal)")).toBeTruthy();
  });

});

describe("the tax screen's rules", () => {
  it("shows the IVA tab for no view or a view it does not know", () => {
    expect([vista_impuestos(null), vista_impuestos("nada"), vista_impuestos("cambio")]).toEqual(["iva", "iva", "cambio"]);
  });

  it("starts the IVA tab on the month before, December of last year in January", () => {
    expect(mes_iva_por_defecto("2026-01-15")).toBe("2025-12");
    expect(mes_iva_por_defecto("2026-03-31")).toBe("2026-02");
  });

  it("opens the tax authority's site, whose host is on the host's link allow-list", async () => {
    const valores = readFileSync(join(dirname(expect.getState().testPath!), "..", "..", "config", "valores.cmake"), "utf8");
    expect(valores).toContain(`"${new URL(SITIO_HACIENDA).host}"`);
    const host = anfitrion([]);
    render(<ConAjustes><PantallaImpuestos /></ConAjustes>);
    fireEvent.click(await screen.findByRole("button", { name: "Ir a Hacienda" }));
    await waitFor(() => expect(host.llamadas.find((l) => l.comando === "cuenzo_abrir_enlace")?.args).toEqual({ url: SITIO_HACIENDA }));
    expect(screen.getByText("Saldo a favor para el próximo mes")).toBeTruthy();
  });

  it("shows beside the income-tax estimate what movements recorded, and says how to count it", async () => {
    anfitrion([["INDEXED BY cuenzo_asientos_origen", [
      { tipo: "ingreso", moneda: "CRC", fecha: "2026-02-01", monto_c: 78_944_000 },
      { tipo: "gasto", moneda: "CRC", fecha: "2026-02-02", monto_c: 63_344_000 },
    ]]]);
    render(<ConAjustes><PantallaImpuestosEn vista="renta" /></ConAjustes>);
    const ingresos = await screen.findByText("Ingresos registrados como movimientos");
    expect(ingresos.closest(".fila-dato")!.textContent).toContain(formato_dinero(78_944_000, "CRC"));
    expect(screen.getByText("Gastos registrados como movimientos").closest(".fila-dato")!.textContent)
      .toContain(formato_dinero(63_344_000, "CRC"));
    expect(screen.getByText(/registrá la venta como factura y el costo como gasto con su factura/)).toBeTruthy();
  });

  it("says on the IVA tab that income recorded as movements carries no IVA", async () => {
    anfitrion([]);
    render(<ConAjustes><PantallaImpuestosEn vista="iva" /></ConAjustes>);
    expect(await screen.findByText(/no llevan IVA y no están en el débito fiscal/)).toBeTruthy();
  });

  it("shows 20 when 25 children are typed", async () => {
    anfitrion([]);
    render(<ConAjustes ajustes={{ contribuyente: "fisica" }}><PantallaImpuestosEn vista="perfil" /></ConAjustes>);
    const campo = (await screen.findByLabelText("Hijos a cargo")) as HTMLInputElement;
    fireEvent.input(campo, { target: { value: "25" } });
    await waitFor(() => expect(campo.value).toBe("20"));
  });

  it("heads each bracket table with a capital, as a heading reads", async () => {
    anfitrion([]);
    render(<ConAjustes><PantallaImpuestosEn vista="tarifas" /></ConAjustes>);
    await screen.findAllByLabelText("Tasa");
    expect(Array.from(document.querySelectorAll("h3"), (h) => h.textContent)).toEqual([
      "Persona física con actividad lucrativa",
      "Persona jurídica pequeña (pyme)",
      "Persona jurídica",
    ]);
  });

  it.each([
    ["a rate", "Tasa", "-5"],
    ["a limit", "Hasta", "-100,00"],
  ])("refuses %s below 0 at its field and stores nothing", async (_, etiqueta, texto) => {
    const host = anfitrion([]);
    render(<ConAjustes><PantallaImpuestosEn vista="tarifas" /></ConAjustes>);
    const campo = (await screen.findAllByLabelText(etiqueta))[0] as HTMLInputElement;
    fireEvent.input(campo, { target: { value: texto } });
    fireEvent.click(screen.getByRole("button", { name: "Guardar tarifas" }));
    expect(await screen.findByText("No puede ser negativo: escribí 0 o más.")).toBeTruthy();
    expect(campo.getAttribute("aria-invalid")).toBe("true");
    expect(host.llamadas.some((l) => l.comando === "cuenzo_ejecutar")).toBe(false);
    fireEvent.input(campo, { target: { value: "5" } });
    fireEvent.click(screen.getByRole("button", { name: "Guardar tarifas" }));
    await waitFor(() => expect(host.llamadas.some((l) => l.comando === "cuenzo_ejecutar")).toBe(true));
    expect(screen.queryByText("No puede ser negativo: escribí 0 o más.")).toBeNull();
  });

  it("puts the official brackets back into the form only: nothing is stored until saved", async () => {
    const host = anfitrion([]);
    const propias = { ...tablas_renta_por_defecto, juridica: [{ hasta_c: null, tasa: 25 }] };
    render(<ConAjustes ajustes={{ tablas: propias }}><PantallaImpuestosEn vista="tarifas" /></ConAjustes>);
    const tasas = await screen.findAllByLabelText("Tasa");
    expect((tasas.at(-1) as HTMLInputElement).value).toBe("25");
    fireEvent.click(screen.getByRole("button", { name: "Volver a las oficiales de 2026" }));
    await waitFor(() => expect((screen.getAllByLabelText("Tasa").at(-1) as HTMLInputElement).value).toBe("30"));
    expect(host.llamadas.some((l) => l.comando === "cuenzo_ejecutar")).toBe(false);
  });
});

/** The tax screen opened on a tab (the context's view comes from the navigation). */
function PantallaImpuestosEn(props: { vista: string }) {
  return <Navegar vista={props.vista} />;
}

function Navegar(props: { vista: string }) {
  const { irA, vista } = usar_contexto();
  useEffect(() => irA("impuestos", props.vista), []);
  return vista === props.vista ? <PantallaImpuestos /> : null;
}
