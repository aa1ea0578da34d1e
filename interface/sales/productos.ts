// The catalogue of products and services. An item that a document line names is deactivated instead of
// deleted, so the line keeps pointing at it.
import { escribir_lote, leer_fila, leer_filas } from "../ledger/datos";
import { ErrorVenta } from "../ledger/errores";
import { nuevo_id } from "../ledger/ids";
import { moneda_requerida } from "../ledger/monedas";
import { exigir_existentes } from "../ledger/referencias";
import { texto_o_nulo } from "../ledger/valores";
import type { ConsultaLista } from "../shell/kit";

export type TipoProducto = "producto" | "servicio";

export interface FilaProducto {
  id: string;
  tipo: TipoProducto;
  nombre: string;
  descripcion: string | null;
  codigo: string | null;
  unidad: string | null;
  precio_c: number;
  moneda: string;
  impuesto_id: string | null;
  recurrente: string | null;
  activo: number;
  [columna: string]: unknown;
}

export interface DatosProducto {
  id?: string;
  tipo: TipoProducto;
  nombre: string;
  descripcion?: string | null;
  codigo?: string | null;
  unidad?: string | null;
  precio_c: number;
  moneda: string;
  impuesto_id?: string | null;
  recurrente?: string | null;
  activo?: boolean | number;
}

export function leer_productos(incluir_inactivos = false): Promise<FilaProducto[]> {
  return leer_filas<FilaProducto>(
    "SELECT * FROM cuenzo_productos WHERE activo = 1 OR ? = 1 ORDER BY nombre COLLATE NOCASE, id",
    [incluir_inactivos ? 1 : 0],
  );
}

/** An item of the catalogue's list, with its rate's name (null without a rate). */
export type ProductoEnLista = FilaProducto & { impuesto: string | null };

/** The catalogue's list as the store reads it a page at a time: the active items of `tipo` (null:
 * every kind) in the order of `leer_productos`, by name without regard to the case of ASCII letters. */
export function consulta_productos(tipo: TipoProducto | null): ConsultaLista {
  return {
    // Without statistics the store's planner would rather read the rates first and sort the items.
    desde: "cuenzo_productos p INDEXED BY cuenzo_productos_lista LEFT JOIN cuenzo_impuestos i ON i.id = p.impuesto_id",
    donde: tipo === null ? "p.activo = 1" : "p.activo = 1 AND p.tipo = ?",
    params: tipo === null ? [] : [tipo],
    columnas: "p.*, i.nombre AS impuesto",
    orden: [
      { expr: "p.nombre COLLATE NOCASE", campo: "nombre" },
      { expr: "p.id", campo: "id" },
    ],
    fila: { expr: "p.id", campo: "id" },
  };
}

export async function guardar_producto(datos: DatosProducto): Promise<string> {
  const nombre = (datos.nombre ?? "").trim();
  if (nombre === "") throw new ErrorVenta("nombre_requerido");
  if (!Number.isSafeInteger(datos.precio_c) || datos.precio_c < 0) throw new ErrorVenta("monto_invalido");
  await exigir_existentes("impuesto", [datos.impuesto_id], ErrorVenta);
  // An edit may keep the currency the item is stored with, even one since taken out of the settings.
  const guardado = datos.id ? await leer_fila<{ moneda: string }>("SELECT moneda FROM cuenzo_productos WHERE id = ?", [datos.id]) : null;
  const moneda = await moneda_requerida(datos.moneda, guardado?.moneda);
  const valores = [
    datos.tipo === "producto" ? "producto" : "servicio",
    nombre,
    texto_o_nulo(datos.descripcion),
    texto_o_nulo(datos.codigo),
    texto_o_nulo(datos.unidad),
    datos.precio_c,
    moneda,
    datos.impuesto_id ?? null,
    datos.recurrente ?? null,
    datos.activo === 0 || datos.activo === false ? 0 : 1,
  ];
  if (datos.id) {
    await escribir_lote([
      {
        sql:
          "UPDATE cuenzo_productos SET tipo = ?, nombre = ?, descripcion = ?, codigo = ?, unidad = ?, precio_c = ?, " +
          "moneda = ?, impuesto_id = ?, recurrente = ?, activo = ? WHERE id = ?",
        params: [...valores, datos.id],
      },
    ]);
    return datos.id;
  }
  const id = nuevo_id();
  await escribir_lote([
    {
      sql:
        "INSERT INTO cuenzo_productos (id, tipo, nombre, descripcion, codigo, unidad, precio_c, moneda, impuesto_id, " +
        "recurrente, activo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      params: [id, ...valores],
    },
  ]);
  return id;
}

/** Deletes an item no line names, else deactivates it; answers which. */
export async function borrar_producto(id: string): Promise<"desactivado" | "borrado"> {
  const [cuenta] = await leer_filas<{ n: number }>(
    "SELECT count(*) AS n FROM cuenzo_documento_lineas WHERE producto_id = ?",
    [id],
  );
  if ((cuenta?.n ?? 0) > 0) {
    await escribir_lote([{ sql: "UPDATE cuenzo_productos SET activo = 0 WHERE id = ?", params: [id] }]);
    return "desactivado";
  }
  await escribir_lote([{ sql: "DELETE FROM cuenzo_productos WHERE id = ?", params: [id] }]);
  return "borrado";
}
