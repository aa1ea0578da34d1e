// Statement files in the shapes that once brought a wrong figure in without a word, written byte by
// byte by this test and read as the screen reads them (the host's dialog and decoding, then the parse
// with no column chosen by hand) against a real database: the file's balance column as the check, rows
// that lose or gain a field, type columns read by what they hold, per-row and per-column currencies,
// card signs decided by the file, rows of totals, the header found by the rows under it, untitled
// description columns, dates and amounts with digits too many, dates whose order no row shows, repeats
// within one file and overlapping exports of two shapes. For each: the lines (by the file's line where
// each starts) with their dates, signed cents and descriptions, the row errors with what their texts
// name, and what the review says about how it read the file.
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { leer_filas } from "../ledger/datos";
import { libros_disponibles } from "../ledger/prueba_libros";
import { analizar_extracto, type ExtractoLeido, type MapaColumnas } from "./analizar_extracto";
import { importar_lineas } from "./lineas_banco";
import { abrir_banco_de_extractos, crear_cuenta_prueba, type BancoDeExtractos, type CuentaDeExtracto } from "./prueba_conciliacion";

const listo = await libros_disponibles();

const utf8 = (texto: string) => Buffer.from(texto, "utf8");
const lineas_de = (...renglones: string[]) => utf8(renglones.join("\n") + "\n");

type Cuenta = CuentaDeExtracto;

interface Caso {
  cuenta?: Cuenta;
  lineas: Array<[linea: number, fecha: string, monto_c: number, descripcion?: string]>;
  errores?: Array<[linea: number, motivo: string, datos?: Record<string, string | number>]>;
  /** Parts of the mapping that must hold. */
  mapa?: MapaColumnas;
  resumenes?: Array<[linea: number, texto: string]>;
  saldo?: ExtractoLeido["saldo"];
  cargos?: [positivos: boolean | null, por: ExtractoLeido["cargos_por"]];
  encabezado?: number;
  orden_supuesto?: boolean;
}

/** A type column by what it holds: the header's name and the words of a charge and of a payment. */
const TIPOS_POR_CONTENIDO: Array<[nombre: string, salida: string, entrada: string]> = [
  ["D/C", "D", "C"],
  ["Débito/Crédito", "Débito", "Crédito"],
  ["Signo", "-", "+"],
  ["Transacción", "DB", "CR"],
  ["Movimiento contable", "Cargo", "Abono"],
  ["Clase", "Debit", "Credit"],
];

const CASOS: Array<[archivo: string, bytes: Buffer, caso: Caso]> = [
  [
    "saldo_roto.csv",
    // The water bill is written 12.000 where the balances say 15.000.
    lineas_de(
      "Fecha;Descripción;Débito;Crédito;Saldo",
      "01/03/2026;Depósito;;100.000,00;1.100.000,00",
      "02/03/2026;Luz;45.000,00;;1.055.000,00",
      "03/03/2026;Agua;12.000,00;;1.040.000,00",
      "04/03/2026;Café;3.000,00;;1.037.000,00",
    ),
    {
      lineas: [[2, "2026-03-01", 10_000_000, "Depósito"], [3, "2026-03-02", -4_500_000, "Luz"], [5, "2026-03-04", -300_000, "Café"]],
      errores: [[4, "saldo"]],
      mapa: { saldo: 4 },
      saldo: { columna: 4, orden: "ascendente", comprobadas: 3, cuadran: 2 },
    },
  ],
  [
    "saldo_nuevos_primero.csv",
    lineas_de(
      "Date,Description,Amount,Balance",
      "2026-03-04,Café,-3.00,1037.00",
      "2026-03-03,Agua,-12.00,1040.00",
      "2026-03-02,Luz,-45.00,1052.00",
      "2026-03-01,Depósito,100.00,1097.00",
    ),
    {
      lineas: [[2, "2026-03-04", -300, "Café"], [3, "2026-03-03", -1_200, "Agua"], [4, "2026-03-02", -4_500, "Luz"], [5, "2026-03-01", 10_000, "Depósito"]],
      saldo: { columna: 3, orden: "descendente", comprobadas: 3, cuadran: 3 },
      cargos: [false, null],
    },
  ],
  [
    "saldo_cargos_positivos.csv",
    // A bank's single amount column writing charges positive: the balances tell.
    lineas_de(
      "Fecha;Concepto;Monto;Saldo",
      "01/03/2026;Pago de luz;45.000,00;955.000,00",
      "02/03/2026;Planilla;-300.000,00;1.255.000,00",
      "03/03/2026;Supermercado;25.000,00;1.230.000,00",
    ),
    {
      lineas: [[2, "2026-03-01", -4_500_000, "Pago de luz"], [3, "2026-03-02", 30_000_000, "Planilla"], [4, "2026-03-03", -2_500_000, "Supermercado"]],
      saldo: { columna: 3, orden: "ascendente", comprobadas: 2, cuadran: 2 },
      cargos: [true, "saldo"],
    },
  ],
  [
    "tarjeta_saldo_deuda.csv",
    // A card's balance is what is owed; charges written negative, refunds positive. Most lines are
    // refunds, so only the balances can tell the sign.
    lineas_de(
      "Fecha,Descripción,Monto,Saldo",
      "01/03/2026,Supermercado,-12500.00,112500.00",
      "05/03/2026,Devolución tienda,3000.00,109500.00",
      "06/03/2026,Reembolso seguro,2000.00,107500.00",
    ),
    {
      cuenta: "tarjeta_crc",
      lineas: [[2, "2026-03-01", -1_250_000, "Supermercado"], [3, "2026-03-05", 300_000, "Devolución tienda"], [4, "2026-03-06", 200_000, "Reembolso seguro"]],
      saldo: { columna: 3, orden: "ascendente", comprobadas: 2, cuadran: 2 },
      cargos: [false, "saldo"],
    },
  ],
  [
    "dos_montos_tarjeta_usd.csv",
    lineas_de(
      "Fecha,Descripción,Moneda original,Monto original,Tipo de cambio,Monto USD",
      "05/03/2026,Supermercado,CRC,25430.00,505.20,50.34",
      "06/03/2026,Amazon,USD,45.99,1.00,45.99",
      "10/03/2026,Su pago,USD,-100.00,1.00,-100.00",
    ),
    {
      cuenta: "tarjeta_usd",
      lineas: [[2, "2026-03-05", -5_034, "Supermercado"], [3, "2026-03-06", -4_599, "Amazon"], [4, "2026-03-10", 10_000, "Su pago"]],
      mapa: { monto: 5, moneda: 2 },
      cargos: [true, "pagos"],
    },
  ],
  [
    "moneda_por_fila.csv",
    lineas_de(
      "Fecha;Descripción;Moneda;Monto",
      "05/03/2026;Supermercado;CRC;12.500,00",
      "06/03/2026;Netflix;USD;15,99",
      "07/03/2026;Amazon;US$;45,99",
      "08/03/2026;Su pago;CRC;-50.000,00",
    ),
    {
      cuenta: "tarjeta_crc",
      lineas: [[2, "2026-03-05", -1_250_000, "Supermercado"], [5, "2026-03-08", 5_000_000, "Su pago"]],
      errores: [[3, "moneda", { moneda: "USD", cuenta: "CRC" }], [4, "moneda", { moneda: "USD", cuenta: "CRC" }]],
    },
  ],
  [
    "columna_de_dolares_en_colones.csv",
    lineas_de("Date,Description,Local,Dollars", '03/02/2026,Supermercado,"12,500.00",', "03/05/2026,Tienda en línea,,25.00", '03/15/2026,Su pago,"-20,000.00",'),
    {
      cuenta: "tarjeta_crc",
      lineas: [[2, "2026-03-02", -1_250_000, "Supermercado"], [4, "2026-03-15", 2_000_000, "Su pago"]],
      errores: [[3, "moneda", { moneda: "USD", cuenta: "CRC" }]],
    },
  ],
  [
    "coma_sin_comillas.csv",
    lineas_de("Fecha,Descripción,Débito,Crédito", "05/03/2026,Pago a Juan, S.A.,1500.00,", "06/03/2026,Depósito,,2500.00", "07/03/2026,Café,12.00,"),
    {
      lineas: [[3, "2026-03-06", 250_000, "Depósito"], [4, "2026-03-07", -1_200, "Café"]],
      errores: [[2, "cuenta_campos", { n: 5, m: 4 }]],
    },
  ],
  [
    "fila_corta.csv",
    lineas_de(
      "Fecha,Descripción,Débito,Crédito,Saldo",
      "01/03/2026,Depósito,,2000.00,12000.00",
      "02/03/2026,Pago,1500.00,10500.00",
      "03/03/2026,Café,500.00,,10000.00",
      "04/03/2026,Pan,1000.00,,9000.00",
    ),
    {
      lineas: [[2, "2026-03-01", 200_000, "Depósito"], [4, "2026-03-03", -50_000, "Café"], [5, "2026-03-04", -100_000, "Pan"]],
      errores: [[3, "cuenta_campos", { n: 4, m: 5 }]],
      saldo: { columna: 4, orden: "ascendente", comprobadas: 1, cuadran: 1 },
    },
  ],
  [
    "comillas_curvas.csv",
    lineas_de("Fecha;Descripción;Débito;Crédito", "05/03/2026;“Pago; luz”;1.500,00;", "06/03/2026;Café;2.000,00;", "07/03/2026;Depósito;;5.000,00"),
    {
      lineas: [[3, "2026-03-06", -200_000, "Café"], [4, "2026-03-07", 500_000, "Depósito"]],
      errores: [[2, "cuenta_campos", { n: 5, m: 4 }]],
    },
  ],
  [
    "texto_en_debito.csv",
    lineas_de("Fecha;Descripción;Débito;Crédito", "05/03/2026;Pago;S.A.;1.500,00", "06/03/2026;Café;2.000,00;", "07/03/2026;Sin movimiento;-;-"),
    { lineas: [[3, "2026-03-06", -200_000, "Café"]], errores: [[2, "monto"], [4, "monto"]] },
  ],
  ...TIPOS_POR_CONTENIDO.map(([nombre, salida, entrada]): [string, Buffer, Caso] => [
    `tipo_${nombre.replace("/", "-")}.csv`,
    lineas_de(`Fecha;Descripción;Monto;${nombre}`, `05/03/2026;Supermercado;25.000,00;${salida}`, `06/03/2026;Planilla;300.000,00;${entrada}`),
    { lineas: [[2, "2026-03-05", -2_500_000, "Supermercado"], [3, "2026-03-06", 30_000_000, "Planilla"]], mapa: { descripcion: 1, monto: 2, tipo: 3 } },
  ]),
  [
    "tipo_concepto_y_descripcion.csv",
    lineas_de("Fecha;Concepto;Descripción;Monto", "05/03/2026;DEBITO;Supermercado;25.000,00", "06/03/2026;CREDITO;Planilla;300.000,00"),
    { lineas: [[2, "2026-03-05", -2_500_000, "Supermercado"], [3, "2026-03-06", 30_000_000, "Planilla"]], mapa: { descripcion: 2, monto: 3, tipo: 1 } },
  ],
  [
    "tipo_vacio_sin_signos.csv",
    // The amounts carry no sign of their own: a row without a type word says no direction.
    lineas_de("Fecha;Descripción;Monto;Tipo", "05/03/2026;Supermercado;25.000,00;D", "06/03/2026;Ajuste;1.000,00;", "07/03/2026;Planilla;300.000,00;C"),
    { lineas: [[2, "2026-03-05", -2_500_000, "Supermercado"], [4, "2026-03-07", 30_000_000, "Planilla"]], errores: [[3, "tipo"]] },
  ],
  [
    "salto_perdido_tras_titulos.csv",
    // The first row ran into the titles' line: the titles hold its figures, and the row is said lost.
    lineas_de("Fecha;Descripción;Monto;05/03/2026;Café;-1,00", "06/03/2026;Pan;-2,00", "07/03/2026;Luz;-3,00"),
    { lineas: [[2, "2026-03-06", -200, "Pan"], [3, "2026-03-07", -300, "Luz"]], errores: [[1, "cuenta_campos", { n: 6, m: 3 }]] },
  ],
  [
    "tarjeta_cargos_negativos.csv",
    lineas_de("Date,Description,Amount", "03/02/2026,Supermercado,-45.99", "03/05/2026,Gasolina,-30.00", "03/15/2026,PAYMENT THANK YOU,100.00"),
    {
      cuenta: "tarjeta_crc",
      lineas: [[2, "2026-03-02", -4_599, "Supermercado"], [3, "2026-03-05", -3_000, "Gasolina"], [4, "2026-03-15", 10_000, "PAYMENT THANK YOU"]],
      cargos: [false, "pagos"],
    },
  ],
  [
    "tarjeta_sin_pagos.csv",
    lineas_de("Fecha;Descripción;Monto", "05/03/2026;Supermercado;12.500,00", "06/03/2026;Farmacia;3.000,00", "20/03/2026;Devolución farmacia;-3.000,00"),
    {
      cuenta: "tarjeta_crc",
      lineas: [[2, "2026-03-05", -1_250_000, "Supermercado"], [3, "2026-03-06", -300_000, "Farmacia"], [4, "2026-03-20", 300_000, "Devolución farmacia"]],
      cargos: [true, "mayoria"],
    },
  ],
  [
    "filas_de_totales.csv",
    lineas_de(
      "Fecha,Descripción,Débito,Crédito,Saldo",
      '01/03/2026,SALDO ANTERIOR,,,"1,000,000.00"',
      '05/03/2026,Supermercado,"25,000.00",,"975,000.00"',
      '10/03/2026,Planilla,,"300,000.00","1,275,000.00"',
      '31/03/2026,Movimientos del mes,"25,000.00","300,000.00",',
      ',TOTALES DEL PERIODO,"25,000.00","300,000.00","1,275,000.00"',
      'Opening balance,,,,"1,000,000.00"',
    ),
    {
      lineas: [[3, "2026-03-05", -2_500_000, "Supermercado"], [4, "2026-03-10", 30_000_000, "Planilla"]],
      resumenes: [[2, "SALDO ANTERIOR"], [5, "Movimientos del mes"], [6, "TOTALES DEL PERIODO"], [7, "Opening balance"]],
      saldo: { columna: 4, orden: "ascendente", comprobadas: 1, cuadran: 1 },
    },
  ],
  [
    "resumen_de_tarjeta_arriba.csv",
    lineas_de(
      "Card number,Statement date,Minimum payment/ Local Amount,Payment due date",
      'XXXX-1234,31/03/2026,"12,500.00",15/04/2026',
      "",
      "Date,Description,Local Amount,Dollar Amount",
      '03/02/2026,Supermercado,"12,500.00",',
      "03/05/2026,Tienda en línea,,25.00",
      '03/15/2026,"Pago recibido, gracias","-43,430.00",',
      '03/20/2026,Farmacia,"3,000.00",',
    ),
    {
      cuenta: "tarjeta_crc",
      encabezado: 3,
      lineas: [[5, "2026-03-02", -1_250_000, "Supermercado"], [7, "2026-03-15", 4_343_000, "Pago recibido, gracias"], [8, "2026-03-20", -300_000, "Farmacia"]],
      errores: [[6, "moneda", { moneda: "USD", cuenta: "CRC" }]],
      mapa: { fecha: 0, descripcion: 1, monto: 2 },
    },
  ],
  [
    "descripcion_sin_titulo.csv",
    lineas_de("Date,,Local,Dollars", '03/02/2026,Supermercado,"12,500.00",', '03/15/2026,Pago recibido,"-43,430.00",', '03/20/2026,Farmacia,"3,000.00",'),
    {
      cuenta: "tarjeta_crc",
      lineas: [[2, "2026-03-02", -1_250_000, "Supermercado"], [3, "2026-03-15", 4_343_000, "Pago recibido"], [4, "2026-03-20", -300_000, "Farmacia"]],
      mapa: { fecha: 0, descripcion: 1, monto: 2 },
    },
  ],
  [
    "fechas_con_cifras_de_mas.csv",
    lineas_de("Fecha;Descripción;Monto", "09/03/20226;Café;-1,00", "05/03/22026;Pan;-2,00", "2026-03-055;Té;-4,00", "05/03/2026;Luz;-3,00"),
    { lineas: [[5, "2026-03-05", -300, "Luz"]], errores: [[2, "fecha"], [3, "fecha"], [4, "fecha"]] },
  ],
  [
    "montos_que_no_agrupan.csv",
    lineas_de("Fecha;Monto", "2026-03-01;226,00000", "2026-03-02;150000.000", "2026-03-03;1.25050", "2026-03-04;12500 00", "2026-03-05;1 250,50"),
    { lineas: [[6, "2026-03-05", 125_050]], errores: [[2, "monto"], [3, "monto"], [4, "monto"], [5, "monto"]] },
  ],
  [
    "orden_sin_prueba.csv",
    lineas_de("Date,Description,Amount", "03/01/2026,Coffee,-4.50", "03/05/2026,Lunch,-12.00", "03/11/2026,Salary,1500.00"),
    { lineas: [[2, "2026-01-03", -450, "Coffee"], [3, "2026-05-03", -1_200, "Lunch"], [4, "2026-11-03", 150_000, "Salary"]], orden_supuesto: true },
  ],
  [
    "orden_probado.csv",
    lineas_de("Date,Description,Amount", "03/01/2026,Coffee,-4.50", "03/15/2026,Salary,1500.00"),
    { lineas: [[2, "2026-03-01", -450, "Coffee"], [3, "2026-03-15", 150_000, "Salary"]], orden_supuesto: false },
  ],
];

function resumen(r: ExtractoLeido) {
  return {
    lineas: r.lineas.map((l) => [l.linea, l.fecha, l.monto_c, l.descripcion]),
    errores: r.errores.map((e) => (e.datos ? [e.linea, e.motivo, e.datos] : [e.linea, e.motivo])),
  };
}

describe.skipIf(!listo)("statement files that once brought a wrong figure in without a word", () => {
  let banco: BancoDeExtractos;
  let cuentas: Record<Cuenta, string>;
  const leer = (archivo: string, bytes: Buffer | string) => banco.leer(archivo, bytes);
  beforeAll(async () => {
    banco = await abrir_banco_de_extractos("cifras");
    cuentas = banco.cuentas;
  });
  afterAll(async () => banco?.cerrar());

  it.each(CASOS)("%s", async (archivo, bytes, caso) => {
    const r = await analizar_extracto(cuentas[caso.cuenta ?? "banco"], await leer(archivo, bytes));
    expect(resumen(r)).toEqual({
      lineas: caso.lineas.map(([linea, fecha, monto, d]) => [linea, fecha, monto, d ?? ""]),
      errores: (caso.errores ?? []).map(([linea, motivo, datos]) => (datos ? [linea, motivo, datos] : [linea, motivo])),
    });
    if (caso.mapa) expect(r.mapa).toMatchObject(caso.mapa);
    expect(r.resumenes.map((f) => [f.linea, f.texto])).toEqual(caso.resumenes ?? []);
    if (caso.saldo !== undefined) expect(r.saldo).toEqual(caso.saldo);
    if (caso.cargos) expect([r.cargos_positivos, r.cargos_por]).toEqual(caso.cargos);
    if (caso.encabezado !== undefined) expect(r.encabezado).toBe(caso.encabezado);
    if (caso.orden_supuesto !== undefined) expect(r.orden_supuesto).toBe(caso.orden_supuesto);
  });

  it("says a repeat within the file apart from a line already stored, and stores a kept repeat beside the first", async () => {
    const cuenta = await crear_cuenta_prueba("Banco de repetidas");
    const texto = await leer("cafes.csv", lineas_de("Fecha;Descripción;Monto", "01/03/2026;Café;-1.500,00", "01/03/2026;Café;-1.500,00", "02/03/2026;Pan;-500,00"));
    const r = await analizar_extracto(cuenta, texto);
    expect(r.lineas.map((l) => [l.fila, l.duplicada, l.duplicada_por ?? null])).toEqual([[2, false, null], [3, true, "archivo"], [4, false, null]]);
    expect(await importar_lineas(cuenta, "cafes.csv", r.lineas, new Set([3]))).toBe(3);
    expect(await leer_filas("SELECT huella FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ? ORDER BY huella", [cuenta])).toEqual([
      { huella: "2026-03-01|-150000|cafe|" },
      { huella: "2026-03-01|-150000|cafe||cafes.csv|3" },
      { huella: "2026-03-02|-50000|pan|" },
    ]);
    const otra_vez = await analizar_extracto(cuenta, texto);
    expect(otra_vez.lineas.map((l) => l.duplicada_por)).toEqual(["guardada", "guardada", "guardada"]);
  });

  it("finds lines exported before with a reference column among those exported again without one, and the other way round", async () => {
    const cuenta = await crear_cuenta_prueba("Banco de dos formas");
    const con_referencia = await leer("con_referencia.csv", lineas_de(
      "Fecha;Referencia;Descripción;Monto", "01/03/2026;FT001;Supermercado;-12.500,00", "02/03/2026;FT002;Planilla;300.000,00", "03/03/2026;FT003;Luz;-45.000,00"));
    const sin_referencia = await leer("sin_referencia.csv", lineas_de(
      "Fecha;Descripción;Monto", "01/03/2026;SUPERMERCADO;-12.500,00", "02/03/2026;Planilla;300.000,00", "03/03/2026;Luz;-45.000,00", "04/03/2026;Agua;-9.000,00"));
    const primera = await analizar_extracto(cuenta, con_referencia);
    expect(await importar_lineas(cuenta, "con_referencia.csv", primera.lineas)).toBe(3);
    const segunda = await analizar_extracto(cuenta, sin_referencia);
    expect(segunda.lineas.map((l) => l.duplicada)).toEqual([true, true, true, false]);
    expect(await importar_lineas(cuenta, "sin_referencia.csv", segunda.lineas)).toBe(1);
    // The stored fingerprints keep their four parts.
    expect((await leer_filas<{ huella: string }>("SELECT huella FROM cuenzo_lineas_banco WHERE cuenta_banco_id = ? ORDER BY fecha", [cuenta]))
      .map((f) => f.huella)).toEqual(["2026-03-01|-1250000|supermercado|ft001", "2026-03-02|30000000|planilla|ft002", "2026-03-03|-4500000|luz|ft003",
      "2026-03-04|-900000|agua|"]);
    // The other way round: the line stored without reference is found in an export that has one.
    const tercera = await analizar_extracto(cuenta, await leer("con_referencia_2.csv", lineas_de(
      "Fecha;Referencia;Descripción;Monto", "04/03/2026;FT004;Agua;-9.000,00", "05/03/2026;FT005;Agua;-9.000,00")));
    expect(tercera.lineas.map((l) => l.duplicada)).toEqual([true, false]);
    // Two references that differ are two lines.
    const cuarta = await analizar_extracto(cuenta, await leer("con_referencia_3.csv", lineas_de(
      "Fecha;Referencia;Descripción;Monto", "01/03/2026;FT999;Supermercado;-12.500,00")));
    expect(cuarta.lineas.map((l) => l.duplicada)).toEqual([false]);
  });

  it("reads a file whose every line leaves a quote open, and refuses one of more than 500 rows while reading it", async () => {
    const filas = (n: number) => ["Fecha,Descripción,Monto,Nota", ...Array.from({ length: n }, (_, i) => `2026-03-01,"Tubo 1/2",-${i + 1}.00,"nota`)];
    const r = await analizar_extracto(cuentas.banco, await leer("tubos.csv", lineas_de(...filas(500))));
    expect(r.lineas).toHaveLength(500);
    expect(r.lineas[0]).toMatchObject({ fecha: "2026-03-01", monto_c: -100, descripcion: "Tubo 1/2" });
    await expect(analizar_extracto(cuentas.banco, await leer("tubos_12000.csv", lineas_de(...filas(12_000))))).rejects.toMatchObject({
      codigo: "demasiadas_lineas",
    });
  });
});
