// The program side of the reports benchmark, bundled for Node (see vite.config.mjs): one process that
// starts the headless bridge on a test folder, opens its books and computes one report with the
// interface's own functions, as the window would, then prints a one-line digest of it. Also makes the
// synthetic book (through `armar_asiento`, as the program posts entries) and its journal for ledger.
//   node informe.mjs sembrar CARPETA ENTRADAS JOURNAL
//   node informe.mjs NOMBRE CARPETA          (a report of INFORMES)
//   node informe.mjs sql                     (the trial balance's read with its values, for the shell)
//   node informe.mjs sql-panorama CARPETA    (the overview's reads with their values, for the shell)
//   node informe.mjs escritura ENTRADAS       (the batch of that many posted entries, as JSON)
import { writeFileSync } from "node:fs";

import { armar_asiento, olvidar_roles } from "../../interface/ledger/asientos";
import { escribir_lote, type SentenciaIn } from "../../interface/ledger/datos";
import { SQL_SALDOS, balance_comprobacion, balance_general } from "../../interface/reports/estados";
import { invocar } from "../../interface/shell/puente";
import { abrir_puente_prueba } from "../../interface/shell/transporte_puente";
import { panorama, sql_panorama } from "./panorama";

/** The period the benchmark's reports cover: the whole synthetic book. */
export const DESDE = "2021-01-01";
export const HASTA = "2025-12-31";

/**
 * The reports the benchmark can time, by name: each computes its figures and gives a short digest that
 * the comparison prints (so a wrong or empty result shows). A planning report is added here by name.
 */
export const INFORMES: Record<string, () => Promise<string>> = {
  async comprobacion() {
    const b = await balance_comprobacion("CRC", DESDE, HASTA);
    return `${b.filas.length} cuentas, debe ${b.debe_c}, haber ${b.haber_c}, ${b.cuadra ? "cuadra" : "NO cuadra"}`;
  },
  async balance() {
    const b = await balance_general("CRC", HASTA);
    return `${b.activos.length + b.pasivos.length + b.patrimonio.length} cuentas, activos ${b.totalActivos_c}, diferencia ${b.diferencia_c}`;
  },
  // The overview as drawn on the book's last day; `sql-panorama` gives its reads for the shell.
  panorama: () => panorama(HASTA),
  "sql-panorama": () => sql_panorama(HASTA),
};

// ---------------------------------------------------------------------------------------------------
// The synthetic book: five years, a few hundred accounts, both currencies.

/** A small deterministic generator, so every run makes the same book. */
function azar(semilla: number) {
  let s = semilla >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

interface CuentaBench {
  id: string;
  codigo: string;
}

/** Sub-accounts under the seeded leaf accounts of each class: about 300 accounts in all. */
function plan_sintetico(): { cuentas: Record<"activo" | "pasivo" | "patrimonio" | "ingreso" | "gasto", CuentaBench[]>; sql: SentenciaIn[] } {
  const padres: [keyof ReturnType<typeof plan_sintetico>["cuentas"], string, string][] = [
    ["activo", "1.1.02", "activo"], ["activo", "1.1.03", "activo"], ["activo", "1.2.01", "activo"],
    ["pasivo", "2.1.01", "pasivo"], ["pasivo", "2.2.01", "pasivo"], ["patrimonio", "3.1", "patrimonio"],
    ["ingreso", "4.1.01", "ingreso"], ["ingreso", "4.1.02", "ingreso"], ["ingreso", "4.2.03", "ingreso"],
    ["gasto", "5.2.01", "gasto"], ["gasto", "5.2.03", "gasto"], ["gasto", "5.2.04", "gasto"], ["gasto", "5.2.08", "gasto"],
    ["gasto", "5.3.01", "gasto"],
  ];
  const cuentas = { activo: [], pasivo: [], patrimonio: [], ingreso: [], gasto: [] } as Record<string, CuentaBench[]>;
  const sql: SentenciaIn[] = [];
  for (const [clase, padre, tipo] of padres) {
    const n = clase === "patrimonio" ? 4 : 22;
    for (let i = 1; i <= n; i++) {
      const codigo = `${padre}.${String(i).padStart(2, "0")}`;
      const id = `cb-${codigo}`;
      cuentas[clase]!.push({ id, codigo });
      sql.push({
        sql: "INSERT INTO cuenzo_cuentas_contables (id, codigo, nombre, tipo, padre_id) VALUES (?, ?, ?, ?, ?)",
        params: [id, codigo, `Cuenta ${codigo}`, tipo, `cc-${padre}`],
      });
    }
  }
  return { cuentas: cuentas as ReturnType<typeof plan_sintetico>["cuentas"], sql };
}

const texto_monto = (c: number) => `${Math.trunc(c / 100)}.${String(c % 100).padStart(2, "0")}`;

/** Posts `entradas` entries in batches as `armar_asiento` builds them, and writes the same book as a
 * journal that ledger and hledger read (flat account names: no roll-up, like the trial balance). */
async function sembrar(entradas: number, journal: string): Promise<void> {
  const { cuentas, sql } = plan_sintetico();
  await escribir_lote(sql);
  const r = azar(20260101);
  const elegir = <T>(l: T[]) => l[Math.floor(r() * l.length)]!;
  const dias = 5 * 365;
  const texto: string[] = [];
  let lote: SentenciaIn[] = [];
  for (let i = 0; i < entradas; i++) {
    const d = new Date(Date.UTC(2021, 0, 1 + Math.floor((i * dias) / entradas)));
    const fecha = d.toISOString().slice(0, 10);
    const moneda = r() < 0.85 ? "CRC" : "USD";
    const monto = 1_000 + Math.floor(r() * 50_000_000);
    // Two or three lines: a sale, an expense or a transfer between assets, one side split at times.
    const tipo = r();
    const [debe, haber] =
      tipo < 0.4 ? [elegir(cuentas.activo), elegir(cuentas.ingreso)] : tipo < 0.8 ? [elegir(cuentas.gasto), elegir(cuentas.activo)]
        : tipo < 0.95 ? [elegir(cuentas.activo), elegir(cuentas.pasivo)] : [elegir(cuentas.activo), elegir(cuentas.patrimonio)];
    const partir = r() < 0.13;
    const parte = Math.floor(monto / 3);
    const lineas = partir
      ? [{ cuenta: debe, d: monto, h: 0 }, { cuenta: haber, d: 0, h: monto - parte }, { cuenta: elegir(cuentas.pasivo), d: 0, h: parte }]
      : [{ cuenta: debe, d: monto, h: 0 }, { cuenta: haber, d: 0, h: monto }];
    const asiento = armar_asiento({
      fecha,
      descripcion: `Asiento ${i + 1}`,
      origen: "manual",
      moneda,
      lineas: lineas.map((l) => ({ cuenta_id: l.cuenta.id, debe_c: l.d, haber_c: l.h })),
    });
    lote.push(...asiento.sentencias);
    texto.push(`${fecha} * Asiento ${i + 1}`);
    for (const l of lineas) texto.push(`    c${l.cuenta.codigo}  ${l.d > 0 ? "" : "-"}${texto_monto(l.d || l.h)} ${moneda}`);
    texto.push("");
    if (lote.length >= 5_000) {
      await escribir_lote(lote);
      lote = [];
    }
  }
  await escribir_lote(lote);
  writeFileSync(journal, texto.join("\n"));
}

/** A text as an SQL literal (only the benchmark's own constants and generated values pass here). */
const literal = (v: unknown) => (typeof v === "string" ? `'${v.replaceAll("'", "''")}'` : v === null || v === undefined ? "NULL" : String(v));

/** The statements of `n` posted entries on seeded accounts, as `armar_asiento` builds them. */
function escritura(n: number): SentenciaIn[] {
  const lote: SentenciaIn[] = [];
  for (let i = 0; i < n; i++) {
    const monto = 10_000 + i;
    const partir = i % 8 === 0;
    lote.push(...armar_asiento({
      fecha: "2026-03-14",
      descripcion: `Escritura ${i}`,
      origen: "manual",
      moneda: "CRC",
      lineas: partir
        ? [{ cuenta_id: "cc-1.1.02", debe_c: monto, haber_c: 0 }, { cuenta_id: "cc-4.1.02", debe_c: 0, haber_c: monto - 100 },
          { cuenta_id: "cc-2.1.03", debe_c: 0, haber_c: 100 }]
        : [{ cuenta_id: "cc-5.2.08", debe_c: monto, haber_c: 0 }, { cuenta_id: "cc-1.1.01", debe_c: 0, haber_c: monto }],
    }).sentencias);
  }
  return lote;
}

async function principal(): Promise<void> {
  const [orden, carpeta, ...resto] = process.argv.slice(2);
  if (orden === "sql") {
    const valores = ["CRC", DESDE, HASTA];
    // The benchmark's period is five years: the whole-history plan.
    console.log(SQL_SALDOS.historia.replace(/\?/g, () => literal(valores.shift())));
    return;
  }
  if (orden === "escritura") {
    console.log(JSON.stringify(escritura(Number(carpeta)).map((s) => ({ sql: s.sql, params: s.params ?? [] }))));
    return;
  }
  if (!orden || !carpeta) throw new Error("uso: informe.mjs sembrar|NOMBRE CARPETA ...");
  const puente = abrir_puente_prueba(carpeta);
  try {
    const apertura = await invocar<{ ok: boolean; error: string | null }>("cuenzo_abrir_base");
    if (!apertura.ok) throw new Error(`cuenzo_abrir_base: ${apertura.error}`);
    olvidar_roles();
    if (orden === "sembrar") {
      await sembrar(Number(resto[0]), resto[1]!);
      return;
    }
    const informe = INFORMES[orden];
    if (!informe) throw new Error(`informe desconocido: ${orden}`);
    console.log(await informe());
  } finally {
    await puente.puente.cerrar();
  }
}

// No process.exit on success: a large answer written to a pipe must drain first.
principal().catch((e: unknown) => {
  console.error(e instanceof Error ? e.message : String(e));
  process.exitCode = 1;
});
