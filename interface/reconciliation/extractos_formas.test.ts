// Statement files in the shapes that lost lines or stored wrong figures, written byte by byte by this
// test and read as the program reads them (the host's dialog and decoding, then the parse) against a
// real database: quoted fields holding line breaks, stray quotes, comma decimals in a comma-separated
// file, amounts whose grouping does not read, month-first dates, card exports, UTF-16 and UTF-32 text,
// Windows-1252, control characters, files mixing UTF-8 and Windows-1252 lines. For each: the mapping
// found, the lines (by the file's line where each starts) with their dates, signs and cents, the row
// errors, and the date order and card convention read.
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { libros_disponibles } from "../ledger/prueba_libros";
import { analizar_extracto, type ExtractoLeido, type LineaLeida, type MapaColumnas, type OpcionesLectura, type OrdenFechas } from "./analizar_extracto";
import { huella_linea } from "./huellas";
import { importar_lineas } from "./lineas_banco";
import { abrir_banco_de_extractos, crear_cuenta_prueba, type BancoDeExtractos, type CuentaDeExtracto } from "./prueba_conciliacion";

const listo = await libros_disponibles();

const utf8 = (texto: string) => Buffer.from(texto, "utf8");
/** Text whose characters are all below U+0100 as one byte each (Latin-1, and Windows-1252 outside 0x80-0x9F). */
const latin1 = (texto: string) => Buffer.from(texto, "latin1");
const utf16le = (texto: string) => Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(texto, "utf16le")]);
const utf16be = (texto: string) => {
  const b = Buffer.from(texto, "utf16le");
  for (let i = 0; i + 1 < b.length; i += 2) [b[i], b[i + 1]] = [b[i + 1]!, b[i]!];
  return Buffer.concat([Buffer.from([0xfe, 0xff]), b]);
};
const utf32le = (texto: string) => {
  const puntos = [...texto].map((c) => c.codePointAt(0)!);
  const b = Buffer.alloc(4 * (puntos.length + 1));
  b.writeUInt32LE(0xfeff, 0);
  puntos.forEach((p, i) => b.writeUInt32LE(p, 4 * (i + 1)));
  return b;
};

/** Who reads the file: a current account in colones, or a card account in colones or dollars. */
type Cuenta = CuentaDeExtracto;

interface Caso {
  cuenta?: Cuenta;
  opciones?: OpcionesLectura;
  mapa: MapaColumnas;
  lineas: Array<[linea: number, fecha: string, monto_c: number, descripcion?: string, referencia?: string]>;
  errores?: Array<[linea: number, motivo: string]>;
  orden?: OrdenFechas | null;
  cargos?: boolean | null;
}

const TARJETA = [
  "Date,Description,Local,Dollars",
  '03/02/2026,Supermercado,"12,500.00",',
  '03/05/2026,Tienda en línea,,25.00',
  '03/15/2026,"Pago recibido, gracias","-43,430.00",',
  '03/20/2026,Reembolso,"-1,500.00",',
  "03/21/2026,Devolución en dólares,,-5.50",
].join("\r\n");

const CASOS: Array<[archivo: string, bytes: Buffer, caso: Caso]> = [
  [
    "comillas_con_salto_lf.csv",
    utf8('Fecha,Descripción,Monto\n2026-03-01,"Pago\nde luz",-100.00\n2026-03-02,"Café\n\n  del día",5.00\n2026-03-03,Pan,-1.00\n'),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-03-01", -10_000, "Pago de luz"], [4, "2026-03-02", 500, "Café del día"], [7, "2026-03-03", -100, "Pan"]], orden: null, cargos: false },
  ],
  [
    "comillas_con_salto_crlf.csv",
    utf8('Fecha,Descripción,Monto\r\n2026-03-01,"Pago\r\nde luz",-100.00\r\n\r\n2026-03-02,Pan,-1.00\r\n'),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-03-01", -10_000, "Pago de luz"], [5, "2026-03-02", -100, "Pan"]], orden: null, cargos: false },
  ],
  [
    "comilla_suelta.csv",
    utf8('Fecha,Descripción,Monto,Referencia\n2026-03-01,Pago 5" tubo,-100.00,R"1\n2026-03-02,  "Dijo ""sí"", y pagó"  ,5.00,\n2026-03-03,Pan,-1.00,\n'),
    { mapa: { fecha: 0, descripcion: 1, monto: 2, referencia: 3 }, lineas: [[2, "2026-03-01", -10_000, 'Pago 5" tubo', 'R"1'], [3, "2026-03-02", 500, 'Dijo "sí", y pagó'], [4, "2026-03-03", -100, "Pan"]] },
  ],
  [
    "comillas_sin_cerrar.csv",
    utf8('Fecha,Descripción,Monto\n2026-03-01,"Pago sin cerrar,-100.00\n2026-03-02,Pan,-1.00\n'),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[3, "2026-03-02", -100, "Pan"]], errores: [[2, "monto"]] },
  ],
  [
    "comas_decimales.csv",
    utf8("Fecha,Descripción,Monto\n01/03/2026,Pago,-1234,56\n02/03/2026,Café,12,5\n03/03/2026,Entero,-1234\n04/03/2026,Relleno,7,,\n"),
    // Two rows with a field more than the titles; the last has two more, empty or not: it is neither.
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[4, "2026-03-03", -123_400, "Entero"]], errores: [[2, "campos"], [3, "campos"], [5, "cuenta_campos"]], orden: "dia" },
  ],
  [
    "agrupaciones.csv",
    utf8(["Fecha;Monto", ...["1.5.5", "12,34,56", "1,2.3", "1.234,567", "0,001", "12.500", "12,500", "1,2345", "1.234.567,89", "(0,50)"].map((m) => `2026-03-01;${m}`)].join("\n")),
    {
      mapa: { fecha: 0, monto: 1 },
      lineas: [[7, "2026-03-01", 1_250_000], [8, "2026-03-01", 1_250_000], [10, "2026-03-01", 123_456_789], [11, "2026-03-01", -50]],
      errores: [[2, "monto"], [3, "monto"], [4, "monto"], [5, "monto"], [6, "monto"], [9, "monto"]],
    },
  ],
  [
    "mes_primero.csv",
    utf8("Date,Description,Amount\n04/02/2026,Alquiler,-1.00\n04/15/2026,Planilla,2.00\n05/03/2026,Luz,-3.00\n"),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-04-02", -100, "Alquiler"], [3, "2026-04-15", 200, "Planilla"], [4, "2026-05-03", -300, "Luz"]], orden: "mes" },
  ],
  [
    "mes_primero_elegido_dia.csv",
    utf8("Date,Description,Amount\n04/02/2026,Alquiler,-1.00\n04/15/2026,Planilla,2.00\n05/03/2026,Luz,-3.00\n"),
    { opciones: { orden_fechas: "dia" }, mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-02-04", -100, "Alquiler"], [4, "2026-03-05", -300, "Luz"]], errores: [[3, "fecha"]], orden: "dia" },
  ],
  [
    "dia_primero.csv",
    utf8("Fecha;Detalle;Monto\n02/04/2026;Alquiler;-1,00\n15/04/2026;Planilla;2,00\n2026-05-03;Luz;-3,00\n"),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-04-02", -100, "Alquiler"], [3, "2026-04-15", 200, "Planilla"], [4, "2026-05-03", -300, "Luz"]], orden: "dia" },
  ],
  [
    "ambos_ordenes.csv",
    utf8("Fecha;Detalle;Monto\n13/04/2026;A;-1,00\n04/15/2026;B;2,00\n05/03/2026;C;-3,00\n"),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-04-13", -100, "A"], [4, "2026-03-05", -300, "C"]], errores: [[3, "fecha"]], orden: "dia" },
  ],
  [
    "tarjeta_colones.csv",
    utf8(TARJETA),
    {
      cuenta: "tarjeta_crc",
      mapa: { fecha: 0, descripcion: 1, monto: 2 },
      lineas: [[2, "2026-03-02", -1_250_000, "Supermercado"], [4, "2026-03-15", 4_343_000, "Pago recibido, gracias"], [5, "2026-03-20", 150_000, "Reembolso"]],
      errores: [[3, "moneda"], [6, "moneda"]],
      orden: "mes",
      cargos: true,
    },
  ],
  [
    "tarjeta_dolares.csv",
    utf8(TARJETA),
    {
      cuenta: "tarjeta_usd",
      mapa: { fecha: 0, descripcion: 1, monto: 3 },
      lineas: [[3, "2026-03-05", -2_500, "Tienda en línea"], [6, "2026-03-21", 550, "Devolución en dólares"]],
      errores: [[2, "moneda"], [4, "moneda"], [5, "moneda"]],
      orden: "mes",
      cargos: true,
    },
  ],
  [
    "tarjeta_como_banco.csv",
    utf8(TARJETA),
    {
      cuenta: "tarjeta_crc",
      opciones: { cargos_positivos: false },
      mapa: { fecha: 0, descripcion: 1, monto: 2 },
      lineas: [[2, "2026-03-02", 1_250_000, "Supermercado"], [4, "2026-03-15", -4_343_000, "Pago recibido, gracias"], [5, "2026-03-20", -150_000, "Reembolso"]],
      errores: [[3, "moneda"], [6, "moneda"]],
      orden: "mes",
      cargos: false,
    },
  ],
  [
    "moneda_en_frase.csv",
    utf8("Fecha;Concepto;Monto en dólares;Monto en colones\n2026-03-01;Compra;-10,00;-5.200,00\n"),
    { mapa: { fecha: 0, descripcion: 1, monto: 3 }, lineas: [[2, "2026-03-01", -520_000, "Compra"]], cargos: false },
  ],
  [
    "texto_unicode_le.txt",
    utf16le("Fecha\tDescripción\tMonto\r\n05/03/2026\tDepósito “SINPE”\t1.000,00\r\n06/03/2026\tCafé €\t-2,50\r\n"),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-03-05", 100_000, "Depósito “SINPE”"], [3, "2026-03-06", -250, "Café €"]], orden: "dia" },
  ],
  [
    "texto_unicode_be.txt",
    utf16be("Fecha\tDescripción\tMonto\n05/03/2026\tDepósito\t1.000,00\n"),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-03-05", 100_000, "Depósito"]], orden: "dia" },
  ],
  [
    "texto_utf32.txt",
    utf32le("Fecha;Descripción;Monto\n05/03/2026;Depósito 🏦;1.000,00\n"),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-03-05", 100_000, "Depósito 🏦"]], orden: "dia" },
  ],
  [
    "windows_1252.csv",
    Buffer.concat([latin1("Fecha;Descripción;Monto\n05/03/2026;"), Buffer.from([0x93]), latin1("Pago"), Buffer.from([0x94, 0x20, 0x96, 0x20, 0x80]),
      latin1(" 5"), Buffer.from([0x81, 0x8d, 0x8f, 0x90, 0x9d]), latin1(";-1.000,00\n06/03/2026;Depósito;2,00\n")]),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-03-05", -100_000, "“Pago” – € 5"], [3, "2026-03-06", 200, "Depósito"]], orden: "dia" },
  ],
  [
    "controles.csv",
    utf8("Fecha;Descripción;Referencia;Monto\n05/03/2026;Pa\u0000go\u0085 de\tluz\u0007;R\u009f1\u001b;-5,00\n"),
    { mapa: { fecha: 0, descripcion: 1, referencia: 2, monto: 3 }, lineas: [[2, "2026-03-05", -500, "Pago de\tluz", "R1"]], orden: "dia" },
  ],
  [
    "mitad_y_mitad.csv",
    Buffer.concat([latin1("Fecha;Descripción;Monto\n"), utf8("05/03/2026;Café;-1,00\n06/03/2026;Depósito;2,00\n07/03/2026;Señal;3,00\n")]),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-03-05", -100, "Café"], [3, "2026-03-06", 200, "Depósito"], [4, "2026-03-07", 300, "Señal"]], orden: "dia" },
  ],
  [
    "linea_1252_en_utf8.csv",
    Buffer.concat([utf8("Fecha;Descripción;Monto\n05/03/2026;Café;-1,00\n"), latin1("06/03/2026;Depósito en colón;2,00\n"), utf8("07/03/2026;Señal;3,00\n")]),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-03-05", -100, "Café"], [3, "2026-03-06", 200, "Depósito en colón"], [4, "2026-03-07", 300, "Señal"]], orden: "dia" },
  ],
  [
    "encabezado_en_la_linea_5.csv",
    utf8("Cliente;ANA MORA\nCuenta;CR05\n\n\nFecha;Detalle;Monto\n\n05/03/2026;Café;-1,00\n31/02/2026;Luz;-2,00\n"),
    { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[7, "2026-03-05", -100, "Café"]], errores: [[8, "fecha"]], orden: "dia" },
  ],
];

function resumen(r: ExtractoLeido) {
  return {
    mapa: r.mapa,
    lineas: r.lineas.map((l) => [l.linea, l.fecha, l.monto_c, l.descripcion, l.referencia]),
    errores: r.errores.map((e) => [e.linea, e.motivo]),
  };
}

describe.skipIf(!listo)("statement files whose records, amounts, dates, signs or encoding read wrong once", () => {
  let banco: BancoDeExtractos;
  let cuentas: Record<Cuenta, string>;
  const leer = (archivo: string, bytes: Buffer | string) => banco.leer(archivo, bytes);
  beforeAll(async () => {
    banco = await abrir_banco_de_extractos("formas");
    cuentas = banco.cuentas;
  });
  afterAll(async () => banco?.cerrar());

  it.each(CASOS)("%s", async (archivo, bytes, caso) => {
    const r = await analizar_extracto(cuentas[caso.cuenta ?? "banco"], await leer(archivo, bytes), undefined, undefined, caso.opciones);
    expect(resumen(r)).toEqual({
      mapa: caso.mapa,
      lineas: caso.lineas.map(([linea, fecha, monto, d, ref]) => [linea, fecha, monto, d ?? "", ref ?? ""]),
      errores: caso.errores ?? [],
    });
    if (caso.orden !== undefined) expect(r.orden_fechas).toBe(caso.orden);
    if (caso.cargos !== undefined) expect(r.cargos_positivos).toBe(caso.cargos);
  });

  it("numbers the header by its line too, and keeps numbering the stored rows among the non-blank records", async () => {
    const [, bytes] = CASOS.find(([n]) => n === "encabezado_en_la_linea_5.csv")!;
    const r = await analizar_extracto(cuentas.banco, await leer("linea5.csv", bytes));
    expect([r.encabezado, r.linea_encabezado]).toEqual([3, 5]);
    expect(r.lineas.map((l) => [l.fila, l.linea])).toEqual([[4, 7]]);
    expect(r.errores).toEqual([{ fila: 5, linea: 8, motivo: "fecha" }]);
  });

  it("says a header names no date or amount column by the header's line", async () => {
    const r = await analizar_extracto(cuentas.banco, await leer("sin_monto.csv", utf8("\n\nFecha;Detalle\n05/03/2026;Café\n")));
    expect(r).toMatchObject({ mapa: { fecha: 0, descripcion: 1 }, lineas: [], errores: [{ fila: 1, linea: 3, motivo: "columnas" }], linea_encabezado: 3 });
  });

  it("finds the lines of a mixed file stored when it was read whole in one encoding, so importing it again stores nothing twice", async () => {
    const cuenta = await crear_cuenta_prueba("Banco de archivos mezclados");
    // As the whole-file reading stored them: a Windows-1252 line of a mostly UTF-8 file with each letter
    // above 0x7F replaced, and a UTF-8 line of a mostly Windows-1252 file read as Windows-1252.
    const antes = (fila: number, fecha: string, monto_c: number, descripcion: string): LineaLeida =>
      ({ fila, fecha, monto_c, descripcion, referencia: "", duplicada: false, huella: huella_linea(fecha, monto_c, descripcion, "") });
    expect(await importar_lineas(cuenta, "antes.csv", [antes(3, "2026-03-06", 200, "Dep\ufffdsito en col\ufffdn"), antes(4, "2026-03-08", 400, "CafÃ©")])).toBe(2);

    const casi_utf8 = Buffer.concat([utf8("Fecha;Descripción;Monto\n05/03/2026;Señal de café;-1,00\n"), latin1("06/03/2026;Depósito en colón;2,00\n")]);
    const r = await analizar_extracto(cuenta, await leer("casi_utf8.csv", casi_utf8));
    expect(r.lineas.map((l) => [l.descripcion, l.duplicada_por ?? null])).toEqual([["Señal de café", null], ["Depósito en colón", "guardada"]]);
    const casi_1252 = Buffer.concat([latin1("Fecha;Descripción;Monto\n07/03/2026;Señal;-1,00\n"), utf8("08/03/2026;Café;4,00\n")]);
    const s = await analizar_extracto(cuenta, await leer("casi_1252.csv", casi_1252));
    expect(s.lineas.map((l) => [l.descripcion, l.duplicada_por ?? null])).toEqual([["Señal", null], ["Café", "guardada"]]);
  });

  it("finds a line stored when files were read as Latin-1 with their quotes and controls, so importing it again stores nothing twice", async () => {
    const cuenta = await crear_cuenta_prueba("Banco de antes");
    // The same bank line as the earlier reading stored it: every byte above 0x7F as its Latin-1 code
    // point, the quotes that delimited the field dropped, the NUL kept.
    const descripcion_antes = "Pago \u008aKODA \u0093taller\u0094\u0000 \u009f";
    const antes: LineaLeida = {
      fila: 2, fecha: "2026-03-05", monto_c: -1_000_000, descripcion: descripcion_antes, referencia: "", duplicada: false,
      huella: huella_linea("2026-03-05", -1_000_000, descripcion_antes, ""),
    };
    expect(await importar_lineas(cuenta, "marzo.csv", [antes])).toBe(1);

    const bytes = Buffer.concat([latin1('Fecha;Descripción;Monto\n05/03/2026;"Pago '), Buffer.from([0x8a]), latin1("KODA "),
      Buffer.from([0x93]), latin1("taller"), Buffer.from([0x94, 0x00, 0x20, 0x9f]), latin1('";-10.000,00\n06/03/2026;Nueva;5,00\n')]);
    const r = await analizar_extracto(cuenta, await leer("marzo.csv", bytes));
    expect(r.lineas.map((l) => [l.descripcion, l.duplicada])).toEqual([["Pago ŠKODA “taller” Ÿ", true], ["Nueva", false]]);
    // Its fingerprint under the new reading is not the stored one: only the earlier reading finds it.
    expect(r.lineas[0]!.huella).not.toBe(antes.huella);
    expect(await importar_lineas(cuenta, "marzo.csv", r.lineas)).toBe(1);
    const otra_vez = await analizar_extracto(cuenta, await leer("marzo.csv", bytes));
    expect(otra_vez.lineas.map((l) => l.duplicada)).toEqual([true, true]);
    expect(await importar_lineas(cuenta, "marzo.csv", otra_vez.lineas)).toBe(0);
  });
});
