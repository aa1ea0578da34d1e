// Statement files read as the program reads them (the host's dialog and decoding, then the parse)
// against a real database: columns, signs, row errors, duplicates and the whole-file limits.
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { libros_disponibles, abrir_libros_prueba, type LibrosPrueba } from "../ledger/prueba_libros";
import { analizar_extracto, type ExtractoLeido, type MapaColumnas } from "./analizar_extracto";
import { crear_cuenta_prueba, leer_por_dialogo } from "./prueba_conciliacion";

const listo = await libros_disponibles();

type Esperado = {
  mapa: MapaColumnas;
  lineas: Array<[fila: number, fecha: string, monto_c: number, descripcion?: string]>;
  errores?: Array<[number, string]>;
  duplicadas?: number[];
};

const CASOS: Array<[archivo: string, esperado: Esperado]> = [
  ["f1_debitos_creditos.csv", {
    mapa: { fecha: 0, descripcion: 1, debito: 2, credito: 3, saldo: 4 },
    lineas: [[2, "2026-03-05", 15000000, "Depósito"], [3, "2026-03-06", -4500000, "Pago de luz"]],
  }],
  ["f2_comillas_ingles.csv", {
    mapa: { fecha: 0, descripcion: 1, monto: 2, referencia: 3 },
    lineas: [[2, "2026-03-14", -1250000, "Pago alquiler, marzo"], [3, "2026-03-05", 123456, 'Transferencia "SINPE"']],
  }],
  ["f3_tabulador_tipo.txt", {
    mapa: { fecha: 0, descripcion: 1, monto: 2, tipo: 3 },
    lineas: [
      [2, "2026-03-05", -2500000],
      [3, "2026-03-06", 10000000],
      [4, "2026-03-07", -500000], // already negative: keeps its sign whatever the type says
      [5, "2026-03-08", -2000000],
      [6, "2026-03-09", 3000000], // "Depósito" begins with d but is money in
      [7, "2026-03-10", 100000],
    ],
  }],
  ["f4_barra_parentesis.csv", {
    mapa: { fecha: 0, descripcion: 1, monto: 2, referencia: 3 },
    lineas: [[2, "2026-03-05", -123456, "Comisión"], [3, "2026-03-05", 123456, "Depósito"]],
  }],
  ["f5_errores_fila.csv", {
    mapa: { fecha: 0, monto: 1 },
    lineas: [[7, "2026-03-05", 5000]],
    errores: [[2, "fecha"], [3, "fecha"], [4, "fecha"], [5, "monto"], [6, "monto"], [8, "monto"]],
  }],
  ["f6_sin_fecha.csv", { mapa: { monto: 1 }, lineas: [], errores: [[1, "columnas"]] }],
  ["f7_latin1.csv", { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-03-05", 100000, "Depósito"]] }],
  ["f7_bom_crlf.csv", { mapa: { fecha: 0, descripcion: 1, monto: 2 }, lineas: [[2, "2026-03-05", 100000, "Depósito"]] }],
  ["f8_repetidas.csv", {
    mapa: { fecha: 0, descripcion: 1, monto: 2 },
    lineas: [[2, "2026-03-01", -150000, "Café"], [3, "2026-03-01", -150000, "Café"]],
    duplicadas: [3],
  }],
];

function resumen(r: ExtractoLeido) {
  return {
    mapa: r.mapa,
    lineas: r.lineas.map((l) => [l.fila, l.fecha, l.monto_c, l.descripcion]),
    errores: r.errores.map((e) => [e.fila, e.motivo]),
    duplicadas: r.lineas.filter((l) => l.duplicada).map((l) => l.fila),
  };
}

function datos(filas: number, encabezado = "Fecha;Monto"): string {
  const renglones = [encabezado];
  for (let i = 0; i < filas; i++) renglones.push(`0${1 + (i % 9)}/03/2026;${i + 1},00`, "");
  return renglones.join("\n");
}

describe.skipIf(!listo)("analizar_extracto", () => {
  let libros: LibrosPrueba;
  let cuenta: string;
  beforeAll(async () => {
    libros = await abrir_libros_prueba();
    cuenta = await crear_cuenta_prueba("Banco prueba");
  });
  afterAll(async () => libros?.cerrar());

  it.each(CASOS)("%s", async (archivo, esperado) => {
    const [nombre, texto] = await leer_por_dialogo(libros.puente.puente, archivo);
    expect(nombre).toBe(archivo);
    const r = await analizar_extracto(cuenta, texto);
    expect(resumen(r)).toEqual({
      mapa: esperado.mapa,
      lineas: esperado.lineas.map(([f, d, m, t]) => [f, d, m, t ?? expect.any(String)]),
      errores: esperado.errores ?? [],
      duplicadas: esperado.duplicadas ?? [],
    });
  });

  it("keeps the header's fields, the references and the fingerprints as read", async () => {
    const [, texto] = await leer_por_dialogo(libros.puente.puente, "f2_comillas_ingles.csv");
    const r = await analizar_extracto(cuenta, texto);
    expect(r.columnas).toEqual(["Date", "Description", "Amount", "Reference"]);
    expect(r.lineas.map((l) => [l.referencia, l.huella])).toEqual([
      ["", "2026-03-14|-1250000|pagoalquilermarzo|"],
      ["REF-9", "2026-03-05|123456|transferenciasinpe|ref9"],
    ]);
  });

  it("parses again with the columns the user chose, and -1 drops a field", async () => {
    const [, f6] = await leer_por_dialogo(libros.puente.puente, "f6_sin_fecha.csv");
    const r = await analizar_extracto(cuenta, f6, { fecha: 0 });
    expect(resumen(r)).toMatchObject({ mapa: { fecha: 0, monto: 1 }, lineas: [[2, "2026-03-05", 10000, ""]], errores: [] });

    const f3 = "Fecha;Detalle;Monto;Débito;Crédito\n05/03/2026;Pago;999,00;45,00;\n06/03/2026;Cobro;888,00;;10,00\n";
    const auto = await analizar_extracto(cuenta, f3);
    expect(auto.lineas.map((l) => l.monto_c)).toEqual([99900, 88800]);
    const sin_monto = await analizar_extracto(cuenta, f3, { monto: -1 });
    expect(sin_monto.mapa).toEqual({ fecha: 0, descripcion: 1, debito: 3, credito: 4 });
    expect(sin_monto.lineas.map((l) => l.monto_c)).toEqual([-4500, 1000]);
    const sin_fecha = await analizar_extracto(cuenta, f3, { fecha: -1 });
    expect(sin_fecha.errores).toEqual([{ fila: 1, linea: 1, motivo: "columnas" }]);
    expect(sin_fecha.lineas).toEqual([]);
  });

  it("reads debit and credit columns as credit minus debit whatever signs they carry", async () => {
    const r = await analizar_extracto(cuenta, "Fecha,Cargo,Abono\n2026-03-01,-10.00,\n2026-03-02,,-20.00\n2026-03-03,x,\n");
    expect(resumen(r).lineas).toEqual([[2, "2026-03-01", -1000, ""], [3, "2026-03-02", 2000, ""]]);
    expect(r.errores).toEqual([{ fila: 4, linea: 4, motivo: "monto" }]);
  });

  it("reads a row that lacks the trailing columns as empty cells", async () => {
    const r = await analizar_extracto(cuenta, "Fecha;Monto;Descripción;Referencia\n2026-03-01;5,00\n");
    expect(resumen(r).lineas).toEqual([[2, "2026-03-01", 500, ""]]);
  });

  it.each([
    ["", "archivo_vacio"],
    ["Fecha;Monto\n", "archivo_vacio"],
    ["Fecha;Monto\n\n   \r\n\t\n", "archivo_vacio"],
    ["\u0000\u0001\u0002\u00ff\u00fe", "archivo_vacio"],
    [datos(501), "demasiadas_lineas"],
    ["x".repeat(2_097_153), "archivo_grande"],
  ])("refuses a whole file: %#", async (texto, codigo) => {
    await expect(analizar_extracto(cuenta, texto)).rejects.toMatchObject({ codigo });
  });

  it("reads exactly 500 data rows, numbering only the non-blank lines", async () => {
    const r = await analizar_extracto(cuenta, datos(500));
    expect(r.lineas).toHaveLength(500);
    expect(r.lineas.at(-1)!.fila).toBe(501);
    expect(r.errores).toEqual([]);
  });

  it("a binary file turns into row errors or a missing-columns error, never lines", async () => {
    const basura = Array.from({ length: 400 }, (_, i) => String.fromCharCode((i * 37) % 256)).join("");
    const r = await analizar_extracto(cuenta, `${basura}\n${basura}\n${basura}\n`);
    expect(r.lineas).toEqual([]);
    expect(r.errores.length).toBeGreaterThan(0);
  });
});
