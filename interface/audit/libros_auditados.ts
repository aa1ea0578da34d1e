// For tests in Node: inside a `describe`, a fresh database of the real bridge for its tests and the
// whole books audit after every one of them. It runs every section's checks, so it stands with the audit
// above them. Only tests import this file.
import { afterAll, afterEach, beforeAll, expect } from "vitest";

import { abrir_libros_prueba, type LibrosPrueba } from "../ledger/prueba_libros";
import { auditar_libros, type SeccionAuditoria } from "./auditoria_libros";

/**
 * Inside a `describe`: a fresh database for its tests, closed after them, and the whole books audit after
 * every test. `false` leaves the audit out (tests that keep no books: settings, counters); `{ omitir }`
 * leaves out the sections whose rows the tests' fixtures write directly (see `auditar_libros`). Gives the
 * books once they are open (inside the tests), for a test that drives the bridge itself.
 */
export function usar_libros_prueba(auditar: boolean | { omitir: readonly SeccionAuditoria[] } = true): () => LibrosPrueba {
  let libros: LibrosPrueba | null = null;
  beforeAll(async () => {
    libros = await abrir_libros_prueba();
  });
  afterAll(async () => {
    await libros?.cerrar();
  });
  if (auditar !== false) {
    const omitir = auditar === true ? [] : auditar.omitir;
    afterEach(async () => {
      expect(await auditar_libros(omitir)).toEqual([]);
    });
  }
  return () => {
    if (!libros) throw new Error("los libros de prueba aún no están abiertos");
    return libros;
  };
}
