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
      },
      (e: unknown) => {
        if (!vivo.current || mia !== generacion.current) return;
        poner_falla(error(e, "carga"));
      },
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [version, pedido, ...entradas]);

  const recargar = useCallback(() => poner_pedido((p) => p + 1), []);
  return { datos, falla, recargar };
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
