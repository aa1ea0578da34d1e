// For tests in Node: the accounts, movements, open documents and files that the reconciliation tests
// start from. Only tests import this file.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { crear_cuenta_banco, registrar_movimiento } from "../accounts";
import { registrar_gasto } from "../expenses/gastos";
import { guardar_proveedor } from "../expenses/proveedores";
import { guardar_contador } from "../ledger/contadores";
import { guardar_cliente } from "../sales/clientes";
import { registrar_cobro } from "../sales/cobros";
import { emitir_factura, guardar_documento } from "../sales/documentos";
import { escribir_lote, leer_fila } from "../ledger/datos";
import { abrir_libros_prueba, type LibrosPrueba } from "../ledger/prueba_libros";
import { nuevo_id } from "../ledger/ids";
import { invocar } from "../shell/puente";
import type { PuenteNodo } from "../shell/transporte_puente";
import { conciliar } from "./acciones";
import type { LineaBanco } from "./lineas_banco";

/** The absolute path of a fixture file of extractos/. */
export function ruta_extracto(nombre: string): string {
  return fileURLToPath(new URL(`./extractos/${nombre}`, import.meta.url));
}

export function texto_extracto(nombre: string): string {
  return readFileSync(ruta_extracto(nombre), "utf8");
}

/** A fixture of extractos/ (by name) or any file (by its absolute path) read as the program reads it:
 * through the host's open dialog, answered with its path. */
export async function leer_por_dialogo(puente: PuenteNodo, nombre: string): Promise<[string, string]> {
  await puente.dialogo(nombre.startsWith("/") ? nombre : ruta_extracto(nombre));
  const leido = await invocar("cuenzo_leer_texto");
  if (leido === null) throw new Error(`el diálogo no dio ${nombre}`);
  return leido;
}

/** Who reads a statement file in a test: a current account in colones, or a card account in colones or
 * dollars. */
export type CuentaDeExtracto = "banco" | "tarjeta_crc" | "tarjeta_usd";

/** Books of their own with the three accounts, and a folder where a test writes statement files byte
 * by byte and reads them back through the host's dialog and decoding. */
export interface BancoDeExtractos {
  libros: LibrosPrueba;
  cuentas: Record<CuentaDeExtracto, string>;
  /** The text of a file written with these bytes, as the host reads it. */
  leer(nombre: string, bytes: Buffer | string): Promise<string>;
  cerrar(): Promise<void>;
}

export async function abrir_banco_de_extractos(nombre: string): Promise<BancoDeExtractos> {
  const libros = await abrir_libros_prueba();
  const carpeta = mkdtempSync(join(tmpdir(), "cuenzo-extractos-"));
  const tarjeta = (cuenta: string, moneda: string) =>
    crear_cuenta_banco({ nombre: cuenta, tipo: "tarjeta", moneda, saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
  const cuentas = {
    banco: await crear_cuenta_prueba(`Banco de ${nombre}`),
    tarjeta_crc: await tarjeta(`Tarjeta de ${nombre} en colones`, "CRC"),
    tarjeta_usd: await tarjeta(`Tarjeta de ${nombre} en dólares`, "USD"),
  };
  return {
    libros,
    cuentas,
    async leer(archivo, bytes) {
      const ruta = join(carpeta, archivo);
      writeFileSync(ruta, bytes);
      return (await leer_por_dialogo(libros.puente.puente, ruta))[1];
    },
    async cerrar() {
      await libros.cerrar();
      rmSync(carpeta, { recursive: true, force: true });
    },
  };
}

/** A current account without opening balance. */
export function crear_cuenta_prueba(nombre: string, moneda = "CRC"): Promise<string> {
  return crear_cuenta_banco({ nombre, tipo: "banco", moneda, saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
}

/** A manual movement of the account, filed under a standing category of its direction. */
export function movimiento_prueba(cuenta_banco_id: string, tipo: "ingreso" | "egreso", monto_c: number, fecha: string,
  descripcion = "Movimiento de prueba"): Promise<string> {
  return registrar_movimiento({
    cuenta_banco_id,
    tipo,
    monto_c,
    fecha,
    categoria_id: tipo === "ingreso" ? "cat-otros-ingresos" : "cat-comisiones",
    descripcion,
  });
}

/** An issued invoice of one untaxed line with an open balance, made through the sales operations: its
 * number is the counter set to the given one (prefix and number), and what is already applied was
 * collected in cash on its date. */
export async function factura_abierta(moneda: string, total_c: number, aplicado_c: number, fecha: string, numero: string,
  cliente = "Cliente de prueba"): Promise<string> {
  const [, prefijo, n] = /^(.*?)(\d+)$/.exec(numero)!;
  await guardar_contador("factura", prefijo!, Number(n));
  const id = await guardar_documento({
    tipo: "factura",
    cliente_id: await guardar_cliente({ nombre: cliente }),
    fecha,
    moneda,
    lineas: [{ producto_id: null, descripcion: "Venta", cantidad: 1, precio_c: total_c, descuento_pct: 0, impuesto_id: "imp-0", tasa: 0 }],
  });
  await emitir_factura(id);
  if (aplicado_c > 0) {
    const caja = await crear_cuenta_banco({ nombre: `Cobros ${numero}`, tipo: "efectivo", moneda, saldo_inicial_c: 0, fecha_inicial: fecha });
    await registrar_cobro({ documento_id: id, fecha, monto_c: aplicado_c, cuenta_banco_id: caja, metodo: "Efectivo", confirmado: true });
  }
  return id;
}

/** A pending untaxed expense, registered through the expense operations, of a new supplier when named. */
export async function gasto_abierto(moneda: string, total_c: number, fecha: string, descripcion: string,
  proveedor: string | null): Promise<string> {
  return registrar_gasto({
    descripcion,
    proveedor_id: proveedor ? await guardar_proveedor({ nombre: proveedor }) : null,
    categoria_id: "cat-comisiones",
    fecha,
    moneda,
    subtotal_c: total_c,
    tasa: 0,
  });
}

/** A pending stored line of the account (one import of one line). */
export async function linea_prueba(cuenta_banco_id: string, fecha: string, monto_c: number, descripcion = "Línea",
  referencia = ""): Promise<LineaBanco> {
  const id = nuevo_id();
  await escribir_lote([{
    sql: "INSERT INTO cuenzo_lineas_banco (id, cuenta_banco_id, fecha, descripcion, monto_c, referencia, huella, estado, archivo) " +
      "VALUES (?, ?, ?, ?, ?, ?, ?, 'pendiente', 'prueba.csv')",
    params: [id, cuenta_banco_id, fecha, descripcion, monto_c, referencia, id],
  }]);
  return (await leer_fila<LineaBanco>("SELECT * FROM cuenzo_lineas_banco WHERE id = ?", [id]))!;
}

/** Reconciles a standing movement as the user would: a statement line of its account, date and signed
 * amount, paired with it. Gives the line's id. */
export async function conciliar_movimiento(movimiento_id: string): Promise<string> {
  const m = (await leer_fila<{ cuenta_banco_id: string; fecha: string; tipo: string; monto_c: number }>(
    "SELECT cuenta_banco_id, fecha, tipo, monto_c FROM cuenzo_movimientos WHERE id = ?",
    [movimiento_id],
  ))!;
  const linea = await linea_prueba(m.cuenta_banco_id, m.fecha, m.tipo === "ingreso" ? m.monto_c : -m.monto_c, "Conciliada");
  await conciliar(linea.id, movimiento_id);
  return linea.id;
}
