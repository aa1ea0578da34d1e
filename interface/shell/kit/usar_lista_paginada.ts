// A long list on a screen: its query read a page at a time (`LectorPaginas`) and handed to the kit's long
// table as rows by position. A new query (another search, filter or sort) is a new list, which the
// table shows from its top; a change of the books reads the same list again where the table stands,
// and the row the user last acted on (`actuar_en`) is brought into view at its new place. The reader of
// a new read takes over only once its count and the window in view are here, so an action never
// blanks the list.
import { useCallback, useLayoutEffect, useRef, useState } from "preact/hooks";

import type { Fila, ValorSql } from "../../ledger/datos";
import { usar_contexto } from "../contexto";
import { usar_montado } from "../ganchos";
import { LectorPaginas, posicion_de, posicion_de_fila, sumar_lista, type ConsultaLista, type ValoresOrden } from "./lector_paginas";
import type { FilasPorPosicion } from "./tabla_larga";

export interface ListaPaginada<F> {
  /** The rows for `TablaLarga`; null until the list's count is first read. */
  filas: FilasPorPosicion<F> | null;
  /** The list's row count, or null until read. */
  total: number | null;
  /** The rows of the query's grouped read for its totals (empty without one), or null until read. */
  suma: Fila[] | null;
  falla: string | null;
  /** True from a new list until its first rows are read. */
  cargando: boolean;
  /** Marks the row the user acts on: after the books change it stays in view. */
  actuar_en: (fila: F) => void;
}

/** The rows read first for a new list before the table has said how many it draws. */
const FILAS_PRIMERA_LECTURA = 60;

/** Where the row acted on stands now: found by its identity when the list names one and still holds
 * it, else where its order's values as read would stand. */
async function lugar_de(c: ConsultaLista, accionada: { valores: ValoresOrden; id: ValorSql }): Promise<number> {
  const ahora = accionada.id !== null ? await posicion_de_fila(c, accionada.id) : null;
  return ahora ?? posicion_de(c, accionada.valores);
}

const identidad = <F>(filas: Fila[]) => filas as unknown as F[];

export function usar_lista_paginada<F>(
  consulta: ConsultaLista | null,
  convertir: (filas: Fila[]) => F[] | Promise<F[]> = identidad,
): ListaPaginada<F> {
  const { version, error } = usar_contexto();
  const vivo = usar_montado();
  const clave = consulta ? JSON.stringify(consulta) : "";
  const [estado, poner_estado] = useState<{
    lector: LectorPaginas<F> | null;
    clave: string;
    suma: Fila[] | null;
    ver: { indice: number; vez: number } | undefined;
  }>({ lector: null, clave: "", suma: null, ver: undefined });
  const [, redibujar] = useState(0);
  const [falla, poner_falla] = useState<string | null>(null);
  const vigente = useRef<LectorPaginas<F> | null>(null);
  vigente.current = estado.lector;
  const clave_vigente = useRef("");
  clave_vigente.current = estado.clave;
  const accionada = useRef<{ valores: ValoresOrden; id: ValorSql } | null>(null);
  const generacion = useRef(0);
  const ultimo_convertir = useRef(convertir);
  ultimo_convertir.current = convertir;

  // The reads of a new list start as it is asked for, not a painted frame later.
  useLayoutEffect(() => {
    const mia = ++generacion.current;
    const sigue = () => vivo.current && generacion.current === mia;
    if (!consulta) {
      poner_estado({ lector: null, clave: "", suma: null, ver: undefined });
      return;
    }
    const misma = clave_vigente.current === clave && vigente.current !== null;
    const anterior = misma ? vigente.current : null;
    const largo_ventana = vigente.current ? vigente.current.ventana[1] - vigente.current.ventana[0] : 0;
    // The row acted on is kept for every read of the same list (one action may change the books more
    // than once), and forgotten with the list.
    if (!misma) accionada.current = null;
    const valores = accionada.current;
    const lector = new LectorPaginas<F>(consulta, ultimo_convertir.current);
    void (async () => {
      const [, suma, lugar] = await Promise.all([
        lector.contar(),
        sumar_lista(consulta),
        valores ? lugar_de(consulta, valores) : Promise.resolve(null),
      ]);
      if (!sigue()) return;
      let ver: { indice: number; vez: number } | undefined;
      // A new list: its first rows, as many as the table drew. The same list read again: the window the
      // table stands on, moved to the row acted on if that left it.
      let [desde, hasta] = anterior ? anterior.ventana : [0, largo_ventana || FILAS_PRIMERA_LECTURA];
      if (lugar !== null && (lugar < desde || lugar >= hasta)) {
        const largo = hasta - desde;
        desde = Math.max(lugar - Math.floor(largo / 3), 0);
        hasta = desde + largo;
      }
      if (lugar !== null) ver = { indice: Math.min(lugar, Math.max(lector.total - 1, 0)), vez: mia };
      await lector.cubrir(desde, hasta);
      if (!sigue()) return;
      poner_falla(null);
      poner_estado({ lector, clave, suma, ver });
    })().catch((e: unknown) => {
      if (sigue()) poner_falla(error(e, "carga"));
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [clave, version]);

  const pedir = useCallback(
    (desde: number, hasta: number) => {
      const lector = vigente.current;
      if (!lector) return;
      lector.cubrir(desde, hasta).then(
        (leyo) => {
          if (leyo && vivo.current && vigente.current === lector) redibujar((n) => n + 1);
        },
        (e: unknown) => {
          if (vivo.current && vigente.current === lector) poner_falla(error(e, "carga"));
        },
      );
    },
    [error, vivo],
  );

  const actuar_en = useCallback((fila: F) => {
    const lector = vigente.current;
    const valores = lector?.valores_de_fila(fila) ?? null;
    const campo = lector?.consulta.fila?.campo;
    accionada.current = valores ? { valores, id: campo ? ((fila as Record<string, unknown>)[campo] as ValorSql) : null } : null;
  }, []);

  // While a new list is read, the rows of the one before stay drawn; its count and totals do not.
  const lector = estado.lector;
  const al_dia = lector !== null && estado.clave === clave;
  const filas: FilasPorPosicion<F> | null = lector
    ? { total: lector.total, fila: (i) => lector.fila(i), pedir, lista: estado.clave, lectura: lector, ver: estado.ver }
    : null;
  return {
    filas,
    total: al_dia ? lector.total : null,
    suma: al_dia ? estado.suma : null,
    falla,
    cargando: consulta !== null && !al_dia && falla === null,
    actuar_en,
  };
}
