import { describe, expect, it } from "vitest";

import type { FilaDocumento } from "./documento_fila";
import {
  acciones_documento,
  abre_editor,
  impuesto_de_renglon,
  linea_de_renglon,
  renglon_completo,
  renglon_nuevo,
  resumir_renglones,
  tasa_de_renglon,
  vence_con_cliente,
  vence_sugerido,
  type AccionesDocumento,
} from "./editor_documento";
import { tasa_inicial, type FilaTasa } from "./tasas";

const tasa = (id: string, valor: number, activo = 1): FilaTasa => ({ id, nombre: id, tasa: valor, codigo: null, por_defecto: 0, activo });
const ACTIVAS = [tasa("imp-13", 13), tasa("imp-0", 0)];

describe("the editor's lines", () => {
  it("reads 1,5 units of 25.000,50 at 13 % live", () => {
    const r = { ...renglon_nuevo(), descripcion: "Mesa", cantidad: "1,5", precio: "25.000,50" };
    const { lineas, totales, completos } = resumir_renglones([r], ACTIVAS);
    expect(lineas[0]).toMatchObject({ cantidad: 1.5, precio_c: 2500050, total_c: 4237585 });
    expect(totales.total_c).toBe(4237585);
    expect(completos).toBe(true);
  });

  it.each([
    ["1.234,5", "100", "x", false],
    ["0", "100", "x", false],
    ["Infinity", "100", "x", false],
    ["1", "", "x", false],
    ["1", "abc", "x", false],
    ["1", "100", "  ", false],
    ["2", "0", "x", true],
    ["2", "₡25 000,50", "x", true],
    ["2", "CRC 25,000.50", "x", true],
    ["2", "USD 25 000,50", "x", false],
  ])("a line of quantity %j, price %j and description %j is complete in colones: %s", (cantidad, precio, descripcion, completo) => {
    expect(renglon_completo({ ...renglon_nuevo(), cantidad, precio, descripcion }, "CRC")).toBe(completo);
  });

  it("reads a price pasted as the program shows it, and a discount that does not read leaves the line incomplete", () => {
    const r = { ...renglon_nuevo(), descripcion: "Mesa", cantidad: "1,5", precio: "₡25 000,50" };
    expect(resumir_renglones([r], ACTIVAS, "CRC").lineas[0]).toMatchObject({ precio_c: 2500050, total_c: 4237585 });
    expect(renglon_completo({ ...r, descuento: "10 %" }, "CRC")).toBe(false);
    expect(renglon_completo({ ...r, descuento: "" }, "CRC")).toBe(true);
  });

  it("counts an unreadable quantity as 0 and a starting line at the 13 % rate", () => {
    const r = { ...renglon_nuevo(), descripcion: "x", cantidad: "1.234,5", precio: "100" };
    expect(resumir_renglones([r], ACTIVAS).totales.total_c).toBe(0);
    expect(renglon_nuevo()).toMatchObject({ cantidad: "1", precio: "", descuento: "0" });
    expect(linea_de_renglon(renglon_nuevo(), ACTIVAS)).toMatchObject({ impuesto_id: "imp-13", tasa: 13 });
  });

  it("keeps a stored line's rate after the rate is deactivated, until another rate is chosen", () => {
    const r = { ...renglon_nuevo(), impuesto_id: "imp-4", guardado: { impuesto_id: "imp-4", tasa: 4 } };
    expect(tasa_de_renglon(r, ACTIVAS)).toBe(4);
    expect(tasa_de_renglon({ ...r, impuesto_id: "imp-13" }, ACTIVAS)).toBe(13);
    expect(tasa_de_renglon({ ...r, guardado: undefined }, ACTIVAS)).toBe(0);
  });

  it("never charges a deactivated rate on a line that is not a stored one", () => {
    const con_inactiva = [tasa("imp-13", 13, 0), tasa("imp-4", 4), tasa("imp-0", 0)];
    const elegida = { ...renglon_nuevo(), impuesto_id: "imp-13" };
    expect(tasa_de_renglon(elegida, con_inactiva)).toBe(0);
    // A starting line takes the first active rate, shows it and keeps it.
    expect(impuesto_de_renglon(renglon_nuevo(), con_inactiva)).toBe("imp-4");
    expect(linea_de_renglon(renglon_nuevo(), con_inactiva)).toMatchObject({ impuesto_id: "imp-4", tasa: 4 });
  });

  it.each([
    ["13 % active", [tasa("imp-4", 4), tasa("imp-13", 13)], "imp-13"],
    ["13 % inactive", [tasa("imp-13", 13, 0), tasa("imp-4", 4), tasa("imp-0", 0)], "imp-4"],
    ["no rate active", [tasa("imp-13", 13, 0)], ""],
    ["no rate at all", [], ""],
  ])("the starting rate with %s is %j", (_caso, tasas, inicial) => {
    expect(tasa_inicial(tasas)).toBe(inicial);
  });
});

describe("the due date a new document's date gives", () => {
  it.each([
    ["factura", "2026-03-01", 15, 30, "2026-03-16"],
    ["factura", "2026-03-01", 0, 30, "2026-03-31"],
    ["factura", "2026-03-01", undefined, 10, "2026-03-11"],
    ["cotizacion", "2026-03-01", 15, 10, "2026-03-11"],
    ["nota_credito", "2026-03-01", 15, 10, ""],
    ["factura", "", 15, 10, ""],
    ["factura", "2026-02-30", 15, 10, ""],
  ] as const)("a %s dated %j with %j days (setting %i) is due %j", (tipo, fecha, dias, plazo, vence) => {
    expect(vence_sugerido(tipo, fecha, dias, plazo)).toBe(vence);
  });
});

describe("the due date a customer gives", () => {
  it.each([
    [15, 30, "2026-03-16"],
    [0, 30, "2026-03-31"],
    [0, 10, "2026-03-11"],
  ])("%i days (setting %i) from 2026-03-01 give %s", (dias, plazo, vence) => {
    expect(vence_con_cliente("2026-03-01", dias, plazo)).toBe(vence);
  });
});

describe("the actions a listed document offers", () => {
  const doc = (tipo: FilaDocumento["tipo"], estado: FilaDocumento["estado"], aplicado_c = 0) =>
    ({ tipo, estado, total_c: 1000, aplicado_c }) as FilaDocumento;
  const ofrecidas = (a: AccionesDocumento) => Object.entries(a).filter(([, v]) => v).map(([k]) => k).sort();

  it.each<[FilaDocumento["tipo"], FilaDocumento["estado"], number, string[]]>([
    ["factura", "borrador", 0, ["editar", "eliminar", "emitir", "ver"]],
    ["factura", "emitida", 0, ["anular", "cobrar", "notaCredito", "ver"]],
    ["factura", "emitida", 400, ["anular", "cobrar", "notaCredito", "ver"]],
    ["factura", "pagada", 1000, ["notaCredito", "ver"]],
    ["factura", "anulada", 0, ["ver"]],
    ["nota_credito", "borrador", 0, ["editar", "eliminar", "emitir", "ver"]],
    ["nota_credito", "emitida", 300, ["anular", "aplicarSaldo", "ver"]],
    ["nota_credito", "emitida", 1000, ["anular", "ver"]],
    ["cotizacion", "borrador", 0, ["aceptarRechazar", "editar", "eliminar", "marcarEnviada", "ver"]],
    ["cotizacion", "enviada", 0, ["aceptarRechazar", "ver"]],
    ["cotizacion", "aceptada", 0, ["convertir", "ver"]],
    ["cotizacion", "rechazada", 0, ["eliminar", "ver"]],
    ["cotizacion", "facturada", 0, ["ver"]],
  ])("a %s in %s with %i applied offers %j", (tipo, estado, aplicado, acciones) => {
    expect(ofrecidas(acciones_documento(doc(tipo, estado, aplicado)))).toEqual(acciones);
  });

  it.each<[FilaDocumento["tipo"], FilaDocumento["estado"], boolean]>([
    ["factura", "borrador", true],
    ["factura", "emitida", false],
    ["cotizacion", "aceptada", true],
    ["cotizacion", "facturada", false],
  ])("a double click on a %s in %s opens the editor: %s", (tipo, estado, editor) => {
    expect(abre_editor({ tipo, estado })).toBe(editor);
  });
});
