// The list of documents as the store reads it, against real books: the shown state's rule written for
// the store holds for exactly the documents the rule shows so; each filter and search of each type reads,
// a page at a time, the documents a plain read filtered by that rule and search gives, in the list's
// order; and a page of the list, filtered or not, is a range of its index, never a sort.
import { beforeAll, describe, expect, it } from "vitest";

import { leer_fila, leer_filas } from "../ledger/datos";
import { hoy, sumar_dias } from "../ledger/fechas";
import { libros_disponibles } from "../ledger/prueba_libros";
import { usar_libros_prueba } from "../audit/libros_auditados";
import { LectorPaginas } from "../shell/kit";
import { guardar_cliente } from "./clientes";
import { columnas_documento, condicion_estado_visible, estado_visible, type EstadoVisible, type FilaDocumento, type TipoDocumento } from "./documento_fila";
import { cambiar_estado_cotizacion, emitir_factura, guardar_documento } from "./documentos";
import { FILTROS_ESTADO } from "./editor_documento";
import { consulta_documentos } from "./lista_documentos";
import { renglon } from "./prueba_ventas";

const listo = await libros_disponibles();
const HOY = hoy();
const ESTADOS: readonly EstadoVisible[] = ["borrador", "emitida", "parcial", "vencida", "pagada", "anulada", "enviada", "aceptada", "rechazada", "facturada"];

/** Whether the store's form of the rule says the document (given as literal columns) shows as `visible`. */
async function muestra_en_la_base(d: Pick<FilaDocumento, "tipo" | "estado" | "vence" | "aplicado_c" | "total_c">, visible: EstadoVisible): Promise<boolean> {
  const [cond, params] = condicion_estado_visible(d.tipo, visible, HOY);
  const f = await leer_fila<{ si: number }>(
    `SELECT (${cond}) AS si FROM (SELECT ? AS tipo, ? AS estado, ? AS vence, ? AS aplicado_c, ? AS total_c) d`,
    [...params, d.tipo, d.estado, d.vence, d.aplicado_c, d.total_c],
  );
  return f?.si === 1;
}

describe.skipIf(!listo)("the list of documents in the store", () => {
  usar_libros_prueba();

  it("writes the shown state's rule for the store as it holds in the list", async () => {
    const ayer = sumar_dias(HOY, -1);
    const manana = sumar_dias(HOY, 1);
    const casos: Pick<FilaDocumento, "tipo" | "estado" | "vence" | "aplicado_c" | "total_c">[] = [];
    for (const tipo of ["factura", "cotizacion", "nota_credito"] as const) {
      for (const estado of ["borrador", "emitida", "pagada", "anulada", "enviada", "aceptada", "rechazada", "facturada"] as const) {
        for (const vence of [null, "", ayer, HOY, manana]) {
          for (const aplicado_c of [0, 400, 1000]) casos.push({ tipo, estado, vence, aplicado_c, total_c: 1000 });
        }
      }
    }
    const fallas: string[] = [];
    for (const d of casos) {
      const esperado = estado_visible({ ...d } as FilaDocumento, HOY);
      for (const visible of ESTADOS) {
        if ((await muestra_en_la_base(d, visible)) !== (esperado === visible)) fallas.push(`${JSON.stringify(d)} ${visible}`);
      }
    }
    expect(fallas).toEqual([]);
  });

  describe("over documents of every state", () => {
    beforeAll(async () => {
      if (!listo) return;
      const clientes = [await guardar_cliente({ nombre: "Ana Mora" }), await guardar_cliente({ nombre: "Bruno Díaz" })];
      for (let i = 0; i < 14; i++) {
        const tipo: TipoDocumento = i % 3 === 2 ? "cotizacion" : "factura";
        const id = await guardar_documento({
          tipo,
          cliente_id: clientes[i % 2]!,
          fecha: `2026-0${1 + (i % 5)}-1${i % 7}`,
          vence: i % 4 === 0 ? sumar_dias(HOY, -3) : sumar_dias(HOY, 10),
          moneda: "CRC",
          lineas: [renglon(null, 10_000 + i, { tasa: 0, impuesto_id: "imp-0" })],
        });
        if (tipo === "factura" && i % 2 === 1) await emitir_factura(id);
        if (tipo === "cotizacion" && i % 4 === 1) await cambiar_estado_cotizacion(id, "enviada");
      }
    });

    it.each(
      (["factura", "cotizacion"] as const).flatMap((tipo) =>
        FILTROS_ESTADO[tipo].flatMap((estado) => ["", "ana", "FAC-0000", "nadie", "1 bruno", "a_"].map((buscar) => [tipo, estado, buscar] as const)),
      ),
    )("reads the %s list showing %s, searched for '%s', as the plain read has it", async (tipo, estado, buscar) => {
      const todas = await leer_filas<FilaDocumento & { emitido_o_creado: string }>(
        `SELECT ${columnas_documento}, coalesce(d.emitido, d.creado) AS emitido_o_creado FROM cuenzo_documentos d ` +
          "JOIN cuenzo_clientes c ON c.id = d.cliente_id WHERE d.tipo = ?",
        [tipo],
      );
      const esperadas = todas
        .filter((d) => (estado === "todas" || estado_visible(d, HOY) === estado) && `${d.numero ?? ""} ${d.cliente}`.toLowerCase().includes(buscar.toLowerCase()))
        .sort((a, b) => b.emitido_o_creado.localeCompare(a.emitido_o_creado) || b.fecha.localeCompare(a.fecha) || b.id.localeCompare(a.id))
        .map((d) => d.id);
      if (estado === "todas" && buscar === "") expect(esperadas.length).toBeGreaterThanOrEqual(4);
      // A search across the blank between the number and the name ("FAC-00001 Bruno Díaz").
      if (tipo === "factura" && estado === "todas" && buscar === "1 bruno") expect(esperadas.length).toBeGreaterThanOrEqual(1);
      const lector = new LectorPaginas<FilaDocumento>(consulta_documentos(tipo, estado, buscar, HOY), (f) => f as FilaDocumento[]);
      await lector.contar();
      expect(lector.total).toBe(esperadas.length);
      // Two windows, the second read on from the first by keyset.
      await lector.cubrir(0, 3);
      await lector.cubrir(2, 20);
      expect(Array.from({ length: Math.max(esperadas.length - 2, 0) }, (_, i) => lector.fila(2 + i)?.id)).toEqual(esperadas.slice(2));
    });
  });

  it.each(["todas", "borrador", "vencida"])("reads a page of the list showing %s from its index, without a sort", async (estado) => {
    const c = consulta_documentos("factura", estado, "", HOY);
    const plan = await leer_filas<{ detail: string }>(
      `EXPLAIN QUERY PLAN SELECT ${c.columnas} FROM ${c.desde} WHERE ${c.donde} ORDER BY coalesce(d.emitido, d.creado) DESC, d.fecha DESC, d.id DESC LIMIT 60`,
      [...(c.params ?? [])],
    );
    const detalle = plan.map((p) => p.detail).join("\n");
    expect(detalle).toMatch(/cuenzo_documentos_lista/);
    expect(detalle).not.toMatch(/TEMP B-TREE/);
  });
});
