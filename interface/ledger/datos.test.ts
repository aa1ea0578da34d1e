import { afterEach, describe, expect, it } from "vitest";

import { poner_transporte } from "../shell/puente";
import { escribir_lote, leer_fila, leer_filas } from "./datos";

interface Llamada {
  comando: string;
  args: Record<string, unknown>;
}

function grabar(respuesta: unknown): Llamada[] {
  const llamadas: Llamada[] = [];
  poner_transporte(async (comando, args) => {
    llamadas.push({ comando, args });
    return respuesta;
  });
  return llamadas;
}

afterEach(() => poner_transporte(null));

describe("data access", () => {
  it("sends a batch as one call, with absent parameters as an empty list", async () => {
    const llamadas = grabar([]);
    await escribir_lote([{ sql: "DELETE FROM a" }, { sql: "DELETE FROM b WHERE id = ?", params: ["x"] }]);
    expect(llamadas).toEqual([
      {
        comando: "cuenzo_ejecutar",
        args: {
          lote: [
            { sql: "DELETE FROM a", params: [] },
            { sql: "DELETE FROM b WHERE id = ?", params: ["x"] },
          ],
        },
      },
    ]);
  });

  it("sends nothing for an empty batch", async () => {
    const llamadas = grabar([]);
    await escribir_lote([]);
    expect(llamadas).toEqual([]);
  });

  it("reads rows, and null for the first row of an empty read", async () => {
    let llamadas = grabar([{ n: 1 }, { n: 2 }]);
    expect(await leer_filas("SELECT n FROM t")).toEqual([{ n: 1 }, { n: 2 }]);
    expect(llamadas[0]).toEqual({ comando: "cuenzo_consultar", args: { sql: "SELECT n FROM t", params: [] } });
    expect(await leer_fila("SELECT n FROM t")).toEqual({ n: 1 });
    llamadas = grabar([]);
    expect(await leer_fila("SELECT n FROM t WHERE n = ?", [3])).toBeNull();
    expect(llamadas[0]!.args).toEqual({ sql: "SELECT n FROM t WHERE n = ?", params: [3] });
  });

  it("rejects with the host's text, and outside the host with sin_nativo", async () => {
    poner_transporte(async () => {
      throw new Error("sentencia 2: asiento_descuadrado");
    });
    await expect(escribir_lote([{ sql: "x" }])).rejects.toThrow("sentencia 2: asiento_descuadrado");
    poner_transporte(null);
    await expect(leer_filas("SELECT 1")).rejects.toThrow("sin_nativo");
  });
});
