// The document counters as the company settings show and set them: their prefix and next number. The
// journal engine takes numbers from the same rows inside its batches (`siguiente_numero`); this file
// only reads and sets them, and stands on the data access alone, so the settings reach it directly.
import { escribir_lote, leer_fila, leer_filas } from "./datos";
import { ErrorContable } from "./errores";

export interface FilaContador {
  clave: string;
  prefijo: string;
  siguiente: number;
  ancho: number;
  [columna: string]: unknown;
}

/** The document counters (never the entry counter). */
export function leer_contadores(): Promise<FilaContador[]> {
  return leer_filas<FilaContador>(
    "SELECT clave, prefijo, siguiente, ancho FROM cuenzo_contadores WHERE clave <> 'asiento' ORDER BY clave",
  );
}

/** The highest next number a counter takes: 2^53, the last whole number a number keeps exactly. */
export const SIGUIENTE_MAXIMO = 2 ** 53;

/**
 * The first number already issued that the counter would give again from its next number on, with its
 * prefix and width: a document of the counter's kind numbered with the prefix followed by a number not
 * below the next one, written as the counter writes it. Parameters: kind, prefix, next number, kind.
 */
const SQL_REPETIDO =
  "SELECT d.numero FROM cuenzo_documentos d JOIN cuenzo_contadores c ON c.clave = d.tipo " +
  "WHERE d.tipo = ?1 AND substr(d.numero, 1, length(?2)) = ?2 AND length(d.numero) > length(?2) " +
  "AND substr(d.numero, length(?2) + 1) NOT GLOB '*[^0-9]*' " +
  "AND CAST(substr(d.numero, length(?2) + 1) AS INTEGER) >= max(?3, c.siguiente) " +
  "AND d.numero = ?2 || printf('%0*d', c.ancho, CAST(substr(d.numero, length(?2) + 1) AS INTEGER)) " +
  "ORDER BY CAST(substr(d.numero, length(?2) + 1) AS INTEGER) LIMIT 1";

/**
 * Sets a document counter's prefix (trimmed, at most 12 characters) and next number. The next number
 * never goes down (a lower one keeps the stored one), and the entry counter is never changed. Refused,
 * writing nothing: a prefix that is not text (`prefijo_invalido`), a next number that is not a whole
 * number from 1 to 2^53 (`siguiente_invalido`), and a prefix and next number that would give again a
 * number already issued (`numero_ya_emitido`, with that number), which the next issue would refuse.
 */
export async function guardar_contador(clave: string, prefijo: string, siguiente: number): Promise<void> {
  if (typeof prefijo !== "string") throw new ErrorContable("prefijo_invalido");
  if (typeof siguiente !== "number" || !Number.isInteger(siguiente) || siguiente < 1 || siguiente > SIGUIENTE_MAXIMO) {
    throw new ErrorContable("siguiente_invalido", { maximo: String(SIGUIENTE_MAXIMO) });
  }
  const prefijo_corto = Array.from(prefijo.trim()).slice(0, 12).join("");
  const repetido = await leer_fila<{ numero: string }>(SQL_REPETIDO, [clave, prefijo_corto, siguiente]);
  if (repetido) throw new ErrorContable("numero_ya_emitido", { numero: repetido.numero });
  await escribir_lote([
    {
      sql: "UPDATE cuenzo_contadores SET prefijo = ?, siguiente = max(?, siguiente) WHERE clave = ? AND clave <> 'asiento'",
      params: [prefijo_corto, siguiente, clave],
    },
    // A document numbered since the check fails the batch whole.
    { sql: `SELECT 'dato_cambiado' WHERE EXISTS (${SQL_REPETIDO})`, params: [clave, prefijo_corto, siguiente] },
  ]);
}
