import { describe, expect, it } from "vitest";

import {
  a_centavos,
  centavos_a_texto,
  es_fecha,
  fecha_opcional,
  fecha_requerida,
  formato_dinero,
  numero_de_texto,
  porcentaje_de,
  redondear,
} from "./valores";
import { FECHAS_MALAS } from "./prueba_fechas";

describe("a_centavos", () => {
  it.each([
    ["1.234,56", 123456],
    ["1,234.56", 123456],
    ["1.234", 123400],
    ["1,234", 123400],
    ["12,5", 1250],
    ["0,05", 5],
    [".5", 50],
    ["5.", 500],
    [" 1 2\u00a034,56 ", 123456],
    ["-1.234,5", -123450],
    ["1.234.567,89", 123456789],
    ["-0", 0],
    ["007", 700],
  ])("reads %j as %i cents", (texto, centavos) => {
    expect(a_centavos(texto)).toBe(centavos);
  });

  it.each([
    ["12,500", 1250000],
    ["12.500", 1250000],
    ["1.234.567", 123456700],
    ["12,345,678.90", 1234567890],
    ["999.999,9", 99999990],
    ["0,5", 50],
    ["0.50", 50],
  ])("reads the grouping of %j as %i cents", (texto, centavos) => {
    expect(a_centavos(texto)).toBe(centavos);
  });

  // Grouping marks read only where they group: every one of these was read once by dropping marks. A
  // single mark before more than two digits groups only one to three digits before it and exactly
  // three after ("150000.000" is no ₡150,000,000).
  it.each(["1.5.5", "12,34,56", "1,2.3", "1.234,567", "0,001", "01,234", "0.123.456", "1.234.5", "1,234.567.89", "1.2345,00", "1234.567,89", "1.234,",
    "1,2345", "1234,567", "226,00000", "150000.000", "1.25050", "1234.5678"])(
    "cannot read the marks of %j",
    (texto) => {
      expect(a_centavos(texto)).toBeNull();
      expect(a_centavos(`₡${texto}`)).toBeNull();
    },
  );

  it.each(["", "   ", "-", "+5", "1e3", "12a", "--5", "5-", ".", ",,", "99999999999999999999"])(
    "cannot read %j",
    (texto) => {
      expect(a_centavos(texto)).toBeNull();
    },
  );

  it.each([
    ["₡12\u00a0500,00", 1250000],
    ["USD\u00a012\u00a0500,00", 1250000],
    ["CRC 12,500.00", 1250000],
    ["12\u202f500,00\u00a0CRC", 1250000],
    ["12.500,00 €", 1250000],
    ["12.500,00 US$", 1250000],
    ["12 500,00 $US", 1250000],
    ["US$12,500.00", 1250000],
    ["$12,500.00", 1250000],
    ["-₡12 500,00", -1250000],
    ["₡-12 500,00", -1250000],
    ["−₡12 500,00", -1250000],
    ["−12 500,00 CRC", -1250000],
    ["−5", -500],
    ["crc 7,5", 750],
    [" ₡ 0,05 ", 5],
  ])("reads the shown or pasted amount %j as %i cents", (texto, centavos) => {
    expect(a_centavos(texto)).toBe(centavos);
  });

  it("reads back every amount it writes, in each language of the program", () => {
    const locales = ["es-CR", "es-ES", "en-US", "it-IT", "fr-FR", "zh-CN"];
    for (const locale of locales) {
      for (const moneda of ["CRC", "USD", "EUR"]) {
        for (const c of [0, 5, 1250000, -1250000, 123456789, -98765]) {
          const escrito = formato_dinero(c, moneda, locale);
          expect([escrito, a_centavos(escrito, moneda)]).toEqual([escrito, c]);
          expect([escrito, a_centavos(escrito.replace("-", "\u2212"), moneda)]).toEqual([escrito, c]);
        }
      }
    }
  });

  it.each<[string, string]>([
    ["USD 12 500,00", "CRC"],
    ["₡12 500,00", "USD"],
    ["$12,500.00", "CRC"],
    ["12.500,00 €", "CRC"],
    ["12 500,00 CRC", "EUR"],
  ])("refuses %j in a field of %s: its sign is another currency's", (texto, moneda) => {
    expect(a_centavos(texto, moneda)).toBeNull();
  });

  it.each(["₡", "₡₡5", "₡5 CRC", "--₡5", "-₡-5", "5₡-", "ABCD 5", "5 colones", "₡12,500.00.00x", "1 2 3 4 a"])(
    "cannot read the pasted text %j",
    (texto) => {
      expect(a_centavos(texto)).toBeNull();
    },
  );

  it("reads numbers of currency units, a half cent going upward", () => {
    expect(a_centavos(12.5)).toBe(1250);
    expect(a_centavos(0.125)).toBe(13);
    expect(a_centavos(-0.125)).toBe(-12);
    expect(Object.is(a_centavos(-0.001), 0)).toBe(true);
    expect(a_centavos(Number.NaN)).toBeNull();
    expect(a_centavos(Number.POSITIVE_INFINITY)).toBeNull();
    // 1e21 is an integer to JavaScript, but it would travel as 1e+21 and be stored as REAL.
    expect(a_centavos(1e19)).toBeNull();
  });

  it("gives only safe integers", () => {
    for (const texto of ["1.234,56", "0,05", "-3", "1,234"]) {
      expect(Number.isSafeInteger(a_centavos(texto))).toBe(true);
    }
  });
});

describe("rounding", () => {
  it.each([
    [2.5, 3],
    [-2.5, -3],
    [0.49, 0],
    [-0.5, -1],
    [1604.85, 1605],
  ])("redondear(%d) is %d", (x, r) => {
    expect(redondear(x)).toBe(r);
  });

  it("never gives a negative zero", () => {
    expect(Object.is(redondear(-0.4), 0)).toBe(true);
    expect(Object.is(porcentaje_de(-1, 10), 0)).toBe(true);
  });

  it.each([
    [12345, 13, 1605],
    [1, 50, 1],
    [-1, 50, -1],
    [18_000_000, 13, 2_340_000],
  ])("porcentaje_de(%i, %d) is %i", (monto, pct, r) => {
    expect(porcentaje_de(monto, pct)).toBe(r);
  });
});

describe("centavos_a_texto", () => {
  it.each([
    [null, ""],
    [undefined, ""],
    [0, "0.00"],
    [123450, "1234.50"],
    [-5, "-0.05"],
    [-123456789, "-1234567.89"],
    [-0, "0.00"],
  ])("%j gives %j", (c, texto) => {
    expect(centavos_a_texto(c)).toBe(texto);
  });

  it("round-trips through a_centavos", () => {
    for (const c of [0, 1, -1, 99, 100, 123456, -987654321]) expect(a_centavos(centavos_a_texto(c))).toBe(c);
  });
});

describe("formato_dinero", () => {
  it.each(["es-CR", "es-ES", "en-US", "it-IT", "fr-FR", "zh-CN"])("shows two decimals in %s", (locale) => {
    const texto = formato_dinero(123450, "CRC", locale);
    expect(texto).toMatch(/1[\s.,\u00a0\u202f']?234[.,]50/);
    expect(formato_dinero(100, "JPY", locale)).toMatch(/1[.,]00/);
  });

  it("never shows a negative zero", () => {
    expect(formato_dinero(-0, "USD", "en-US")).toBe(formato_dinero(0, "USD", "en-US"));
    expect(formato_dinero(-0, "USD", "en-US")).not.toContain("-");
  });

  it("falls back to plain text for a code the formatter refuses", () => {
    expect(formato_dinero(-12345, "colones", "es-CR")).toBe("-123.45 colones");
    expect(formato_dinero(500, "", "es-CR")).toBe("5.00 ");
  });
});

describe("dates the books keep", () => {
  it.each(["1900-01-01", "2024-02-29", "2026-03-01", "2026-12-31", "2999-12-31"])("keeps %s", (fecha) => {
    expect(es_fecha(fecha)).toBe(true);
    expect(fecha_requerida(fecha)).toBe(fecha);
    expect(fecha_opcional(fecha)).toBe(fecha);
  });

  it.each(FECHAS_MALAS.map((f) => [f]))("refuses %j with fecha_invalida", (fecha) => {
    expect(es_fecha(fecha)).toBe(false);
    expect(() => fecha_requerida(fecha)).toThrow(expect.objectContaining({ codigo: "fecha_invalida" }));
  });

  it("takes an absent or blank optional date as none and still refuses one that is not a day", () => {
    expect([fecha_opcional(null), fecha_opcional(undefined), fecha_opcional(""), fecha_opcional("  ")]).toEqual([null, null, null, null]);
    expect(() => fecha_opcional("2026-02-30")).toThrow(expect.objectContaining({ codigo: "fecha_invalida" }));
  });
});

describe("numero_de_texto", () => {
  it.each([
    ["1,5", 1.5],
    ["13", 13],
    ["13,5", 13.5],
    [" 2 ", 2],
    ["-1", -1],
    [".5", 0.5],
    ["13abc", null],
    ["1e3", null],
    ["0x10", null],
    ["Infinity", null],
    ["1.234,5", null],
    ["", null],
  ])("%j reads as %s", (texto, n) => {
    expect(numero_de_texto(texto)).toBe(n);
  });
});
