// The pure readers of statement files: fields, separator, dates, amounts, normalisation, fingerprints.
import { describe, expect, it } from "vitest";

import { cortar, huella_linea, normalizar_texto } from "./huellas";
import { elegir_separador, leer_fecha_extracto, leer_monto_extracto, partir_linea_csv } from "./lectura_campos";

describe("partir_linea_csv", () => {
  it.each([
    ["a,b,c", ",", ["a", "b", "c"]],
    ['"Pago alquiler, marzo",-12500.00,', ",", ["Pago alquiler, marzo", "-12500.00", ""]],
    ['"Transferencia ""SINPE""",x', ",", ['Transferencia "SINPE"', "x"]],
    ['ab"c;d"ef;g', ";", ["abc;def", "g"]],
    ["  a  ;  b ", ";", ["a", "b"]],
    ["", ",", [""]],
    ['"sin cierre,x', ",", ["sin cierre,x"]],
  ])("%j split on %j", (linea, sep, esperado) => {
    expect(partir_linea_csv(linea, sep)).toEqual(esperado);
  });

  it.each([
    ["Fecha;Descripción;Débito;Crédito;Saldo", ";"],
    ["Date,Description,Amount,Reference", ","],
    ["Fecha\tConcepto\tMonto", "\t"],
    ["fecha_valor|detalle|importe", "|"],
    ["a,b;c", ","],
    ["solo", ","],
    ['"a;b",c', ","],
  ])("the separator of %j is %j", (linea, sep) => {
    expect(elegir_separador(linea)).toBe(sep);
  });
});

describe("leer_fecha_extracto", () => {
  it.each([
    ["2026-03-05", "2026-03-05"],
    ["2026/3/5", "2026-03-05"],
    ["5-3-2026", "2026-03-05"],
    ["05.03.2026", "2026-03-05"],
    ["05/03/2026", "2026-03-05"],
    ["  2026-03-05 10:22  ", "2026-03-05"],
    ["2026-03/05", "2026-03-05"],
    ["29/02/2024", "2024-02-29"],
    ["5/3/2026 10:22", null],
    ["31/04/2026", null],
    ["2026-02-30", null],
    ["29/02/2026", null],
    ["2026-13-01", null],
    ["00/01/2026", null],
    ["05.03.26", null],
    ["2026.03.05", null],
    ["", null],
    ["marzo 5", null],
    ["05/03/0026", null],
    ["1899-12-31", null],
    ["01/01/3000", null],
  ])("%j reads as %j", (texto, esperado) => {
    expect(leer_fecha_extracto(texto)).toBe(esperado);
  });
});

describe("leer_monto_extracto", () => {
  it.each([
    ["(1.234,56)", -123456],
    ["₡ 1 234,56", 123456],
    ["USD 50.00", 5000],
    ["$1,234.56", 123456],
    ["150.000,00", 15000000],
    ["-12500.00", -1250000],
    ["€ 7", 700],
    ["£0,5", 50],
    ["0.00", 0],
    ["CR", null],
    ["", null],
    ["-", null],
    ["()", null],
    ["+50.00", null],
    // Only currency codes and signs, the grouping blanks and the minus signs stand beside the digits.
    ["12a34", null],
    ["1e5", null],
    ["0x10", null],
    ["50,00 CR", null],
    ["1,234.56 DR", null],
    ["CRC 1.000,00", 100000],
    ["1.000,00 crc", 100000],
    ["EUR 7", 700],
    ["GBP 7", 700],
    ["US$ 3,50", 350],
    ["−2.500,00", -250000],
    ["(−5,00)", null],
    ["1\u00a0234,56", 123456],
    ["1\u202f234,56", 123456],
    ["1\u2009234,56", null],
    ["1\t234,56", null],
  ])("%j reads as %j", (texto, esperado) => {
    expect(leer_monto_extracto(texto)).toBe(esperado);
  });
});

describe("normalizar_texto and huella_linea", () => {
  it.each([
    ["Depósito Nº 45", "depositon45"],
    ["ÑANDÚ", "nandu"],
    ["Fecha Valor", "fechavalor"],
    ["FECHA_VALOR", "fechavalor"],
    ["fecha-valor", "fechavalor"],
    ["\uFEFFFecha", "fecha"],
    ["Pago  ALQUILER, marzo!", "pagoalquilermarzo"],
  ])("%j normalises to %j", (texto, esperado) => {
    expect(normalizar_texto(texto)).toBe(esperado);
  });

  it("joins date, cents, description and reference; accents and punctuation do not count, a cent does", () => {
    expect(huella_linea("2026-03-14", -1250000, "Pago alquiler, marzo", "")).toBe("2026-03-14|-1250000|pagoalquilermarzo|");
    expect(huella_linea("2026-03-05", 123456, 'Transferencia "SINPE"', "REF-9")).toBe("2026-03-05|123456|transferenciasinpe|ref9");
    expect(huella_linea("2026-03-14", -1250000, "Pago  ALQUILER, marzo!", "")).toBe(
      huella_linea("2026-03-14", -1250000, "pago alquiler marzo", ""),
    );
    expect(huella_linea("2026-03-14", -1250001, "Pago alquiler", "")).not.toBe(huella_linea("2026-03-14", -1250000, "Pago alquiler", ""));
  });

  it("cuts by characters, never inside a character outside the basic plane", () => {
    expect(cortar("ab😀cd", 3)).toBe("ab😀");
    expect(cortar("abc", 300)).toBe("abc");
  });
});
