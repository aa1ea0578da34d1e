// Customers: read, save, delete-or-archive and restore. A customer named by any document, receipt or
// expense is archived instead of deleted, so nothing that names it loses its customer.
import { escribir_lote, leer_fila, leer_filas } from "../ledger/datos";
import { ErrorVenta } from "../ledger/errores";
import { nuevo_id } from "../ledger/ids";
import { moneda_opcional } from "../ledger/monedas";
import { condicion_busqueda, juntar_condiciones, type ConsultaLista } from "../shell/kit";
import { limpiar_contacto, type DatosContacto, type FilaContacto } from "./contacto/datos_contacto";
import { sql_factura_en_pie, sql_saldo_factura } from "./saldo_factura";

export type FilaCliente = FilaContacto & { moneda: string | null };

export function leer_clientes(incluir_archivados = false): Promise<FilaCliente[]> {
  return leer_filas<FilaCliente>(
    "SELECT * FROM cuenzo_clientes WHERE archivado = 0 OR ? = 1 ORDER BY nombre COLLATE NOCASE, id",
    [incluir_archivados ? 1 : 0],
  );
}

/** What a customer's search looks in: its name, e-mail and identification joined by single blanks. */
const TEXTO_BUSCADO = "c.nombre || ' ' || coalesce(c.correo, '') || ' ' || coalesce(c.identificacion, '')";

/** The customers' list as the store reads it a page at a time: by name without regard to the case of
 * ASCII letters, then by id, the archived ones only when asked for, searched in the store. */
export function consulta_clientes(incluir_archivados: boolean, buscar: string): ConsultaLista {
  const { donde, params } = juntar_condiciones(incluir_archivados ? null : ["c.archivado = 0", []], condicion_busqueda(TEXTO_BUSCADO, buscar));
  return {
    desde: "cuenzo_clientes c",
    donde,
    params,
    columnas: "c.*",
    orden: [
      { expr: "c.nombre COLLATE NOCASE", campo: "nombre" },
      { expr: "c.id", campo: "id" },
    ],
    fila: { expr: "c.id", campo: "id" },
  };
}

/** Whether any customer is active, and whether any is archived (the list then offers to show them,
 * even with none active). */
export async function hay_clientes(): Promise<{ activos: boolean; archivados: boolean }> {
  const f = await leer_fila<{ activos: number; archivados: number }>(
    "SELECT EXISTS (SELECT 1 FROM cuenzo_clientes WHERE archivado = 0) AS activos, " +
      "EXISTS (SELECT 1 FROM cuenzo_clientes WHERE archivado = 1) AS archivados",
  );
  return { activos: f?.activos === 1, archivados: f?.archivados === 1 };
}

/** Saves the ten contact fields (never `archivado`); answers the id, also when no row has it. */
export async function guardar_cliente(datos: DatosContacto): Promise<string> {
  // An edit may keep the currency the customer is stored with, even one since taken out of the settings.
  const guardado = datos.id ? await leer_fila<{ moneda: string | null }>("SELECT moneda FROM cuenzo_clientes WHERE id = ?", [datos.id]) : null;
  const moneda = await moneda_opcional(datos.moneda, guardado?.moneda);
  const c = limpiar_contacto(datos, ErrorVenta);
  const valores = [
    c.nombre,
    c.tipo_identificacion,
    c.identificacion,
    c.correo,
    c.telefono,
    c.direccion,
    c.contacto,
    moneda,
    c.dias_credito,
    c.notas,
  ];
  if (datos.id) {
    await escribir_lote([
      {
        sql:
          "UPDATE cuenzo_clientes SET nombre = ?, tipo_identificacion = ?, identificacion = ?, correo = ?, " +
          "telefono = ?, direccion = ?, contacto = ?, moneda = ?, dias_credito = ?, notas = ? WHERE id = ?",
        params: [...valores, datos.id],
      },
    ]);
    return datos.id;
  }
  const id = nuevo_id();
  await escribir_lote([
    {
      sql:
        "INSERT INTO cuenzo_clientes (id, nombre, tipo_identificacion, identificacion, correo, telefono, " +
        "direccion, contacto, moneda, dias_credito, notas) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      params: [id, ...valores],
    },
  ]);
  return id;
}

/**
 * Deletes a customer that nothing names, or archives it. Expenses count too: deleting a customer that
 * an expense names would fail on the reference, and clearing the link would lose what the expense was
 * for, so such a customer is archived like one with documents.
 */
export async function borrar_cliente(id: string): Promise<"archivado" | "borrado"> {
  const [cuenta] = await leer_filas<{ n: number }>(
    "SELECT (SELECT count(*) FROM cuenzo_documentos WHERE cliente_id = ?) + " +
      "(SELECT count(*) FROM cuenzo_cobros WHERE cliente_id = ?) + " +
      "(SELECT count(*) FROM cuenzo_gastos WHERE cliente_id = ?) AS n",
    [id, id, id],
  );
  if ((cuenta?.n ?? 0) > 0) {
    await escribir_lote([{ sql: "UPDATE cuenzo_clientes SET archivado = 1 WHERE id = ?", params: [id] }]);
    return "archivado";
  }
  await escribir_lote([
    { sql: "UPDATE cuenzo_proyectos SET cliente_id = NULL WHERE cliente_id = ?", params: [id] },
    { sql: "DELETE FROM cuenzo_clientes WHERE id = ?", params: [id] },
  ]);
  return "borrado";
}

export async function restaurar_cliente(id: string): Promise<void> {
  await escribir_lote([{ sql: "UPDATE cuenzo_clientes SET archivado = 0 WHERE id = ?", params: [id] }]);
}

export interface SaldoCliente {
  cliente_id: string;
  moneda: string;
  saldo_c: number;
  [columna: string]: unknown;
}

/** The read of what the issued invoices of the customers `ids` still owe, per customer and currency:
 * one grouped read over the documents' index by customer, so a page of the list costs the invoices of
 * its own customers. */
export function consulta_saldos_clientes(ids: readonly string[]): { sql: string; params: string[] } {
  return {
    sql:
      `SELECT cliente_id, moneda, sum(${sql_saldo_factura()}) AS saldo_c FROM cuenzo_documentos ` +
      `WHERE cliente_id IN (${ids.map(() => "?").join(", ")}) AND ${sql_factura_en_pie()} ` +
      "GROUP BY cliente_id, moneda ORDER BY cliente_id, moneda",
    params: [...ids],
  };
}

/** Per customer of `ids` and currency, what its issued invoices still owe. */
export function leer_saldos_clientes(ids: readonly string[]): Promise<SaldoCliente[]> {
  if (ids.length === 0) return Promise.resolve([]);
  const { sql, params } = consulta_saldos_clientes(ids);
  return leer_filas<SaldoCliente>(sql, params);
}

/** A customer of the list with its open balances, one per currency with something owed. */
export type ClienteConSaldos = FilaCliente & { saldos: SaldoCliente[] };

/** The rows of a page of the list, each with its open balances, read for those rows alone. */
export async function con_saldos(filas: readonly FilaCliente[]): Promise<ClienteConSaldos[]> {
  const saldos = await leer_saldos_clientes(filas.map((c) => c.id));
  return filas.map((c) => ({ ...c, saldos: saldos.filter((s) => s.cliente_id === c.id && s.saldo_c !== 0) }));
}
