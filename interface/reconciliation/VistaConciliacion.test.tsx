// The reconciliation tab over the real host: a statement uploaded through a scripted file dialog,
// reviewed and stored, a second upload caught as duplicates, the columns mapped by hand, and a
// suggested match accepted.
import "../shell/prueba_dom_nodo";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/preact";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { auditar_libros } from "../audit/auditoria_libros";
import { leer_filas } from "../ledger/datos";
import { formato_dinero, formato_fecha } from "../ledger/valores";
import { abrir_libros_prueba, libros_disponibles, type LibrosPrueba } from "../ledger/prueba_libros";
import { ConAjustes } from "../shell/prueba_dom";
import { crear_cuenta_banco } from "../accounts";
import { registrar_gasto } from "../expenses";
import { crear_cuenta_prueba, linea_prueba, movimiento_prueba, ruta_extracto } from "./prueba_conciliacion";
import { VistaConciliacion } from "./VistaConciliacion";

const listo = await libros_disponibles();

/** An amount of a colones account and a date as the review shows them: the program's own formats (its
 * no-break spaces as the text queries read them, as spaces). */
const monto = (centavos: number) => formato_dinero(centavos, "CRC", "es-CR").replace(/\s/gu, " ");
const dia = (iso: string) => formato_fecha(iso, "es-CR");

const temporales: string[] = [];
/** A file written for one test in a temporary folder of its own (removed after the tests). */
function archivo_temporal(nombre: string, contenido: string): string {
  const carpeta = mkdtempSync(join(tmpdir(), "cuenzo-extracto-"));
  temporales.push(carpeta);
  const ruta = join(carpeta, nombre);
  writeFileSync(ruta, contenido);
  return ruta;
}

const boton = (nombre: string | RegExp) => screen.getByRole("button", { name: nombre });
const dialogo = () => screen.getByRole("dialog");
const aviso = (texto: string | RegExp) => waitFor(() => expect(screen.getByText(texto)).toBeTruthy(), { timeout: 5000 });
const select = (nombre: string) => document.querySelector<HTMLSelectElement>(`select[name="${nombre}"]`)!;
/** The statement lines drawn as rows of the tab's list. */
const tarjetas = () => Array.from(document.querySelectorAll<HTMLElement>(".lineas-extracto tbody tr.dato:not(.pendiente)"));

describe.skipIf(!listo)("VistaConciliacion", () => {
  let libros: LibrosPrueba;
  beforeAll(async () => {
    libros = await abrir_libros_prueba();
  });
  afterAll(async () => {
    await libros?.cerrar();
    for (const c of temporales) rmSync(c, { recursive: true, force: true });
  });
  afterEach(async () => {
    cleanup();
    expect(await auditar_libros()).toEqual([]);
  });

  const subir_listo = () =>
    waitFor(() => expect((boton("Subir estado de cuenta") as HTMLButtonElement).disabled).toBe(false), { timeout: 5000 });
  /** Uploads a fixture of extractos/ by name, or any file by its absolute path. */
  const subir = async (archivo: string) => {
    await subir_listo();
    await libros.puente.puente.dialogo(archivo.startsWith("/") ? archivo : ruta_extracto(archivo));
    fireEvent.click(boton("Subir estado de cuenta"));
    await waitFor(() => expect(dialogo()).toBeTruthy(), { timeout: 5000 });
  };

  it("asks for an account first when there is none", async () => {
    render(<ConAjustes><VistaConciliacion /></ConAjustes>);
    await aviso("Primero agregá tu cuenta de banco en la pestaña Cuentas.");
    expect(screen.queryByRole("button", { name: "Subir estado de cuenta" })).toBeNull();
  });

  it("uploads, reviews and stores a statement, catches it as duplicates the second time, and accepts a suggested match", async () => {
    const cuenta = await crear_cuenta_prueba("Banco Nacional colones");
    const mov = await movimiento_prueba(cuenta, "egreso", 4500000, "2026-03-04", "Luz de marzo");
    render(<ConAjustes><VistaConciliacion /></ConAjustes>);
    await aviso("Nada por conciliar");

    await subir("f1_debitos_creditos.csv");
    const d = within(dialogo());
    expect(d.getByText("Revisar f1_debitos_creditos.csv")).toBeTruthy();
    const elegidos = ["fecha", "descripcion", "monto", "debito", "credito", "referencia"].map(
      (c) => select(`columna-${c}`).selectedOptions[0]!.textContent,
    );
    expect(elegidos).toEqual(["Fecha", "Descripción", "Omitir esta columna", "Débito", "Crédito", "Omitir esta columna"]);
    expect(d.getByText(monto(15_000_000))).toBeTruthy();
    expect(d.getByText(monto(-4_500_000))).toBeTruthy();
    expect(d.queryByText("Ya estaba: guardarla igual")).toBeNull();
    fireEvent.click(d.getByRole("button", { name: "Guardar las líneas" }));
    await aviso("Listo: se guardaron 2 líneas.");
    await waitFor(() => expect(tarjetas()).toHaveLength(2));
    expect(screen.queryByRole("dialog")).toBeNull();
    // An outflow reads with the money format's own minus sign, as every amount on screen does.
    expect(tarjetas()[0]!.textContent).toMatch(/^-₡/);
    expect(tarjetas()[1]!.textContent).toMatch(/^\+/);

    // The same file again: both rows are possible duplicates, unticked, and nothing is stored.
    await subir("f1_debitos_creditos.csv");
    expect(within(dialogo()).getAllByText("Ya estaba: guardarla igual")).toHaveLength(2);
    expect(Array.from(dialogo().querySelectorAll<HTMLInputElement>("input[type=checkbox]")).map((c) => c.checked)).toEqual([false, false]);
    fireEvent.click(within(dialogo()).getByRole("button", { name: "Guardar las líneas" }));
    await aviso("Listo: se guardaron 0 líneas.");
    expect(await leer_filas("SELECT id FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ?", [cuenta])).toHaveLength(2);

    // The expense line: its movement two days earlier is suggested; accepting it takes the line off Pendiente.
    const salida = tarjetas().find((t) => t.textContent!.includes("Pago de luz"))!;
    fireEvent.click(within(salida).getByRole("button", { name: "Buscar coincidencia" }));
    // The candidates open in a dialog headed by the line, which closes once the line is reconciled.
    await waitFor(() => expect(within(dialogo()).getByText("Sugerida")).toBeTruthy());
    expect(dialogo().textContent).toContain("Pago de luz");
    expect(within(dialogo()).getByText("2 días de diferencia")).toBeTruthy();
    expect(within(dialogo()).getByText("Luz de marzo")).toBeTruthy();
    fireEvent.click(within(dialogo()).getByRole("button", { name: "Es este" }));
    await aviso("Listo: quedó conciliada.");
    await waitFor(() => expect(tarjetas()).toHaveLength(1));
    expect(screen.queryByRole("dialog")).toBeNull();
    const filas = await leer_filas<{ estado: string; movimiento_id: string }>(
      "SELECT estado, movimiento_id FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ? AND monto_c < 0", [cuenta]);
    expect(filas).toEqual([{ estado: "conciliada", movimiento_id: mov }]);

    // Under Conciliada it shows its badge and can be corrected back to pending.
    fireEvent.change(select("conciliacion-estado"), { target: { value: "conciliada" } });
    await waitFor(() => expect(tarjetas().map((t) => t.textContent!.includes("Conciliada"))).toEqual([true]));
    fireEvent.click(within(tarjetas()[0]!).getByRole("button", { name: "Corregir" }));
    await aviso("Listo, quedó guardado.");
    await waitFor(() => expect(tarjetas()).toHaveLength(0));
    fireEvent.change(select("conciliacion-estado"), { target: { value: "" } });
    await waitFor(() => expect(tarjetas()).toHaveLength(2));
  });

  it("lets the user map the date column by hand, and lists at most 8 row errors", async () => {
    const cuenta = await crear_cuenta_prueba("AAA primera cuenta");
    render(<ConAjustes><VistaConciliacion /></ConAjustes>);
    await waitFor(() => expect(select("conciliacion-cuenta").value).toBe(cuenta));

    await subir("f6_sin_fecha.csv");
    // A header naming no date column is said as such, not as an error of its row.
    expect(within(dialogo()).getByText("Faltan columnas")).toBeTruthy();
    expect(within(dialogo()).getByText("Los títulos del archivo no nombran una columna de fecha: elegila arriba.")).toBeTruthy();
    expect(within(dialogo()).queryByText(/no se pud/)).toBeNull();
    expect((within(dialogo()).getByRole("button", { name: "Guardar las líneas" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(select("columna-fecha"), { target: { value: "0" } });
    await waitFor(() => expect(within(dialogo()).getByText(monto(10_000))).toBeTruthy());
    expect(within(dialogo()).queryByText("Faltan columnas")).toBeNull();
    expect((within(dialogo()).getByRole("button", { name: "Guardar las líneas" }) as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(within(dialogo()).getByRole("button", { name: "Cancelar" }));
    expect(screen.queryByRole("dialog")).toBeNull();

    await subir("f5_errores_fila.csv");
    expect(within(dialogo()).getByText("6 filas no se pudieron leer")).toBeTruthy();
    expect(within(dialogo()).getByText(
      "fila 2: fecha no válida · fila 3: fecha no válida · fila 4: fecha no válida · fila 5: monto vacío o no válido · " +
        "fila 6: monto vacío o no válido · fila 8: monto vacío o no válido",
    )).toBeTruthy();
    fireEvent.click(within(dialogo()).getByRole("button", { name: "Cancelar" }));
    expect(await leer_filas("SELECT id FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ?", [cuenta])).toEqual([]);

    // Nine unreadable rows: the notice counts nine and lists the first eight.
    await subir(archivo_temporal("nueve.csv", ["Fecha;Monto", ...Array.from({ length: 9 }, (_, i) => `2026-02-3${i % 2};${i + 1},00`),
      "2026-03-01;5,00"].join("\n")));
    expect(within(dialogo()).getByText("9 filas no se pudieron leer")).toBeTruthy();
    expect(within(dialogo()).getByText(Array.from({ length: 8 }, (_, i) => `fila ${i + 2}: fecha no válida`).join(" · "))).toBeTruthy();
    fireEvent.click(within(dialogo()).getByRole("button", { name: "Cancelar" }));

    // One line stored is said in the singular.
    await subir(archivo_temporal("una.csv", "Fecha;Descripción;Monto\n2026-03-02;Pan;-5,00\n"));
    fireEvent.click(within(dialogo()).getByRole("button", { name: "Guardar las líneas" }));
    await aviso("Listo: se guardó 1 línea.");

    // A ticked duplicate stays ticked when a column is changed, and is stored.
    await subir("f8_repetidas.csv");
    // The second coffee repeats the first in this file: it is not said to be stored already.
    expect(within(dialogo()).getByText("Aparece dos veces en este archivo: guardarla igual")).toBeTruthy();
    expect(within(dialogo()).queryByText("Ya estaba: guardarla igual")).toBeNull();
    const casilla = () => dialogo().querySelector<HTMLInputElement>("input[name=duplicada-3]")!;
    fireEvent.click(casilla());
    expect(casilla().checked).toBe(true);
    fireEvent.change(select("columna-referencia"), { target: { value: "1" } });
    await waitFor(() => expect(select("columna-referencia").value).toBe("1"));
    expect(casilla().checked).toBe(true);
    fireEvent.change(select("columna-referencia"), { target: { value: "-1" } });
    await waitFor(() => expect(select("columna-referencia").value).toBe("-1"));
    fireEvent.click(within(dialogo()).getByRole("button", { name: "Guardar las líneas" }));
    await aviso("Listo: se guardaron 2 líneas.");
    expect(await leer_filas("SELECT huella FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ? ORDER BY huella", [cuenta])).toEqual([
      { huella: "2026-03-01|-150000|cafe|" },
      { huella: "2026-03-01|-150000|cafe||f8_repetidas.csv|3" },
      { huella: "2026-03-02|-500|pan|" },
    ]);
  });

  it("reads a bank export below its account summary with no column chosen by hand, and lets the type column be left out", async () => {
    const cuenta = await crear_cuenta_prueba("AAB exportación del banco");
    render(<ConAjustes><VistaConciliacion /></ConAjustes>);
    await waitFor(() => expect(Array.from(select("conciliacion-cuenta").options).some((o) => o.value === cuenta)).toBe(true));
    fireEvent.change(select("conciliacion-cuenta"), { target: { value: cuenta } });
    await aviso("Nada por conciliar");
    await subir(archivo_temporal("exportacion.csv", [
      "Número de cliente;Nombre;Moneda;Saldo inicial",
      "0012345;ANA MORA;CRC;1.250.000,00",
      "",
      "Fecha de la transacción;Descripción de la transacción;Monto de la transacción;Tipo de movimiento;Saldo",
      "05/03/2026;Compra supermercado;25.000,00;Débito;1.225.000,00",
      "06/03/2026;Devolución de compra;3.000,00;Devolución;1.228.000,00",
    ].join("\n")));
    const d = within(dialogo());
    expect(d.getByText("Los títulos de las columnas están en la fila 4. Líneas de arriba pasadas por alto: 2.")).toBeTruthy();
    const elegidos = () => ["fecha", "descripcion", "monto", "debito", "credito", "referencia", "tipo"].map(
      (c) => select(`columna-${c}`).selectedOptions[0]!.textContent,
    );
    expect(elegidos()).toEqual(["Fecha de la transacción", "Descripción de la transacción", "Monto de la transacción",
      "Omitir esta columna", "Omitir esta columna", "Omitir esta columna", "Tipo de movimiento"]);
    expect(Array.from(select("columna-tipo").options).map((o) => o.textContent)).toEqual(["Omitir esta columna",
      "Fecha de la transacción", "Descripción de la transacción", "Monto de la transacción", "Tipo de movimiento", "Saldo"]);
    expect(d.getByText("Tipo (entrada o salida)")).toBeTruthy();
    expect(d.getByText(monto(-2_500_000))).toBeTruthy();
    expect(d.getByText(monto(300_000))).toBeTruthy();

    // Without the type column every amount keeps the sign it is written with; chosen again, the words count.
    fireEvent.change(select("columna-tipo"), { target: { value: "-1" } });
    await waitFor(() => expect(d.getByText(monto(2_500_000))).toBeTruthy());
    expect(d.getByText("Los títulos de las columnas están en la fila 4. Líneas de arriba pasadas por alto: 2.")).toBeTruthy();
    expect(elegidos()[6]).toBe("Omitir esta columna");
    fireEvent.change(select("columna-tipo"), { target: { value: "3" } });
    await waitFor(() => expect(d.getByText(monto(-2_500_000))).toBeTruthy());
    fireEvent.click(d.getByRole("button", { name: "Guardar las líneas" }));
    await aviso("Listo: se guardaron 2 líneas.");
    expect(await leer_filas("SELECT fecha, monto_c, descripcion FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ? ORDER BY fecha",
      [cuenta])).toEqual([
      { fecha: "2026-03-05", monto_c: -2_500_000, descripcion: "Compra supermercado" },
      { fecha: "2026-03-06", monto_c: 300_000, descripcion: "Devolución de compra" },
    ]);

    // Thousands of empty columns at the end of the header are not offered.
    await subir(archivo_temporal("relleno.csv", "Fecha;Monto" + ";".repeat(5_000) + "\n2026-03-07;5,00\n"));
    expect(Array.from(select("columna-monto").options).map((o) => o.textContent)).toEqual(["Omitir esta columna", "Fecha", "Monto"]);
    expect(within(dialogo()).queryByText(/pasadas por alto/)).toBeNull();
    fireEvent.click(within(dialogo()).getByRole("button", { name: "Cancelar" }));
  });

  it("stores the upload on the chosen account and shows a dollar account's lines in dollars", async () => {
    await crear_cuenta_prueba("BBB colones");
    const dolares = await crear_cuenta_prueba("BBC dólares", "USD");
    render(<ConAjustes><VistaConciliacion /></ConAjustes>);
    await waitFor(() => expect(Array.from(select("conciliacion-cuenta").options).some((o) => o.value === dolares)).toBe(true));
    fireEvent.change(select("conciliacion-cuenta"), { target: { value: dolares } });
    await aviso("Nada por conciliar");
    await subir("f2_comillas_ingles.csv");
    fireEvent.click(within(dialogo()).getByRole("button", { name: "Guardar las líneas" }));
    await aviso("Listo: se guardaron 2 líneas.");
    await waitFor(() => expect(tarjetas()).toHaveLength(2));
    const montos = tarjetas().map((t) => t.querySelector("strong")!.textContent);
    expect(montos).toEqual([formato_dinero(-1_250_000, "USD", "es-CR"), "+" + formato_dinero(123_456, "USD", "es-CR")]);
    expect(montos.join(" ")).not.toContain("\u2212");
    expect(montos.join(" ")).not.toContain("₡");
    expect(await leer_filas("SELECT id FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ?", [dolares])).toHaveLength(2);
  });

  it("turns a line into the payment of an open expense with «Registrar el pago»", async () => {
    const cuenta = await crear_cuenta_prueba("BBD pagos");
    const gasto = await registrar_gasto({ descripcion: "Hosting anual", categoria_id: "cat-servicios", fecha: "2026-01-15",
      moneda: "CRC", subtotal_c: 150_000, tasa: 0 });
    await linea_prueba(cuenta, "2026-03-01", -150_000, "Cargo Comisión SINPE");
    render(<ConAjustes><VistaConciliacion /></ConAjustes>);
    await waitFor(() => expect(Array.from(select("conciliacion-cuenta").options).some((o) => o.value === cuenta)).toBe(true));
    fireEvent.change(select("conciliacion-cuenta"), { target: { value: cuenta } });
    await waitFor(() => expect(tarjetas()).toHaveLength(1));
    fireEvent.click(within(tarjetas()[0]!).getByRole("button", { name: "Buscar coincidencia" }));
    await waitFor(() => expect(within(dialogo()).getByText("Gasto por pagar")).toBeTruthy());
    expect(within(dialogo()).queryByText("Sugerida")).toBeNull();
    expect(within(dialogo()).getByText("Hosting anual")).toBeTruthy();
    fireEvent.click(within(dialogo()).getByRole("button", { name: "Registrar el pago" }));
    await aviso("Listo: quedó conciliada.");
    await waitFor(() => expect(tarjetas()).toHaveLength(0));
    expect(await leer_filas("SELECT estado FROM cuenzo_gastos WHERE id = ?", [gasto])).toEqual([{ estado: "pagado" }]);
    // With its only line reconciled the account says so, not that there is nothing to start with.
    await aviso("Todo conciliado");
    expect(screen.queryByText("Nada por conciliar")).toBeNull();
    fireEvent.change(select("conciliacion-estado"), { target: { value: "ignorada" } });
    await aviso("Ninguna línea de esta cuenta está en ese estado.");
    expect(screen.queryByText("Todo conciliado")).toBeNull();
  });

  it("reads a card export month first with the card's signs, lets both be switched, and creates a movement only with a chosen category", async () => {
    const cuenta = await crear_cuenta_banco({ nombre: "AAD tarjeta", tipo: "tarjeta", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
    render(<ConAjustes><VistaConciliacion /></ConAjustes>);
    await waitFor(() => expect(Array.from(select("conciliacion-cuenta").options).some((o) => o.value === cuenta)).toBe(true));
    fireEvent.change(select("conciliacion-cuenta"), { target: { value: cuenta } });
    await aviso("Nada por conciliar");
    await subir(archivo_temporal("tarjeta.csv", [
      "Date,Description,Local,Dollars",
      '03/02/2026,Supermercado,"12,500.00",',
      "03/05/2026,Tienda en línea,,25.00",
      '03/15/2026,Pago recibido,"-43,430.00",',
    ].join("\r\n")));
    const d = within(dialogo());
    const casilla = () => dialogo().querySelector<HTMLInputElement>("input[name=cargos-positivos]")!;
    expect(d.getByText("Los cargos vienen en positivo")).toBeTruthy();
    expect(casilla().checked).toBe(true);
    expect(select("orden-fechas").value).toBe("mes");
    expect(d.getByText(/traen el mes antes del día/)).toBeTruthy();
    expect(d.getByText("1 fila no se pudo leer")).toBeTruthy();
    // The dollar purchase has no amount in colones: it says so, never read as colones.
    expect(d.getByText("fila 3: esta fila está en USD y la cuenta en CRC")).toBeTruthy();
    // The payment line is negative, so the charges are the positive amounts, and the notice says why.
    expect(d.getByText("Leímos los montos positivos como cargos (salidas) y los negativos como pagos (entradas), porque los pagos del archivo " +
      "traen el signo contrario al de los cargos. Si no es así, cambiá la casilla.")).toBeTruthy();
    expect(d.getByText(monto(-1_250_000))).toBeTruthy();
    expect(d.getByText(monto(4_343_000))).toBeTruthy();

    fireEvent.click(casilla());
    await waitFor(() => expect(d.getByText(monto(1_250_000))).toBeTruthy());
    expect(d.getByText(monto(-4_343_000))).toBeTruthy();
    fireEvent.click(casilla());
    await waitFor(() => expect(d.getByText(monto(-1_250_000))).toBeTruthy());
    fireEvent.change(select("orden-fechas"), { target: { value: "dia" } });
    await waitFor(() => expect(d.getByText("2 filas no se pudieron leer")).toBeTruthy());
    expect(d.getByText(dia("2026-02-03"))).toBeTruthy();
    expect(d.queryByText(/traen el mes antes del día/)).toBeNull();
    expect(casilla().checked).toBe(true);
    fireEvent.change(select("orden-fechas"), { target: { value: "mes" } });
    await waitFor(() => expect(d.getByText(dia("2026-03-15"))).toBeTruthy());
    fireEvent.click(d.getByRole("button", { name: "Guardar las líneas" }));
    await aviso("Listo: se guardaron 2 líneas.");
    expect(await leer_filas("SELECT fecha, monto_c FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ? ORDER BY fecha", [cuenta])).toEqual([
      { fecha: "2026-03-02", monto_c: -1_250_000 },
      { fecha: "2026-03-15", monto_c: 4_343_000 },
    ]);

    // No category is taken for the user: "Crear y conciliar" waits until one is chosen.
    await waitFor(() => expect(tarjetas()).toHaveLength(2));
    const compra = tarjetas().find((t) => t.textContent!.includes("Supermercado"))!;
    fireEvent.click(within(compra).getByRole("button", { name: "Buscar coincidencia" }));
    const categoria = () => dialogo().querySelector<HTMLSelectElement>("select[name^=categoria-]")!;
    await waitFor(() => expect(categoria().options.length).toBeGreaterThan(1));
    expect(categoria().value).toBe("");
    expect(categoria().selectedOptions[0]!.textContent).toBe("Elegí una categoría");
    const crear = () => within(dialogo()).getByRole("button", { name: "Crear y conciliar" }) as HTMLButtonElement;
    expect(crear().disabled).toBe(true);
    fireEvent.change(categoria(), { target: { value: "cat-comisiones" } });
    await waitFor(() => expect(crear().disabled).toBe(false));
    fireEvent.click(crear());
    await aviso("Listo: quedó conciliada.");
    expect(await leer_filas("SELECT m.categoria_id FROM cuenzo_lineas_banco l JOIN cuenzo_movimientos m ON m.id = l.movimiento_id " +
      "WHERE l.cuenta_banco_id = ? AND l.estado = 'conciliada'", [cuenta])).toEqual([{ categoria_id: "cat-comisiones" }]);
  });

  it("says when no description column is recognised, beside its picker", async () => {
    await crear_cuenta_prueba("AAA cuenta sin descripción");
    render(<ConAjustes><VistaConciliacion /></ConAjustes>);
    await subir(archivo_temporal("sin_descripcion.csv", "Fecha;Texto;Monto\n05/03/2026;Café;-1,00\n"));
    const d = within(dialogo());
    const nota = "No reconocimos la columna de la descripción: elegila si el archivo la tiene.";
    expect(select("columna-descripcion").closest(".campo")!.textContent).toContain(nota);
    fireEvent.change(select("columna-descripcion"), { target: { value: "1" } });
    await waitFor(() => expect(d.getByText("Café")).toBeTruthy());
    expect(d.queryByText(nota)).toBeNull();
    fireEvent.click(d.getByRole("button", { name: "Cancelar" }));
  });

  it("decides the date order again for another date column, and keeps the order the user chose", async () => {
    await crear_cuenta_prueba("AAA cuenta de dos fechas");
    render(<ConAjustes><VistaConciliacion /></ConAjustes>);
    await subir(archivo_temporal("dos_fechas.csv", "Fecha;Fecha de pago;Detalle;Monto\n15/04/2026;04/16/2026;Café;-1,00\n"));
    const d = within(dialogo());
    expect(select("orden-fechas").value).toBe("dia");
    fireEvent.change(select("columna-fecha"), { target: { value: "1" } });
    await waitFor(() => expect(d.getByText(dia("2026-04-16"))).toBeTruthy());
    expect(select("orden-fechas").value).toBe("mes");
    fireEvent.change(select("orden-fechas"), { target: { value: "dia" } });
    await waitFor(() => expect(d.getByText("1 fila no se pudo leer")).toBeTruthy());
    fireEvent.change(select("columna-fecha"), { target: { value: "0" } });
    await waitFor(() => expect(d.getByText(dia("2026-04-15"))).toBeTruthy());
    expect(select("orden-fechas").value).toBe("dia");
    fireEvent.change(select("columna-fecha"), { target: { value: "1" } });
    await waitFor(() => expect(d.getByText("1 fila no se pudo leer")).toBeTruthy());
    expect(select("orden-fechas").value).toBe("dia");
    fireEvent.click(d.getByRole("button", { name: "Cancelar" }));
  });

  it("shows each whole-file refusal as an error toast without opening the review, and a cancelled dialog does nothing", async () => {
    await crear_cuenta_prueba("AAA cuenta de límites");
    render(<ConAjustes><VistaConciliacion /></ConAjustes>);
    const rechazos: Array<[string, string]> = [
      [ruta_extracto("solo_encabezado.csv"), "El archivo está vacío o no tiene filas."],
      [archivo_temporal("501.csv", ["Fecha;Monto", ...Array.from({ length: 501 }, (_, i) => `2026-03-01;${i + 1},00`)].join("\n")),
        "El estado de cuenta tiene más de 500 líneas: bajalo por períodos más cortos."],
      [archivo_temporal("5000.csv", ["Fecha,Monto", ...Array.from({ length: 4_998 }, (_, i) => `C${i + 3}`)].join(",") + "\n2026-03-01,5.00\n"),
        "La fila de títulos del estado de cuenta tiene más de 200 columnas: abrilo en tu hoja de cálculo, dejá solo las columnas de los movimientos y guardalo otra vez en CSV."],
      [archivo_temporal("grande.csv", "x".repeat(5 * 1024 * 1024 + 1)), "El archivo es demasiado grande."],
      [archivo_temporal("mediano.csv", "Fecha;Monto\n" + "x".repeat(2_097_152)), "El archivo es demasiado grande."],
    ];
    for (const [ruta, texto] of rechazos) {
      await subir_listo();
      await libros.puente.puente.dialogo(ruta);
      fireEvent.click(boton("Subir estado de cuenta"));
      await aviso(texto);
      expect(screen.queryByRole("dialog")).toBeNull();
    }

    // A cancelled dialog opens nothing; the next upload works as usual.
    await subir_listo();
    await libros.puente.puente.dialogo(null);
    fireEvent.click(boton("Subir estado de cuenta"));
    await waitFor(() => expect((boton("Subir estado de cuenta") as HTMLButtonElement).disabled).toBe(true));
    await waitFor(() => expect((boton("Subir estado de cuenta") as HTMLButtonElement).disabled).toBe(false));
    expect(screen.queryByRole("dialog")).toBeNull();
    await subir("f8_repetidas.csv");
    expect(within(dialogo()).getByText("Revisar f8_repetidas.csv")).toBeTruthy();
  });
});
