// The pure readers of statement files: fields, separator, dates, amounts, normalisation, fingerprints.
import { describe, expect, it } from "vitest";

import { cortar, huella_linea, normalizar_texto } from "./huellas";
import {
  elegir_separador,
  registros_con_texto,
  leer_fecha_extracto,
  leer_monto_extracto,
  leer_registros,
  orden_que_prueba,
  partir_linea_csv,
  sin_controles,
  TODOS_LOS_SEPARADORES,
} from "./lectura_campos";

describe("partir_linea_csv", () => {
  it.each([
    ["a,b,c", ",", ["a", "b", "c"]],
    ['"Pago alquiler, marzo",-12500.00,', ",", ["Pago alquiler, marzo", "-12500.00", ""]],
    ['"Transferencia ""SINPE""",x', ",", ['Transferencia "SINPE"', "x"]],
    // A quote opens a quoted part only at a field's start (after blanks); elsewhere it is a character.
    ['ab"c;d"ef;g', ";", ['ab"c', 'd"ef', "g"]],
    ['Pago 5" tubo,-1.00,x', ",", ['Pago 5" tubo', "-1.00", "x"]],
    ['  "a,b"  ,c', ",", ["a,b", "c"]],
    ['"a"b"c",d', ",", ['ab"c"', "d"]],
    ['"Pago\nde luz",x', ",", ["Pago\nde luz", "x"]],
    ['\t"a\tb"\tc', "\t", ["", "a\tb", "c"]],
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

describe("leer_registros", () => {
  const registros = (texto: string, separadores = TODOS_LOS_SEPARADORES) =>
    leer_registros(texto, separadores).map((r) => [r.linea, r.texto]);
  it.each([
    ["a,b\nc,d", [[1, "a,b"], [2, "c,d"]]],
    ['a,"x\ny"\nc,d\n', [[1, 'a,"x\ny"'], [3, "c,d"], [4, ""]]],
    ['a,"x\r\n\r\ny"\r\nc\r\n', [[1, 'a,"x\r\n\r\ny"'], [4, "c"], [5, ""]]],
    ['a,b 5"\nc,"d""\ne"', [[1, 'a,b 5"'], [2, 'c,"d""\ne"']]],
    // A quote that never closes keeps its record to its own line.
    ['a,"b\nc,d\ne', [[1, 'a,"b'], [2, "c,d"], [3, "e"]]],
    // A quote left open on every line: each line is its record (read in one pass, not one per line).
    ['a,"b","c\nd,"e","f\ng', [[1, 'a,"b","c'], [2, 'd,"e","f'], [3, "g"]]],
    ["", [[1, ""]]],
  ])("%j", (texto, esperado) => {
    expect(registros(texto)).toEqual(esperado);
  });

  it("stops at the given number of records with text, passing over blank ones", () => {
    expect(registros_con_texto("a\n\n  \nb\nc\nd", ",", 2).map((r) => [r.linea, r.texto])).toEqual([[1, "a"], [4, "b"]]);
    expect(registros_con_texto("\n\n", ",", 5)).toEqual([]);
  });

  it("counts lines and offsets from where the text starts in the file", () => {
    expect(leer_registros('x;"1\n2"\ny', ";", 5, 40)).toEqual([{ linea: 5, desde: 40, texto: 'x;"1\n2"' }, { linea: 7, desde: 48, texto: "y" }]);
  });
});

describe("sin_controles", () => {
  it.each([
    ["Pago\nde luz", "Pago de luz"],
    ["Pago \r\n\r\n  de luz\r\n", "Pago de luz"],
    ["a\u0000b\u0007c\u001bd\u007fe\u0085f\u009fg", "abcdefg"],
    ["a\tb", "a\tb"],
    ["“Café” – €", "“Café” – €"],
  ])("%j is stored as %j", (texto, esperado) => {
    expect(sin_controles(texto)).toBe(esperado);
  });
});

describe("the order of dates with the year last", () => {
  it.each([
    ["04/15/2026", "mes", null, "2026-04-15"],
    ["15/04/2026", "dia", "2026-04-15", null],
    ["04/02/2026", "ninguno", "2026-02-04", "2026-04-02"],
    ["31/02/2026", "ninguno", null, null],
    ["2026-04-15", null, "2026-04-15", "2026-04-15"],
    ["", null, null, null],
  ])("%j proves %j, reads day first as %j and month first as %j", (texto, prueba, dia, mes) => {
    expect(orden_que_prueba(texto)).toBe(prueba);
    expect(leer_fecha_extracto(texto, "dia")).toBe(dia);
    expect(leer_fecha_extracto(texto, "mes")).toBe(mes);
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
    ["2026-03-05T10:22:00", "2026-03-05"],
    // A date with more characters than its form is no date: never 9 March 2022 nor 5 March 2202.
    ["09/03/20226", null],
    ["05/03/22026", null],
    ["2026-03-055", null],
    ["2026-03-05x", null],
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
    // Currency signs stand before or after the figures, never among them; blanks group as marks do.
    ["-₡1.000,00", -100000],
    ["₡-1.000,00", -100000],
    ["(₡1.000,00)", -100000],
    ["15£.000,00", null],
    ["1.5$00,00", null],
    ["1 USD 000", null],
    ["1 234 567,89", 123456789],
    ["12500 00", null],
    ["1 2345,00", null],
    ["0 500", null],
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
