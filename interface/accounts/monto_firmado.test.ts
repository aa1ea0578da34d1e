// A negative amount reads the same in the bank list and in the reports: both go through the app's one money
// format (`formato_dinero`, what the context's `dinero` calls), the list with the sign from `monto_firmado`.
import { describe, expect, it } from "vitest";

import { formato_dinero } from "../ledger/valores";
import { monto_firmado } from "./reglas_pantallas";

describe("the sign of a movement's amount", () => {
  it.each([
    ["egreso", 50_000, -50_000],
    ["ingreso", 50_000, 50_000],
  ] as const)("a movement of type %s and %i cents is %i", (tipo, monto_c, firmado) => {
    expect(monto_firmado({ tipo, monto_c })).toBe(firmado);
  });

  it.each(["es-CR", "es-ES", "en-US"])("an outflow in the bank list reads like a negative report figure (%s)", (locale) => {
    const en_banco = formato_dinero(monto_firmado({ tipo: "egreso", monto_c: 2_000_000 }), "CRC", locale);
    const en_reporte = formato_dinero(-2_000_000, "CRC", locale);
    expect(en_banco).toBe(en_reporte);
    expect(en_banco.startsWith("-")).toBe(true);
    expect(en_banco).not.toContain("\u2212");
  });

  it("writes the Costa Rican form with a hyphen before the colon sign", () => {
    expect(formato_dinero(monto_firmado({ tipo: "egreso", monto_c: 50_000 }), "CRC", "es-CR")).toMatch(/^-₡500,00$/);
    expect(formato_dinero(-2_000_000, "CRC", "es-CR")).toMatch(/^-₡20\s000,00$/);
  });
});
