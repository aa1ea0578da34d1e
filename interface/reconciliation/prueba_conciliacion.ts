// For tests in Node: the accounts, movements and files that the reconciliation tests start from,
// written straight into a test database. Only tests import this file.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

import { escribir_lote, leer_fila } from "../ledger/datos";
import { nuevo_id } from "../ledger/ids";
import { invocar } from "../shell/puente";
import type { PuenteNodo } from "../shell/transporte_puente";

/** The absolute path of a fixture file of extractos/. */
export function ruta_extracto(nombre: string): string {
  return fileURLToPath(new URL(`./extractos/${nombre}`, import.meta.url));
}

export function texto_extracto(nombre: string): string {
  return readFileSync(ruta_extracto(nombre), "utf8");
}

/** A fixture read as the program reads it: through the host's open dialog, answered with its path. */
export async function leer_por_dialogo(puente: PuenteNodo, nombre: string): Promise<[string, string]> {
  await puente.dialogo(ruta_extracto(nombre));
  return invocar<[string, string]>("cuenzo_leer_texto");
}

let ultimos4 = 1000;

/** A bank account with its own ledger sub-account under 1.1.02 (bank accounts), without movements. */
export async function crear_cuenta_prueba(nombre: string, moneda = "CRC"): Promise<string> {
  const id = nuevo_id();
  const padre = await leer_fila<{ id: string; tipo: string }>("SELECT id, tipo FROM cuenzo_cuentas_contables WHERE codigo = '1.1.02'");
  const n = ++ultimos4;
  const cuenta_contable = `cc-prueba-${id}`;
  await escribir_lote([
    {
      sql: "INSERT INTO cuenzo_cuentas_contables (id, codigo, nombre, tipo, padre_id) VALUES (?, ?, ?, ?, ?)",
      params: [cuenta_contable, `1.1.02.${n}`, nombre, padre!.tipo, padre!.id],
    },
    {
      sql: "INSERT INTO cuenzo_cuentas_banco (id, nombre, tipo, moneda, cuenta_contable_id) VALUES (?, ?, 'banco', ?, ?)",
      params: [id, nombre, moneda, cuenta_contable],
    },
  ]);
  return id;
}
