// For tests in Node: a fresh database in a test folder, opened through the real headless bridge, with
// the role map forgotten so that it is read from this database. Only tests import this file.

import { abrir_puente_prueba, puente_existe, type PuentePrueba } from "../shell/transporte_puente";
import { invocar } from "../shell/puente";
import { acceso_datos, type SentenciaIn } from "./datos";
import { olvidar_roles } from "./asientos";

/**
 * Whether the tests that keep books can run: the bridge is built (under the whole test run a missing
 * bridge throws, naming it: see `puente_existe`). A bridge that is built but cannot open, read or write
 * the books fails the tests themselves.
 */
export async function libros_disponibles(): Promise<boolean> {
  return puente_existe();
}

export interface LibrosPrueba {
  puente: PuentePrueba;
  cerrar(): Promise<void>;
}

export async function abrir_libros_prueba(): Promise<LibrosPrueba> {
  const puente = abrir_puente_prueba();
  const apertura = await invocar("cuenzo_abrir_base");
  if (!apertura.ok) {
    await puente.cerrar();
    throw new Error(`la base de prueba no abrió: ${String(apertura.error)}`);
  }
  olvidar_roles();
  return {
    puente,
    async cerrar() {
      olvidar_roles();
      await puente.cerrar();
    },
  };
}

/**
 * Runs `operacion` with the batch it would send caught instead of sent, and gives that batch: two calls
 * from the same state build what two clicks would send, each with identifiers of its own.
 */
export async function lote_de(operacion: () => Promise<unknown>): Promise<SentenciaIn[]> {
  const original = acceso_datos.ejecutar;
  let atrapado: SentenciaIn[] | null = null;
  acceso_datos.ejecutar = async (lote) => {
    atrapado = lote;
  };
  try {
    await operacion();
  } finally {
    acceso_datos.ejecutar = original;
  }
  if (!atrapado) throw new Error("la operación no armó ningún lote");
  return atrapado;
}

/** Runs `operacion` and gives its result with the SQL text of every read it sent, in order. */
export async function lecturas_de<T>(operacion: () => Promise<T>): Promise<{ resultado: T; leidas: string[] }> {
  const original = acceso_datos.consultar;
  const leidas: string[] = [];
  acceso_datos.consultar = (sql, params) => {
    leidas.push(sql);
    return original(sql, params);
  };
  try {
    return { resultado: await operacion(), leidas };
  } finally {
    acceso_datos.consultar = original;
  }
}
