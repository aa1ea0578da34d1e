// The data hook of every list and the action runner of every button.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";

import { usar_contexto } from "./contexto";

/** A ref that is true while the component is mounted: an answer that settles after it went away is dropped. */
export function usar_montado(): { readonly current: boolean } {
  const vivo = useRef(true);
  useEffect(() => {
    vivo.current = true;
    return () => {
      vivo.current = false;
    };
  }, []);
  return vivo;
}

export interface Carga<T> {
  datos: T | null;
  falla: string | null;
  recargar: () => void;
  /** True from the start of a load until it settles. */
  cargando: boolean;
}

/**
 * Runs the loader when the screen first shows, on every change of the data version, on `recargar`
 * and when an input changes. A load whose screen went away or that a newer load superseded is ignored
 * when it settles; `datos` stays while a new load runs and after a failure.
 */
export function usar_carga<T>(cargador: () => Promise<T>, entradas: readonly unknown[] = []): Carga<T> {
  const { version, error } = usar_contexto();
  const [datos, poner_datos] = useState<T | null>(null);
  const [falla, poner_falla] = useState<string | null>(null);
  const [cargando, poner_cargando] = useState(true);
  const [pedido, poner_pedido] = useState(0);
  const generacion = useRef(0);
  const vivo = useRef(true);
  const ultimo_cargador = useRef(cargador);
  ultimo_cargador.current = cargador;

  useEffect(() => {
    vivo.current = true;
    return () => {
      vivo.current = false;
    };
  }, []);

  useEffect(() => {
    const mia = ++generacion.current;
    poner_cargando(true);
    let promesa: Promise<T>;
    try {
      promesa = Promise.resolve(ultimo_cargador.current());
    } catch (e) {
      promesa = Promise.reject(e);
    }
    promesa.then(
      (r) => {
        if (!vivo.current || mia !== generacion.current) return;
        poner_datos(() => r);
        poner_falla(null);
        poner_cargando(false);
      },
      (e: unknown) => {
        if (!vivo.current || mia !== generacion.current) return;
        poner_falla(error(e, "carga"));
        poner_cargando(false);
      },
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [version, pedido, ...entradas]);

  const recargar = useCallback(() => poner_pedido((p) => p + 1), []);
  return { datos, falla, recargar, cargando };
}

/**
 * The figures of a report: like `usar_carga`, but `datos` holds only figures read for the inputs shown
 * now, by the load that settled last and did not fail. While a load runs, and after a failure, `datos`
 * is null, so no screen shows, prints or exports figures of other filters or of an older read.
 */
export function usar_cifras<T>(cargador: () => Promise<T>, entradas: readonly unknown[]): Carga<T> {
  const clave = JSON.stringify(entradas);
  const carga = usar_carga(async () => ({ clave, cifras: await cargador() }), entradas);
  const vigentes = carga.datos !== null && !carga.cargando && carga.falla === null && carga.datos.clave === clave;
  return { ...carga, datos: vigentes ? carga.datos!.cifras : null };
}

export type Ejecutar = (operacion: () => Promise<unknown>, textoExito?: string, area?: string) => Promise<boolean>;

export interface Accion {
  /** Runs an operation: resolves true on success, false on failure (after showing its text). */
  ejecutar: Ejecutar;
  /** True while an operation of this runner is running: its buttons stay disabled. */
  ocupado: boolean;
}

/**
 * The action runner. While one operation runs, a second call is refused (resolves false without
 * running), so one click sends one batch; `ocupado` lets the button show itself disabled meanwhile.
 */
export function usar_accion(): Accion {
  const { avisar, error, cambio } = usar_contexto();
  const [ocupado, poner_ocupado] = useState(false);
  const corriendo = useRef(false);
  const vivo = usar_montado();

  const ejecutar = useCallback<Ejecutar>(
    async (operacion, textoExito, area = "accion") => {
      if (corriendo.current) return false;
      corriendo.current = true;
      poner_ocupado(true);
      try {
        await operacion();
        if (textoExito) avisar(textoExito, "ok");
        cambio();
        return true;
      } catch (e) {
        avisar(error(e, area), "error");
        return false;
      } finally {
        corriendo.current = false;
        if (vivo.current) poner_ocupado(false);
      }
    },
    [avisar, error, cambio],
  );
  return { ejecutar, ocupado };
}

/** The rows of an editable table (an invoice's lines, a journal entry's lines), each keyed by `clave`. */
export interface Renglones<R extends { clave: number }> {
  renglones: R[];
  /** Replaces every row (a stored document loaded). */
  poner_renglones: (renglones: R[]) => void;
  /** Changes one row: the fields given, or what `cambio` makes of it. */
  cambiar: (clave: number, cambio: Partial<R> | ((r: R) => R)) => void;
  /** Adds a fresh row at the end. */
  agregar: () => void;
  /** Drops one row; `puede_quitar` says whether more than the `minimo` rows are left to drop from. */
  quitar: (clave: number) => void;
  puede_quitar: boolean;
}

/** The row state of an editable table: starts with `iniciales`, adds with `nuevo`, never offers fewer than `minimo`. */
export function usar_renglones<R extends { clave: number }>(iniciales: () => R[], nuevo: () => R, minimo: number): Renglones<R> {
  const [renglones, poner_renglones] = useState<R[]>(iniciales);
  const cambiar = (clave: number, cambio: Partial<R> | ((r: R) => R)) =>
    poner_renglones((lista) =>
      lista.map((r) => (r.clave !== clave ? r : typeof cambio === "function" ? cambio(r) : { ...r, ...cambio })),
    );
  return {
    renglones,
    poner_renglones,
    cambiar,
    agregar: () => poner_renglones((lista) => [...lista, nuevo()]),
    quitar: (clave) => poner_renglones((lista) => lista.filter((x) => x.clave !== clave)),
    puede_quitar: renglones.length > minimo,
  };
}
