// The application context that every screen reads once the books are open: settings, language and
// locale, formatters, navigation, notices, the error mapper and the data version.
import { createContext, type ComponentChildren } from "preact";
import { useCallback, useContext, useEffect, useMemo, useRef, useState } from "preact/hooks";

import { anunciar_cambio, EVENTO_CAMBIO } from "../ledger/datos";
import { formato_dinero, formato_fecha } from "../ledger/valores";
import { guardar_ajuste, leer_ajustes, type Ajustes } from "./ajustes";
import { texto_de_error } from "./errores";
import { al_cambiar_idioma, idioma_actual, locales_idioma } from "./idioma";
import { PilaAvisos, type AvisoPasajero } from "./kit/avisos";

/** "info" is the neutral notice: something happened that is neither a plain success nor a failure. */
export type ClaseAviso = "ok" | "info" | "error";

export type Aviso = AvisoPasajero;

export interface ContextoApp {
  ajustes: Ajustes;
  tienda: boolean;
  guardar: <K extends keyof Ajustes>(clave: K, valor: Ajustes[K]) => Promise<void>;
  idioma: string;
  locale: string;
  dinero: (centavos: number, moneda?: string) => string;
  fecha: (texto: string | null | undefined) => string;
  seccion: string;
  vista: string | null;
  irA: (seccion: string, vista?: string | null) => void;
  avisar: (texto: string, clase?: ClaseAviso) => void;
  error: (err: unknown, area: string) => string;
  version: number;
  cambio: () => void;
}

export const Contexto = createContext<ContextoApp | null>(null);

export function usar_contexto(): ContextoApp {
  const c = useContext(Contexto);
  if (!c) throw new Error("sin contexto");
  return c;
}

export const DURACION_AVISO_MS = 4500;

export function ProveedorApp(props: { inicial: Ajustes; tienda?: boolean; children?: ComponentChildren }) {
  const tienda = props.tienda ?? false;
  const [ajustes, poner_ajustes] = useState<Ajustes>(props.inicial);
  const [idioma, poner_idioma] = useState<string>(() => idioma_actual() || "es");
  const [nav, poner_nav] = useState<{ seccion: string; vista: string | null }>({ seccion: "panorama", vista: null });
  const [avisos, poner_avisos] = useState<Aviso[]>([]);
  const [version, poner_version] = useState(0);
  const relojes = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => al_cambiar_idioma((i) => poner_idioma(i)), []);

  const avisar = useCallback((texto: string, clase: ClaseAviso = "ok") => {
    let id = Date.now() + Math.random();
    poner_avisos((lista) => {
      while (lista.some((a) => a.id === id)) id = Date.now() + Math.random();
      return [...lista, { id, texto, clase }];
    });
    const reloj = setTimeout(() => {
      relojes.current.delete(reloj);
      poner_avisos((lista) => lista.filter((a) => a.id !== id));
    }, DURACION_AVISO_MS);
    relojes.current.add(reloj);
  }, []);

  useEffect(() => {
    const set = relojes.current;
    return () => {
      for (const r of set) clearTimeout(r);
      set.clear();
    };
  }, []);

  // Data version: one more for every change event.
  useEffect(() => {
    const al_cambio = () => poner_version((v) => v + 1);
    window.addEventListener(EVENTO_CAMBIO, al_cambio);
    return () => window.removeEventListener(EVENTO_CAMBIO, al_cambio);
  }, []);

  // Uncaught failures become error notices.
  useEffect(() => {
    const rechazo = (e: PromiseRejectionEvent) => {
      e.preventDefault();
      avisar(texto_de_error(e.reason, "sin_atrapar"), "error");
    };
    const fallo = (e: ErrorEvent) => {
      // The browser's notice that some size notifications wait for the next frame: they are delivered
      // then, and nothing has failed.
      if (e.error == null && (e.message ?? "").startsWith("ResizeObserver loop")) return;
      avisar(texto_de_error(e.error ?? e.message, "sin_atrapar"), "error");
    };
    window.addEventListener("unhandledrejection", rechazo);
    window.addEventListener("error", fallo);
    return () => {
      window.removeEventListener("unhandledrejection", rechazo);
      window.removeEventListener("error", fallo);
    };
  }, [avisar]);

  const guardar = useCallback(async <K extends keyof Ajustes>(clave: K, valor: Ajustes[K]) => {
    await guardar_ajuste(clave, valor);
    poner_ajustes(await leer_ajustes());
    anunciar_cambio();
  }, []);

  const valor = useMemo<ContextoApp>(() => {
    const locale = locales_idioma(idioma);
    return {
      ajustes,
      tienda,
      guardar,
      idioma,
      locale,
      dinero: (centavos, moneda) => formato_dinero(centavos, moneda ?? ajustes.moneda, locale),
      fecha: (texto) => formato_fecha(texto, locale),
      seccion: nav.seccion,
      vista: nav.vista,
      irA: (seccion, vista = null) => poner_nav({ seccion, vista }),
      avisar,
      error: texto_de_error,
      version,
      cambio: anunciar_cambio,
    };
  }, [ajustes, tienda, guardar, idioma, nav, avisar, version]);

  return (
    <Contexto.Provider value={valor}>
      {props.children}
      <PilaAvisos avisos={avisos} />
    </Contexto.Provider>
  );
}
