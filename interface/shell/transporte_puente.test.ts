// The guard of the tests that talk to the host: a missing bridge fails the whole test run, naming it,
// and only a partial run skips, saying so.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, describe, expect, it, vi } from "vitest";

import { libros_disponibles } from "../ledger/prueba_libros";
import { prueba_completa } from "./prueba_completa";
import { puente_existe } from "./transporte_puente";

describe("prueba_completa", () => {
  it.each([
    [{}, false],
    [{ CUENZO_PRUEBA_COMPLETA: "1" }, true],
    [{ CUENZO_PRUEBA_COMPLETA: "0" }, false],
    [{ CI: "true" }, true],
    [{ CI: "1" }, true],
    [{ CI: "" }, false],
    [{ CI: "false" }, false],
    [{ CI: "0" }, false],
    [{ CI: "false", CUENZO_PRUEBA_COMPLETA: "1" }, true],
  ])("%o is the whole run: %s", (entorno, esperado) => {
    expect(prueba_completa(entorno)).toBe(esperado);
  });
});

describe("puente_existe", () => {
  const carpeta = mkdtempSync(join(tmpdir(), "cuenzo-sin-puente-"));
  const falta = join(carpeta, "ardel-cuenzo-puente");
  const claves = ["CI", "CUENZO_PRUEBA_COMPLETA", "ARDEL_CUENZO_PUENTE"] as const;
  const antes = Object.fromEntries(claves.map((c) => [c, process.env[c]]));
  const con = (entorno: Record<string, string | undefined>) => {
    for (const clave of claves) {
      const valor = entorno[clave];
      if (valor === undefined) delete process.env[clave];
      else process.env[clave] = valor;
    }
  };
  afterEach(() => {
    con(antes);
    vi.restoreAllMocks();
  });
  afterAll(() => rmSync(carpeta, { recursive: true, force: true }));

  it.each([[{ CUENZO_PRUEBA_COMPLETA: "1" }], [{ CI: "true" }]])("under %o a missing bridge throws, naming it", async (entorno) => {
    con({ ...entorno, ARDEL_CUENZO_PUENTE: falta });
    expect(() => puente_existe()).toThrow(`falta el puente sin cabeza ${falta} (make build lo construye)`);
    await expect(libros_disponibles()).rejects.toThrow(falta);
  });

  it("in a partial run a missing bridge is false, with a warning that names it", async () => {
    con({ ARDEL_CUENZO_PUENTE: falta });
    const aviso = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(puente_existe()).toBe(false);
    await expect(libros_disponibles()).resolves.toBe(false);
    expect(aviso).toHaveBeenCalledTimes(2);
    expect(aviso.mock.calls[0]?.[0]).toMatch(/^OMITIDAS .*falta el puente sin cabeza .*ardel-cuenzo-puente/);
  });

  it("a built bridge is found in every run", async () => {
    writeFileSync(falta, "");
    con({ CUENZO_PRUEBA_COMPLETA: "1", ARDEL_CUENZO_PUENTE: falta });
    expect(puente_existe()).toBe(true);
    await expect(libros_disponibles()).resolves.toBe(true);
    rmSync(falta);
  });
});
