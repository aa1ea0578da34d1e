// The reminder's text, the copy that reports only a real copy, and the joined detail lines of the
// printed document.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { formato_dinero } from "../ledger/valores";
import { iniciar_idioma } from "../shell/idioma";
import { unir_partes } from "./documento_impreso";
import { copiar_texto, texto_recordatorio } from "./recordatorio";

const fila = { nombre: "Ana & Co", numero: "FAC-00007", saldo_c: 1_234_550, moneda: "CRC", dias: 0 };
const dinero = (c: number, m: string) => formato_dinero(c, m);

describe("the reminder", () => {
  beforeEach(() => iniciar_idioma("es"));

  it("fills the template, and without a company name ends with an empty signature line", () => {
    const texto = texto_recordatorio(fila, "", dinero);
    expect(texto.split("\n\n")).toEqual([
      "Hola, Ana & Co:",
      `Te escribo para recordarte que la factura FAC-00007 tiene un saldo pendiente de ${dinero(1_234_550, "CRC")} y lleva 0 días vencida.`,
      "Si ya hiciste el pago, por favor ignorá este mensaje y disculpá la molestia. Si tenés alguna duda, con gusto la conversamos.",
      "Muchas gracias,\n",
    ]);
    expect(texto_recordatorio({ ...fila, dias: 45 }, "Taller Mora", dinero)).toMatch(/lleva 45 días vencida\.[\s\S]*Muchas gracias,\nTaller Mora$/);
  });

  it.each(["en", "it", "fr", "es-ES", "zh"])("has its own template in %s with every value", (idioma) => {
    const referencia = texto_recordatorio({ ...fila, dias: 12 }, "Taller Mora", dinero);
    iniciar_idioma(idioma);
    const texto = texto_recordatorio({ ...fila, dias: 12 }, "Taller Mora", dinero);
    for (const parte of ["Ana & Co", "FAC-00007", "12", "Taller Mora", dinero(1_234_550, "CRC")]) expect(texto).toContain(parte);
    expect(texto).not.toContain("{{");
    expect(texto).not.toBe(referencia);
  });
});

describe("the copy to the clipboard", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("reports a copy only when the write succeeded", async () => {
    const escrito: string[] = [];
    vi.stubGlobal("navigator", { clipboard: { writeText: async (x: string) => void escrito.push(x) } });
    expect(await copiar_texto("hola")).toBe(true);
    expect(escrito).toEqual(["hola"]);

    vi.stubGlobal("navigator", { clipboard: { writeText: async () => Promise.reject(new Error("denegado")) } });
    expect(await copiar_texto("hola")).toBe(false);

    vi.stubGlobal("navigator", {});
    expect(await copiar_texto("hola")).toBe(false);
  });

  it("falls back to the copy command on the message field and believes only its answer", async () => {
    vi.stubGlobal("navigator", {});
    const campo = { focus: vi.fn(), select: vi.fn() } as unknown as HTMLTextAreaElement;
    for (const respuesta of [true, false]) {
      vi.stubGlobal("document", { execCommand: () => respuesta });
      expect(await copiar_texto("hola", campo)).toBe(respuesta);
    }
    vi.stubGlobal("document", {
      execCommand: () => {
        throw new Error("no");
      },
    });
    expect(await copiar_texto("hola", campo)).toBe(false);
  });
});

describe("the detail lines of the printed document", () => {
  it.each([
    [["", "San José", null, "ana@x.com"], "San José · ana@x.com"],
    [[null, "", "  ", "ana@x.com"], "ana@x.com"],
    [[], ""],
    [["3-101-1", "San José", "8888-0000", "ana@x.com"], "3-101-1 · San José · 8888-0000 · ana@x.com"],
  ])("joins %j without doubled separators", (partes, esperado) => {
    expect(unir_partes(partes)).toBe(esperado);
  });
});
