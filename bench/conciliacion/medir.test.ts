// The reconciliation benchmark (see run): `buscar_coincidencias` for each line of a 300-line statement,
// through the headless bridge as the screen runs it (on demand, nothing precomputed), on an account whose
// open movements, issued invoices and pending expenses stay the same while its history (reconciled
// movements, paid invoices and expenses, stored statement lines) is 1× and then 10× as large. The floor,
// measured in the same run over the same bridge: for each line, one plain read of the same candidates by
// their primary keys, which is what returning the answer costs. The two books stay open side by side and
// are measured in turns, round by round (1× then 10×). Prints each round's ratio to the floor and their
// median (aim: at most 1.5), and each round's growth from the 1× to the 10× history and their median
// (aim: at most 1.5).
import { expect, it } from "vitest";

import { crear_cuenta_banco } from "../../interface/accounts";
import { olvidar_roles } from "../../interface/ledger/asientos";
import { escribir_lote, leer_fila, leer_filas } from "../../interface/ledger/datos";
import { abrir_libros_prueba } from "../../interface/ledger/prueba_libros";
import { buscar_coincidencias, type Candidato } from "../../interface/reconciliation/coincidencias";
import { leer_lineas_banco } from "../../interface/reconciliation/lineas_banco";
import { poner_transporte } from "../../interface/shell/puente";

import { azar_sembrado, barajar } from "../orden.mjs";

const ABIERTOS = { movimientos: 2_000, facturas: 500, gastos: 500 };
const HISTORIA = { movimientos: 5_000, facturas: 4_000, gastos: 4_000, lineas: 5_000 };
const LINEAS = 300;
const VUELTAS = Number(process.env["BENCH_VUELTAS"] || 7);
const OBJETIVO_PISO = 1.5;
const OBJETIVO_CRECIMIENTO = 1.5;

const mediana = (l: number[]) => {
  const s = [...l].sort((a, b) => a - b);
  const k = s.length >> 1;
  return s.length % 2 ? s[k]! : (s[k - 1]! + s[k]!) / 2;
};
const ahora = () => Number(process.hrtime.bigint()) / 1e6;
const serie = (n: number) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n}) `;
/** Amounts from a small set, so a line finds several candidates. */
const MONTO = "(100000 + (i % 400) * 2500)";

/** The book of one history size: open candidates fixed, history `escala` times the base. */
async function libro(escala: number): Promise<string> {
  const cuenta = await crear_cuenta_banco({ nombre: "Banco de medición", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2024-01-01" });
  const h = (n: number) => n * escala;
  const fecha = (dias: number) => `date('2024-01-01', '+' || (i % ${dias}) || ' days')`;
  await escribir_lote([
    { sql: `${serie(1_000)}INSERT INTO cuenzo_clientes (id, nombre) SELECT 'c' || i, 'Cliente ' || i FROM n` },
    // Open: unreconciled movements of two years, issued invoices and pending expenses with open balances.
    {
      sql:
        "INSERT INTO cuenzo_movimientos (id, cuenta_banco_id, fecha, tipo, monto_c, descripcion, categoria_id, origen) " +
        `${serie(ABIERTOS.movimientos)}SELECT 'm' || i, ?, ${fecha(730)}, CASE WHEN i % 3 = 0 THEN 'ingreso' ELSE 'egreso' END, ` +
        `${MONTO}, 'Movimiento ' || i, CASE WHEN i % 3 = 0 THEN 'cat-otros-ingresos' ELSE 'cat-otros-gastos' END, 'manual' FROM n`,
      params: [cuenta],
    },
    {
      sql:
        "INSERT INTO cuenzo_documentos (id, tipo, numero, cliente_id, fecha, moneda, estado, total_c, aplicado_c) " +
        `${serie(ABIERTOS.facturas)}SELECT 'f' || i, 'factura', 'F-' || i, 'c' || (1 + i % 1000), ${fecha(730)}, 'CRC', 'emitida', ` +
        `${MONTO} + 5000, 5000 FROM n`,
    },
    {
      sql:
        "INSERT INTO cuenzo_gastos (id, categoria_id, fecha, descripcion, moneda, subtotal_c, total_c, estado) " +
        `${serie(ABIERTOS.gastos)}SELECT 'g' || i, 'cat-otros-gastos', ${fecha(730)}, 'Gasto ' || i, 'CRC', ${MONTO}, ${MONTO}, 'pendiente' FROM n`,
    },
    // History: reconciled movements with their stored lines, paid invoices and expenses, same amounts.
    {
      sql:
        "INSERT INTO cuenzo_movimientos (id, cuenta_banco_id, fecha, tipo, monto_c, descripcion, categoria_id, origen, conciliado) " +
        `${serie(h(HISTORIA.movimientos))}SELECT 'hm' || i, ?, ${fecha(730)}, CASE WHEN i % 3 = 0 THEN 'ingreso' ELSE 'egreso' END, ` +
        `${MONTO}, 'Conciliado ' || i, CASE WHEN i % 3 = 0 THEN 'cat-otros-ingresos' ELSE 'cat-otros-gastos' END, 'manual', 1 FROM n`,
      params: [cuenta],
    },
    {
      sql:
        "INSERT INTO cuenzo_lineas_banco (id, cuenta_banco_id, fecha, descripcion, monto_c, huella, estado, movimiento_id) " +
        `${serie(h(HISTORIA.lineas))}SELECT 'hl' || i, ?, ${fecha(730)}, 'Línea ' || i, ${MONTO}, 'hh' || i, 'conciliada', ` +
        `'hm' || (1 + (i - 1) % ${h(HISTORIA.movimientos)}) FROM n`,
      params: [cuenta],
    },
    {
      sql:
        "INSERT INTO cuenzo_documentos (id, tipo, numero, cliente_id, fecha, moneda, estado, total_c, aplicado_c) " +
        `${serie(h(HISTORIA.facturas))}SELECT 'hf' || i, 'factura', 'HF-' || i, 'c' || (1 + i % 1000), ${fecha(730)}, 'CRC', 'pagada', ` +
        `${MONTO}, ${MONTO} FROM n`,
    },
    {
      sql:
        "INSERT INTO cuenzo_gastos (id, categoria_id, fecha, descripcion, moneda, subtotal_c, total_c, pagado_c, estado) " +
        `${serie(h(HISTORIA.gastos))}SELECT 'hg' || i, 'cat-otros-gastos', ${fecha(730)}, 'Pagado ' || i, 'CRC', ${MONTO}, ${MONTO}, ${MONTO}, 'pagado' FROM n`,
    },
    // The statement: pending lines at dates and amounts of the book, both directions.
    {
      sql:
        "INSERT INTO cuenzo_lineas_banco (id, cuenta_banco_id, fecha, descripcion, monto_c, huella, estado) " +
        `${serie(LINEAS)}SELECT 'l' || i, ?, date('2024-01-01', '+' || ((i * 7) % 730) || ' days'), 'Extracto ' || i, ` +
        "CASE WHEN i % 3 = 0 THEN 1 ELSE -1 END * (100000 + ((i * 13) % 400) * 2500), 'e' || i, 'pendiente' FROM n",
      params: [cuenta],
    },
  ]);
  return cuenta;
}

/** The floor of one line: its candidates read by their primary keys, in one plain read. */
function piso(candidatos: Candidato[]): { sql: string; params: string[] } {
  const ids = (clase: string) => candidatos.filter((c) => c.clase === clase).map((c) => c.id);
  const lista = (n: number) => (n === 0 ? "NULL" : Array(n).fill("?").join(", "));
  const [m, f, g] = [ids("movimiento"), ids("factura"), ids("gasto")];
  return {
    sql:
      `SELECT 'movimiento' AS clase, id, fecha, coalesce(descripcion, '') AS texto, monto_c FROM cuenzo_movimientos WHERE id IN (${lista(m.length)}) ` +
      "UNION ALL SELECT 'factura', d.id, d.fecha, coalesce(d.numero, '') || ' · ' || c.nombre, d.total_c - d.aplicado_c " +
      `FROM cuenzo_documentos d JOIN cuenzo_clientes c ON c.id = d.cliente_id WHERE d.id IN (${lista(f.length)}) ` +
      "UNION ALL SELECT 'gasto', id, fecha, descripcion, total_c - pagado_c FROM cuenzo_gastos " +
      `WHERE id IN (${lista(g.length)})`,
    params: [...m, ...f, ...g],
  };
}

/** One history's book, open beside the other's, with the statement's lines and the floor of each. */
interface Historia {
  usar(): void;
  cerrar(): Promise<void>;
  lineas: Awaited<ReturnType<typeof leer_lineas_banco>>;
  pisos: ReturnType<typeof piso>[];
  candidatos: number;
  historia: string;
}

async function preparar_historia(escala: number): Promise<Historia> {
  const libros = await abrir_libros_prueba();
  const transporte = libros.puente.puente.transporte;
  const usar = () => {
    poner_transporte(transporte);
    olvidar_roles();
  };
  try {
    const cuenta = await libro(escala);
    const lineas = await leer_lineas_banco(cuenta, "pendiente");
    expect(lineas).toHaveLength(LINEAS);
    // The answers first: the floor reads exactly the candidates the search found.
    const respuestas = [];
    for (const l of lineas) respuestas.push((await buscar_coincidencias(l)).lista);
    const pisos = respuestas.map(piso);
    for (let i = 0; i < LINEAS; i++) {
      const leidas = await leer_filas<{ id: string }>(pisos[i]!.sql, pisos[i]!.params);
      expect(leidas.map((f) => f.id).sort()).toEqual(respuestas[i]!.map((c) => c.id).sort());
    }
    const candidatos = respuestas.reduce((n, r) => n + r.length, 0);
    expect(candidatos).toBeGreaterThan(LINEAS);
    const f = await leer_fila<Record<string, number>>(
      "SELECT (SELECT count(*) FROM cuenzo_movimientos) AS m, (SELECT count(*) FROM cuenzo_documentos) AS d, " +
        "(SELECT count(*) FROM cuenzo_gastos) AS g, (SELECT count(*) FROM cuenzo_lineas_banco) AS l",
    );
    const historia = `${f!["m"]} movimientos, ${f!["d"]} facturas, ${f!["g"]} gastos, ${f!["l"]} líneas guardadas`;
    return { usar, cerrar: () => libros.cerrar(), lineas, pisos, candidatos, historia };
  } catch (e) {
    await libros.cerrar();
    throw e;
  }
}

/** One case on one history: milliseconds per line of the search (`linea`) or of its floor (`piso`). */
async function caso(h: Historia, cual: "linea" | "piso"): Promise<number> {
  h.usar();
  const t = ahora();
  if (cual === "linea") for (const l of h.lineas) await buscar_coincidencias(l);
  else for (const p of h.pisos) await leer_filas(p.sql, p.params);
  return (ahora() - t) / LINEAS;
}

it("buscar_coincidencias per statement line against the plain read of its answer, as the history grows tenfold", async () => {
  // Both books stay open side by side and take turns round by round, each round in an order of its own,
  // so that whatever the machine does meanwhile falls on both histories alike.
  const uno = await preparar_historia(1);
  let diez: Historia | null = null;
  try {
    diez = await preparar_historia(10);
    const rondas: { uno: { linea: number; piso: number }; diez: { linea: number; piso: number } }[] = [];
    const historias = { uno, diez };
    const casos = (["uno", "diez"] as const).flatMap((h) => (["linea", "piso"] as const).map((cual) => [h, cual] as const));
    const azar = azar_sembrado(20261218);
    for (let v = 0; v <= VUELTAS; v++) {
      const r = { uno: { linea: 0, piso: 0 }, diez: { linea: 0, piso: 0 } };
      for (const [h, cual] of barajar(casos, azar)) r[h][cual] = await caso(historias[h], cual);
      if (v > 0) rondas.push(r); // the first round warms the caches
    }
    let bien = true;
    for (const [nombre, h, clave] of [["historia 1×", uno, "uno"], ["historia 10×", diez, "diez"]] as const) {
      const medidas = rondas.map((r) => r[clave]);
      const razones = medidas.map((m) => m.linea / m.piso);
      const razon = mediana(razones);
      bien &&= razon <= OBJETIVO_PISO;
      console.log(`${nombre}: ${h.historia}; ${h.candidatos} candidatos para ${LINEAS} líneas`);
      console.log(
        `  buscar_coincidencias por línea: mediana ${mediana(medidas.map((m) => m.linea)).toFixed(3)} ms; ` +
          `piso (los mismos candidatos por su clave): mediana ${mediana(medidas.map((m) => m.piso)).toFixed(3)} ms`,
      );
      console.log(`  razones por vuelta: ${razones.map((x) => x.toFixed(2)).join(", ")}`);
      console.log(`  razón coincidencias / piso, mediana de las vueltas: ${razon.toFixed(2)} (objetivo: a lo sumo ${OBJETIVO_PISO.toFixed(2)}) — ${razon <= OBJETIVO_PISO ? "cumplido" : "NO cumplido"}`);
    }
    const crecimientos = rondas.map((r) => r.diez.linea / r.uno.linea);
    const crecimiento = mediana(crecimientos);
    bien &&= crecimiento <= OBJETIVO_CRECIMIENTO;
    console.log(`crecimiento por vuelta: ${crecimientos.map((x) => x.toFixed(2)).join(", ")}`);
    console.log(`crecimiento coincidencias con la historia 10×, mediana de las vueltas: ${crecimiento.toFixed(2)}× (objetivo: a lo sumo ${OBJETIVO_CRECIMIENTO.toFixed(2)}) — ${crecimiento <= OBJETIVO_CRECIMIENTO ? "cumplido" : "NO cumplido"}`);
    expect(bien).toBe(true);
  } finally {
    await diez?.cerrar();
    await uno.cerrar();
  }
}, 900_000);
