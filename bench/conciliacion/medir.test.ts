// The reconciliation benchmark (see run): on an account of 20,000 movements with 2,500 open invoices
// and 2,500 open expenses, a 500-line statement is parsed and stored, then `buscar_coincidencias` runs
// for each of its lines as the screen does (on demand, nothing precomputed). The floor is the same
// candidate statement, with its values written in, run 500 times by the sqlcipher shell on the same
// encrypted file. Prints the time per line of both and their ratio (target: at most 1.5).
import { spawn, spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { join } from "node:path";
import { expect, it } from "vitest";

import { crear_cuenta_banco } from "../../interface/accounts";
import { escribir_lote, leer_fila } from "../../interface/ledger/datos";
import { abrir_libros_prueba } from "../../interface/ledger/prueba_libros";
import { analizar_extracto } from "../../interface/reconciliation/analizar_extracto";
import { buscar_coincidencias, sentencia_candidatos } from "../../interface/reconciliation/coincidencias";
import { importar_lineas, leer_lineas_banco } from "../../interface/reconciliation/lineas_banco";

const MOVIMIENTOS = 20_000;
const FACTURAS = 2_500;
const GASTOS = 2_500;
const LINEAS = 500;
const VUELTAS = Number(process.env["BENCH_VUELTAS"] || 3);
const OBJETIVO = 1.5;

const mediana = (l: number[]) => {
  const s = [...l].sort((a, b) => a - b);
  const k = s.length >> 1;
  return s.length % 2 ? s[k]! : (s[k - 1]! + s[k]!) / 2;
};
const ahora = () => Number(process.hrtime.bigint()) / 1e6;

/** Runs the sqlcipher shell on the file with the script on its input; resolves with its milliseconds. */
function shell(archivo: string, guion: string): Promise<number> {
  return new Promise((ok, mal) => {
    const inicio = ahora();
    const p = spawn("sqlcipher", ["-batch", archivo], { stdio: ["pipe", "ignore", "pipe"] });
    let error = "";
    p.stderr.on("data", (t) => (error += t));
    p.on("close", (codigo) => (codigo !== 0 || /Error/.test(error) ? mal(new Error(`sqlcipher: ${error}`)) : ok(ahora() - inicio)));
    p.stdin.end(guion);
  });
}

const literal = (v: unknown) => (typeof v === "string" ? `'${v.replaceAll("'", "''")}'` : String(v));
/** The statement with its positional parameters written in as literals, for the shell. */
function con_valores(sql: string, params: unknown[]): string {
  let i = 0;
  return sql.replace(/\?/g, () => literal(params[i++]));
}

it("buscar_coincidencias per statement line against the same indexed statement in the shell", async () => {
  const libros = await abrir_libros_prueba();
  try {
    const cuenta = await crear_cuenta_banco({ nombre: "Banco de medición", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2024-01-01" });
    // The book: movements over two years with amounts from a small set, so that lines find several;
    // invoices and expenses whose open balances share some of those amounts.
    await escribir_lote([
      {
        sql:
          "INSERT INTO cuenzo_movimientos (id, cuenta_banco_id, fecha, tipo, monto_c, descripcion, categoria_id, origen) " +
          `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${MOVIMIENTOS}) ` +
          "SELECT 'm' || i, ?, date('2024-01-01', '+' || (i % 730) || ' days'), CASE WHEN i % 3 = 0 THEN 'ingreso' ELSE 'egreso' END, " +
          "100000 + (i % 400) * 2500, 'Movimiento ' || i, CASE WHEN i % 3 = 0 THEN 'cat-otros-ingresos' ELSE 'cat-otros-gastos' END, 'manual' FROM n",
        params: [cuenta],
      },
      {
        sql: `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${FACTURAS}) ` +
          "INSERT INTO cuenzo_clientes (id, nombre) SELECT 'c' || i, 'Cliente ' || i FROM n",
      },
      {
        sql:
          "INSERT INTO cuenzo_documentos (id, tipo, numero, cliente_id, fecha, moneda, estado, total_c, aplicado_c) " +
          `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${FACTURAS}) ` +
          "SELECT 'f' || i, 'factura', 'F-' || i, 'c' || i, date('2024-01-01', '+' || (i % 730) || ' days'), 'CRC', 'emitida', " +
          "100000 + (i % 400) * 2500 + 5000, 5000 FROM n",
      },
      {
        sql:
          "INSERT INTO cuenzo_gastos (id, categoria_id, fecha, descripcion, moneda, subtotal_c, total_c, estado) " +
          `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${GASTOS}) ` +
          "SELECT 'g' || i, 'cat-otros-gastos', date('2024-01-01', '+' || (i % 730) || ' days'), 'Gasto ' || i, 'CRC', " +
          "100000 + (i % 400) * 2500, 100000 + (i % 400) * 2500, 'pendiente' FROM n",
      },
    ]);

    // The statement: 500 lines at dates and amounts of the book, in the bank's form.
    const renglones = ["Fecha;Descripción;Débito;Crédito;Referencia"];
    for (let i = 0; i < LINEAS; i++) {
      const dia = new Date(Date.UTC(2024, 0, 1 + ((i * 7) % 730)));
      const fecha = `${String(dia.getUTCDate()).padStart(2, "0")}/${String(dia.getUTCMonth() + 1).padStart(2, "0")}/${dia.getUTCFullYear()}`;
      const monto = (100000 + ((i * 13) % 400) * 2500) / 100;
      const texto = monto.toLocaleString("es-CR", { minimumFractionDigits: 2 }).replace(/\s/g, ".");
      renglones.push(i % 3 === 0 ? `${fecha};Depósito ${i};;${texto};R${i}` : `${fecha};Pago ${i};${texto};;R${i}`);
    }
    const texto = renglones.join("\n");
    const t_analisis = ahora();
    const leido = await analizar_extracto(cuenta, texto);
    const ms_analisis = ahora() - t_analisis;
    expect(leido.errores).toEqual([]);
    expect(leido.lineas).toHaveLength(LINEAS);
    expect(await importar_lineas(cuenta, "medicion.csv", leido.lineas)).toBe(LINEAS);
    const lineas = await leer_lineas_banco(cuenta, "pendiente");
    expect(lineas).toHaveLength(LINEAS);

    // The floor: the same statements in one shell run, less the run of the shell with nothing to do.
    const carpeta = libros.puente.carpeta;
    const archivo = join(carpeta, "datos", "cuenzo.db");
    const llavero = "clave-prueba-" + createHash("sha256").update(carpeta).digest("hex").slice(0, 12);
    const clave = spawnSync("secret-tool", ["lookup", "service", "com.velnor.ardelCuenzo", "account", llavero], { encoding: "utf8" }).stdout;
    expect(clave).toMatch(/^[0-9a-f]{64}$/);
    const con_clave = `PRAGMA key = "x'${clave}'";\nSELECT count(*) FROM cuenzo_movimientos;\n`;
    const guion = con_clave + lineas.map((l) => {
      const s = sentencia_candidatos(l);
      return con_valores(s.sql, s.params) + ";";
    }).join("\n") + "\n";

    let candidatos = 0;
    const puente: number[] = [];
    const piso: number[] = [];
    for (let v = 0; v <= VUELTAS; v++) {
      const inicio = ahora();
      let n = 0;
      for (const l of lineas) n += (await buscar_coincidencias(l)).lista.length;
      const ms_puente = ahora() - inicio;
      const ms_shell = (await shell(archivo, guion)) - (await shell(archivo, con_clave));
      if (v === 0) continue; // the first round warms the caches
      candidatos = n;
      puente.push(ms_puente / LINEAS);
      piso.push(ms_shell / LINEAS);
    }
    const [mp, ms] = [mediana(puente), mediana(piso)];
    const razon = mp / ms;
    const cuantos = await leer_fila<{ n: number }>("SELECT count(*) AS n FROM cuenzo_movimientos");
    console.log(`libro: ${cuantos!.n} movimientos, ${FACTURAS} facturas abiertas, ${GASTOS} gastos pendientes`);
    console.log(`analizar_extracto de ${LINEAS} líneas: ${ms_analisis.toFixed(1)} ms; ${candidatos} candidatos en total`);
    console.log(`buscar_coincidencias por línea: ${mp.toFixed(3)} ms; la misma sentencia en el shell: ${ms.toFixed(3)} ms`);
    console.log(`razón ${razon.toFixed(2)} (objetivo: a lo sumo ${OBJETIVO.toFixed(2)}) — ${razon <= OBJETIVO ? "cumplido" : "NO cumplido"}`);
    expect(candidatos).toBeGreaterThan(0);
    expect(razon).toBeLessThanOrEqual(OBJETIVO);
  } finally {
    await libros.cerrar();
  }
}, 600_000);
