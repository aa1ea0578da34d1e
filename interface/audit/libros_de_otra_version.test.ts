// Books an earlier release wrote, opened by this one: made through the program's operations, with what
// that release let through and this one refuses written behind the guards (a void dated before its
// document, two credit notes issued from the same read past their invoice), then taken back to schema
// version 4 with the undoing scripts, as the store's tests build old books. Opened again, they migrate to
// the newest schema; a void dated before its document counts in its document's month in the IVA and the
// income tax (and nets to 0 there), the books audit agrees with the ledger on it, and it finds the one
// fault the books hold: the notes past their invoice.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { crear_cuenta_banco } from "../accounts/cuentas_banco";
import { registrar_gasto } from "../expenses/gastos";
import { olvidar_roles } from "../ledger/asientos";
import { escribir_lote, leer_fila, leer_filas, type SentenciaIn } from "../ledger/datos";
import { libros_disponibles, lote_de } from "../ledger/prueba_libros";
import { iva_del_mes } from "../reports/iva";
import { renta_del_anio } from "../reports/renta";
import { registrar_cobro } from "../sales/cobros";
import { anular_factura, emitir_factura, emitir_nota_credito, guardar_documento } from "../sales/documentos";
import { fixtura_ventas, renglon } from "../sales/prueba_ventas";
import { tablas_renta_por_defecto } from "../shell/ajustes";
import { invocar, poner_transporte } from "../shell/puente";
import { abrir_puente_prueba, crear_carpeta_prueba, type PuentePrueba } from "../shell/transporte_puente";
import { auditar_libros, COMPROBACIONES } from "./auditoria_libros";

const listo = await libros_disponibles();

const MIGRACIONES = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..", "store", "migraciones");

/** The undoing scripts from the newest migration back to migration 5, newest first, without comments. */
function vueltas_hasta_la_4(): string[] {
  return readdirSync(MIGRACIONES)
    .filter((a) => /^\d{4}_.+_vuelta\.sql$/.test(a) && Number(a.slice(0, 4)) >= 5)
    .sort()
    .reverse()
    .map((a) => readFileSync(join(MIGRACIONES, a), "utf8").split("\n").filter((l) => !l.startsWith("--")).join("\n"));
}

/** The raw key the test folder's books are kept under, from the keyring. */
function clave_de(carpeta: string): string {
  const cuenta = "clave-prueba-" + createHash("sha256").update(carpeta).digest("hex").slice(0, 12);
  return execFileSync("secret-tool", ["lookup", "service", "com.velnor.ardelCuenzo", "account", cuenta], { encoding: "utf8" });
}

async function abrir(carpeta: string): Promise<PuentePrueba> {
  const p = abrir_puente_prueba(carpeta);
  const apertura = await invocar("cuenzo_abrir_base");
  expect(apertura).toMatchObject({ ok: true, error: null });
  olvidar_roles();
  return p;
}

/** The batch of a void built as the program builds it, dated `fecha` instead, its guards of time order left out. */
async function anulacion_fechada(operacion: () => Promise<unknown>, construida: string, fecha: string): Promise<SentenciaIn[]> {
  return (await lote_de(operacion))
    .filter((s) => !s.sql.startsWith("SELECT 'fecha_anterior"))
    .map((s) => ({ ...s, params: s.params?.map((v) => (v === construida ? fecha : v)) }));
}

const persona = { contribuyente: "fisica" as const, hijos: 0, conyuge: false, tablas: tablas_renta_por_defecto };

describe.skipIf(!listo)("books an earlier release wrote", () => {
  const carpeta = crear_carpeta_prueba();
  let libros: PuentePrueba | null = null;
  let factura_con_notas = "";

  beforeAll(async () => {
    const primera = await abrir(carpeta);
    const { cliente } = await fixtura_ventas("Cliente antiguo");
    const banco = await crear_cuenta_banco({ nombre: "Banco", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2025-01-01" });
    const factura = async (fecha: string, precio_c: number, tasa: number) => {
      const id = await guardar_documento({ tipo: "factura", cliente_id: cliente, fecha, moneda: "CRC",
        lineas: [renglon(null, precio_c, tasa === 0 ? { tasa: 0, impuesto_id: "imp-0" } : {})] });
      await emitir_factura(id);
      return id;
    };
    // April: ₡300,000 at 13 %, ₡39,000 of IVA to pay.
    await factura("2025-04-10", 30_000_000, 13);
    // May: the same again, voided by an entry dated 20 April; and ₡15,200 of creditable IVA.
    const mayo = await factura("2025-05-10", 30_000_000, 13);
    await escribir_lote(await anulacion_fechada(() => anular_factura(mayo, "Se facturó por error", "2025-05-11"), "2025-05-11", "2025-04-20"));
    await registrar_gasto({ descripcion: "Mercadería", categoria_id: "cat-costo", fecha: "2025-05-12", moneda: "CRC",
      subtotal_c: 11_692_308, tasa: 13 });
    // January 2026, ₡200,000 without tax, voided by an entry dated 20 December 2025.
    const enero = await factura("2026-01-15", 20_000_000, 0);
    await escribir_lote(await anulacion_fechada(() => anular_factura(enero, "Se facturó por error", "2026-01-16"), "2026-01-16", "2025-12-20"));
    // June: ₡100,000 paid, then two notes of ₡60,000 on it issued from the same read, the ceiling's guard
    // left out.
    factura_con_notas = await factura("2025-06-10", 10_000_000, 0);
    await registrar_cobro({ documento_id: factura_con_notas, fecha: "2025-06-11", monto_c: 10_000_000, cuenta_banco_id: banco,
      metodo: "Transferencia", confirmado: true });
    const notas = await Promise.all([1, 2].map(() => guardar_documento({ tipo: "nota_credito", cliente_id: cliente,
      fecha: "2025-06-12", moneda: "CRC", referencia_id: factura_con_notas, motivo: "Devolución",
      lineas: [renglon(null, 6_000_000, { tasa: 0, impuesto_id: "imp-0" })] })));
    const emisiones: SentenciaIn[][] = [];
    for (const n of notas) emisiones.push(await lote_de(() => emitir_nota_credito(n)));
    for (const emision of emisiones) await escribir_lote(emision.filter((s) => !s.sql.startsWith("SELECT 'dato_cambiado' FROM (")));
    expect(await auditar_libros()).toEqual([expect.stringMatching(/^the standing credit notes take back at most/)]);
    poner_transporte(null);
    await primera.puente.cerrar();

    // Back to schema version 4, as that release left them.
    const r = execFileSync("sqlcipher", ["-batch", join(carpeta, "datos", "cuenzo.db"), `PRAGMA key = "x'${clave_de(carpeta)}'";`,
      ...vueltas_hasta_la_4(), "DELETE FROM cuenzo_migraciones WHERE version >= 5;", "SELECT max(version) FROM cuenzo_migraciones;"],
      { encoding: "utf8" });
    expect(r.trim().split("\n").at(-1)).toBe("4");
    libros = await abrir(carpeta);
  }, 120_000);

  afterAll(async () => {
    await libros?.cerrar();
  });

  it("open at the newest schema", async () => {
    expect(await leer_fila("SELECT max(version) AS v FROM cuenzo_migraciones")).toEqual({ v: Number(readdirSync(MIGRACIONES).filter((a) => !a.includes("_vuelta")).length) });
    expect(await leer_filas("SELECT count(*) AS n FROM cuenzo_asiento_lineas WHERE asiento_numero IS NULL OR asiento_origen IS NULL")).toEqual([{ n: 0 }]);
  });

  it("count a void dated before its invoice in the invoice's month of the IVA, where the two net to 0", async () => {
    const abril = await iva_del_mes("2025-04-15", { diaVenceIva: 15 });
    const mayo = await iva_del_mes("2025-05-15", { diaVenceIva: 15 });
    expect([abril.debito_c, abril.aPagar_c, abril.aFavor_c]).toEqual([3_900_000, 3_900_000, 0]);
    expect([mayo.debito_c, mayo.credito_c, mayo.aPagar_c, mayo.aFavor_c]).toEqual([0, 1_520_000, 0, 1_520_000]);
  });

  it("count it in the invoice's year of the income tax", async () => {
    const r2025 = await renta_del_anio(2025, persona);
    const r2026 = await renta_del_anio(2026, persona);
    // April's ₡300,000 and June's ₡100,000 less its two notes; May's and January's invoices net to 0.
    expect([r2025.ingresos_c, r2025.devoluciones_c]).toEqual([40_000_000, 12_000_000]);
    expect([r2026.ingresos_c, r2026.devoluciones_c]).toEqual([0, 0]);
  });

  it("pass the books audit but for the notes past their invoice, which the ceiling's rule reports", async () => {
    const fallas = await auditar_libros();
    const techo = COMPROBACIONES.find((c) => c.regla.startsWith("the standing credit notes take back at most"))!;
    const numero = (await leer_fila<{ numero: string }>("SELECT numero FROM cuenzo_documentos WHERE id = ?", [factura_con_notas]))!.numero;
    // The host gives a row's columns in the order of their names.
    expect(fallas).toEqual([`${techo.regla}: ${JSON.stringify([{ impuesto_c: 0, impuesto_notas_c: 0, notas_c: 12_000_000, numero,
      total_c: 10_000_000 }])}`]);
  });

  it("keep the invoice each issued note names from then on", async () => {
    const nota = (await leer_fila<{ id: string }>("SELECT id FROM cuenzo_documentos WHERE tipo = 'nota_credito' LIMIT 1"))!.id;
    await expect(escribir_lote([{ sql: "UPDATE cuenzo_documentos SET referencia_id = NULL WHERE id = ?", params: [nota] }]))
      .rejects.toThrow(/documento_emitido/);
  });
});
