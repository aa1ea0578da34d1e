// Statement files laid out as banks export them, written byte by byte by this test and read as the
// program reads them (the host's dialog and decoding, then the parse) against a real database: an
// account summary above the header, column names as phrases, type words, wide headers, a stray byte,
// amounts with letters. For each: the header row, the mapping found, the lines with their signs and
// cents, and the row errors.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { abrir_libros_prueba, libros_disponibles, type LibrosPrueba } from "../ledger/prueba_libros";
import { analizar_extracto, mapa_por_encabezado, type ExtractoLeido, type MapaColumnas } from "./analizar_extracto";
import { importar_lineas } from "./lineas_banco";
import { crear_cuenta_prueba, leer_por_dialogo } from "./prueba_conciliacion";

const listo = await libros_disponibles();

/** Text as Windows-1252 bytes (every character used here is below U+0100). */
const cp1252 = (texto: string) => Buffer.from(texto, "latin1");
const utf8 = (texto: string) => Buffer.from(texto, "utf8");
const BOM = Buffer.from([0xef, 0xbb, 0xbf]);

/** The words of a type column, each with the sign a positive amount takes. */
const PALABRAS_SALIDA = ["D", "DB", "Dr", "Débito", "debit", "CARGO", "Retiro", "Withdrawal", "Pago", "Salida", "Egreso"];
const PALABRAS_ENTRADA = ["C", "CR", "Crédito", "credit", "Abono", "Depósito", "DEP", "Dep.", "Deposit", "Devolución",
  "Reembolso", "Refund", "Entrada", "Ingreso"];
const filas_de_tipo = [
  ...PALABRAS_SALIDA.map((p): [string, number] => [p, -1]),
  ...PALABRAS_ENTRADA.map((p): [string, number] => [p, 1]),
];

type Esperado = {
  encabezado: number;
  mapa: MapaColumnas;
  lineas: Array<[fila: number, fecha: string, monto_c: number, descripcion?: string]>;
  errores?: Array<[number, string]>;
};

const CASOS: Array<[archivo: string, bytes: Buffer, esperado: Esperado]> = [
  [
    "resumen_ingles_1252.csv",
    cp1252([
      "Customer number,Name,Product,Currency,Initial balance",
      '"0012345","ANA MORA SOLANO","Cuenta corriente","CRC","1,250,000.00"',
      "",
      "Transaction date,Transaction reference,Description of transactions,Transaction debit,Transaction credit,Balance",
      '05/03/2026,FT26064,Café Britt,"35,000.00",,"1,215,000.00"',
      '06/03/2026,FT26065,SINPE recibido,,"100,000.50","1,315,000.50"',
      "07/03/2026,FT26066,Sin monto,,,",
    ].join("\r\n") + "\r\n"),
    {
      encabezado: 3,
      mapa: { fecha: 0, referencia: 1, descripcion: 2, debito: 3, credito: 4, saldo: 5 },
      lineas: [[4, "2026-03-05", -3_500_000, "Café Britt"], [5, "2026-03-06", 10_000_050, "SINPE recibido"]],
      errores: [[6, "monto"]],
    },
  ],
  [
    "resumen_espanol_bom.csv",
    Buffer.concat([BOM, utf8([
      "Número de cliente;Nombre;Producto;Moneda;Saldo inicial",
      "0012345;ANA MORA SOLANO;Cuenta corriente;CRC;1.250.000,00",
      "  ",
      "Fecha de la transacción;Referencia de la transacción;Descripción de la transacción;Débitos del día;Créditos del día;Saldo",
      "05/03/2026;FT26064;Pago de luz;35.000,00;;1.215.000,00",
      "06/03/2026;FT26065;Depósito;;100.000,50;1.315.000,50",
    ].join("\n"))]),
    {
      encabezado: 3,
      mapa: { fecha: 0, referencia: 1, descripcion: 2, debito: 3, credito: 4, saldo: 5 },
      lineas: [[4, "2026-03-05", -3_500_000, "Pago de luz"], [5, "2026-03-06", 10_000_050, "Depósito"]],
    },
  ],
  [
    "cambio_y_saldo.csv",
    utf8([
      "Fecha;Concepto;Tipo de cambio;Valor del saldo;Monto de la transacción",
      "05/03/2026;Compra en dólares;520,50;1.000.000,00;-25.000,00",
      "06/03/2026;Abono de planilla;520,50;1.100.000,00;100.000,00",
    ].join("\n")),
    {
      encabezado: 1,
      mapa: { fecha: 0, descripcion: 1, monto: 4, saldo: 3 },
      lineas: [[2, "2026-03-05", -2_500_000, "Compra en dólares"], [3, "2026-03-06", 10_000_000, "Abono de planilla"]],
    },
  ],
  [
    "palabras_de_tipo.csv",
    utf8([
      "Fecha;Descripción;Monto;Tipo de movimiento",
      ...filas_de_tipo.map(([palabra], i) => `2026-03-${String(i + 1).padStart(2, "0")};Fila ${palabra};${i + 1},00;${palabra}`),
      "2026-04-01;Sin tipo;7,00;",
      "2026-04-02;Descuento;8,00;Descuento",
      "2026-04-03;Negativa con palabra desconocida;-9,00;Ajuste",
      "2026-04-04;Negativa de entrada;-10,00;Abono",
      "2026-04-05;Palabra compuesta;11,00;Débito en cuenta",
    ].join("\n")),
    {
      encabezado: 1,
      mapa: { fecha: 0, descripcion: 1, monto: 2, tipo: 3 },
      lineas: [
        ...filas_de_tipo.map(([palabra, signo], i): [number, string, number, string] =>
          [i + 2, `2026-03-${String(i + 1).padStart(2, "0")}`, signo * (i + 1) * 100, `Fila ${palabra}`]),
        [filas_de_tipo.length + 2, "2026-04-01", 700, "Sin tipo"],
        [filas_de_tipo.length + 4, "2026-04-03", -900, "Negativa con palabra desconocida"],
        [filas_de_tipo.length + 5, "2026-04-04", -1000, "Negativa de entrada"],
        [filas_de_tipo.length + 6, "2026-04-05", -1100, "Palabra compuesta"],
      ],
      errores: [[filas_de_tipo.length + 3, "tipo"]],
    },
  ],
  [
    "montos_con_letras.csv",
    utf8([
      "Fecha;Monto",
      "2026-03-01;1e5",
      "2026-03-02;0x10",
      "2026-03-03;12a34",
      "2026-03-04;50,00 CR",
      "2026-03-05;CRC 1.000,00",
      "2026-03-06;−2.500,00",
      "2026-03-07;1\u00a0234,56 USD",
      "2026-03-08;1\u202f000,00",
      "2026-03-09;US$ 3,50",
      "2026-03-10;1\u2009000,00",
    ].join("\n")),
    {
      encabezado: 1,
      mapa: { fecha: 0, monto: 1 },
      lineas: [[6, "2026-03-05", 100_000], [7, "2026-03-06", -250_000], [8, "2026-03-07", 123_456], [9, "2026-03-08", 100_000],
        [10, "2026-03-09", 350]],
      errores: [[2, "monto"], [3, "monto"], [4, "monto"], [5, "monto"], [11, "monto"]],
    },
  ],
  [
    "columnas_vacias_al_final.csv",
    utf8(["Fecha,Descripción,Monto" + ",".repeat(4_997), "05/03/2026,Depósito,\"1,000.00\"" + ",".repeat(4_997)].join("\n")),
    { encabezado: 1, mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-03-05", 100_000, "Depósito"]] },
  ],
  [
    "un_byte_suelto.csv",
    Buffer.concat([utf8("Fecha;Descripción;Monto\n05/03/2026;Depósito en ventanilla;1.000,00\n06/03/2026;Café "), Buffer.from([0xff]),
      utf8(" Británico;-1.500,00\n")]),
    {
      encabezado: 1,
      mapa: { fecha: 0, descripcion: 1, monto: 2 },
      lineas: [[2, "2026-03-05", 100_000, "Depósito en ventanilla"], [3, "2026-03-06", -150_000, "Café \ufffd Británico"]],
    },
  ],
];

function resumen(r: ExtractoLeido) {
  return {
    encabezado: r.encabezado,
    mapa: r.mapa,
    lineas: r.lineas.map((l) => [l.fila, l.fecha, l.monto_c, l.descripcion]),
    errores: r.errores.map((e) => [e.fila, e.motivo]),
  };
}

describe("mapa_por_encabezado", () => {
  it.each<[string[], MapaColumnas]>([
    [["Transaction date", "Transaction reference", "Description of transactions", "Transaction debit", "Transaction credit"],
      { fecha: 0, referencia: 1, descripcion: 2, debito: 3, credito: 4 }],
    [["Fecha de la transacción", "Débitos del día", "Créditos del día"], { fecha: 0, debito: 1, credito: 2 }],
    // A debit or credit word wins over an amount word in the same name.
    [["Fecha", "Monto débito", "Monto crédito"], { fecha: 0, debito: 1, credito: 2 }],
    [["Date", "Debit amount", "Credit amount"], { fecha: 0, debito: 1, credito: 2 }],
    // Blocking words: no type, no amount.
    [["Fecha", "Tipo de cambio", "Saldo", "Tasa de interés", "Balance amount"], { fecha: 0, saldo: 2 }],
    // A name a synonym spells whole never serves another field by one of its words.
    [["Fecha", "Fecha valor", "Débito", "Crédito"], { fecha: 0, debito: 2, credito: 3 }],
    // A whole name wins over a word, whatever the order of the columns.
    [["Fecha", "Monto de la comisión", "Monto"], { fecha: 0, monto: 2 }],
    // The table's order decides between the fields one name holds words of.
    [["Fecha", "Detalle", "Monto", "Tipo de movimiento"], { fecha: 0, descripcion: 1, monto: 2, tipo: 3 }],
    [["Fecha", "Monto", "Tipo de movimiento"], { fecha: 0, monto: 1, descripcion: 2 }],
    // The names a synonym spells whole read as before.
    [["Fecha", "Descripción", "Débito", "Crédito", "Saldo"], { fecha: 0, descripcion: 1, debito: 2, credito: 3, saldo: 4 }],
    [["fecha_valor", "detalle", "importe", "comprobante"], { fecha: 0, descripcion: 1, monto: 2, referencia: 3 }],
  ])("%j", (columnas, mapa) => {
    expect(mapa_por_encabezado(columnas)).toEqual(mapa);
  });
});

describe.skipIf(!listo)("statement files as banks export them", () => {
  let libros: LibrosPrueba;
  let cuenta: string;
  let carpeta: string;
  const escribir = (nombre: string, bytes: Buffer | string) => {
    const ruta = join(carpeta, nombre);
    writeFileSync(ruta, bytes);
    return ruta;
  };
  const leer = async (nombre: string, bytes: Buffer | string) => (await leer_por_dialogo(libros.puente.puente, escribir(nombre, bytes)))[1];
  beforeAll(async () => {
    libros = await abrir_libros_prueba();
    cuenta = await crear_cuenta_prueba("Banco de exportaciones");
    carpeta = mkdtempSync(join(tmpdir(), "cuenzo-exportaciones-"));
  });
  afterAll(async () => {
    await libros?.cerrar();
    if (carpeta) rmSync(carpeta, { recursive: true, force: true });
  });

  it.each(CASOS)("%s", async (archivo, bytes, esperado) => {
    const r = await analizar_extracto(cuenta, await leer(archivo, bytes));
    expect(resumen(r)).toEqual({
      encabezado: esperado.encabezado,
      mapa: esperado.mapa,
      lineas: esperado.lineas.map(([f, d, m, t]) => [f, d, m, t ?? ""]),
      errores: esperado.errores ?? [],
    });
  });

  it("keeps the header it found when the user changes a column, and numbers a missing-columns error by it", async () => {
    const texto = await leer("resumen.csv", CASOS[1]![1]);
    const r = await analizar_extracto(cuenta, texto, { referencia: -1 }, 3);
    expect(r.encabezado).toBe(3);
    expect(r.mapa).toEqual({ fecha: 0, descripcion: 2, debito: 3, credito: 4, saldo: 5 });
    expect(r.lineas.map((l) => l.referencia)).toEqual(["", ""]);
    const sin_fecha = await analizar_extracto(cuenta, texto, { fecha: -1 }, 3);
    expect(sin_fecha.columnas[0]).toBe("Fecha de la transacción");
    expect(resumen(sin_fecha)).toEqual({ encabezado: 3, mapa: { referencia: 1, descripcion: 2, debito: 3, credito: 4, saldo: 5 }, lineas: [],
      errores: [[3, "columnas"]] });
  });

  it("looks for the header among the first 30 non-blank lines only, else reads the first line as the header", async () => {
    const resumen_de = (n: number) => Array.from({ length: n }, (_, i) => `Dato ${i + 1};Nota ${i + 1}`);
    const hallado = await analizar_extracto(cuenta, [...resumen_de(29), "", "Fecha;Monto", "2026-03-01;5,00"].join("\n"));
    expect(resumen(hallado)).toEqual({ encabezado: 30, mapa: { fecha: 0, monto: 1 }, lineas: [[31, "2026-03-01", 500, ""]], errores: [] });
    const lejos = await analizar_extracto(cuenta, [...resumen_de(30), "Fecha;Monto", "2026-03-01;5,00"].join("\n"));
    expect(resumen(lejos)).toEqual({ encabezado: 1, mapa: {}, lineas: [], errores: [[1, "columnas"]] });
    expect(lejos.columnas).toEqual(["Dato 1", "Nota 1"]);
  });

  it("counts the 500-row limit from the header", async () => {
    const filas = (n: number) => Array.from({ length: n }, (_, i) => `2026-03-01;${i + 1},00`);
    const encima = ["Cliente;Producto", "ANA;Cuenta corriente"];
    const r = await analizar_extracto(cuenta, [...encima, "Fecha;Monto", ...filas(500)].join("\n"));
    expect(r.lineas).toHaveLength(500);
    expect(r.lineas.at(-1)!.fila).toBe(503);
    await expect(analizar_extracto(cuenta, [...encima, "Fecha;Monto", ...filas(501)].join("\n"))).rejects.toMatchObject({
      codigo: "demasiadas_lineas",
    });
  });

  it("refuses a header of more than 200 columns, counting none of the empty ones at its end", async () => {
    const encabezado = (n: number) => ["Fecha", "Monto", ...Array.from({ length: n - 2 }, (_, i) => `Columna ${i + 3}`)].join(",");
    const con_200 = await analizar_extracto(cuenta, `${encabezado(200)},,,\n2026-03-01,5.00\n`);
    expect(con_200.columnas).toHaveLength(200);
    expect(con_200.lineas.map((l) => l.monto_c)).toEqual([500]);
    for (const texto of [`${encabezado(201)}\n2026-03-01,5.00\n`, await leer("cinco_mil.csv", `${encabezado(5_000)}\n2026-03-01,5.00\n`)]) {
      await expect(analizar_extracto(cuenta, texto)).rejects.toMatchObject({ codigo: "demasiadas_columnas" });
    }
    // A line of two million commas: nothing but empty columns.
    const comas = await analizar_extracto(cuenta, `${",".repeat(2_000_000)}\n2026-03-01,5.00\n`);
    expect(comas).toMatchObject({ columnas: [], lineas: [], errores: [{ fila: 1, motivo: "columnas" }] });
    const vacias_al_final = await analizar_extracto(cuenta, `Fecha,Monto${",".repeat(2_000_000)}\n2026-03-01,5.00\n`);
    expect(vacias_al_final.columnas).toEqual(["Fecha", "Monto"]);
    expect(vacias_al_final.lineas.map((l) => l.monto_c)).toEqual([500]);
  });

  it("reads a UTF-8 file with one stray byte as UTF-8, so importing it again stores nothing new", async () => {
    const [, bytes] = CASOS.find(([n]) => n === "un_byte_suelto.csv")!;
    const limpio = await leer("limpio.csv", "Fecha;Descripción;Monto\n05/03/2026;Depósito en ventanilla;1.000,00\n");
    const propia = await crear_cuenta_prueba("Banco del byte suelto");
    const primera = await analizar_extracto(propia, limpio);
    expect(await importar_lineas(propia, "limpio.csv", primera.lineas)).toBe(1);

    const con_byte = await leer("con_byte.csv", bytes);
    const segunda = await analizar_extracto(propia, con_byte);
    expect(segunda.lineas.map((l) => [l.fila, l.duplicada])).toEqual([[2, true], [3, false]]);
    expect(await importar_lineas(propia, "con_byte.csv", segunda.lineas)).toBe(1);
    const tercera = await analizar_extracto(propia, con_byte);
    expect(tercera.lineas.map((l) => l.duplicada)).toEqual([true, true]);
    expect(await importar_lineas(propia, "con_byte.csv", tercera.lineas)).toBe(0);

    // A Latin-1 file still reads as Latin-1.
    const latin1 = await leer("latin1.csv", cp1252("Fecha;Descripción;Monto\n05/03/2026;Depósito;1.000,00\n"));
    expect((await analizar_extracto(propia, latin1)).lineas.map((l) => l.descripcion)).toEqual(["Depósito"]);
  });
});
