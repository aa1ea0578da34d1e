// For component tests: a fake host and a provider with the default settings. Only tests import this.
import type { ComponentChildren } from "preact";

import { ajustes_por_defecto, type Ajustes } from "./ajustes";
import { ProveedorApp } from "./contexto";
import { poner_transporte, type Args } from "./puente";

export interface AnfitrionFalso {
  llamadas: { comando: string; args: Args }[];
  /** The answers by command: a value, or a function of the arguments (which may throw). */
  respuestas: Record<string, unknown>;
}

export function anfitrion_falso(respuestas: Record<string, unknown> = {}): AnfitrionFalso {
  const a: AnfitrionFalso = { llamadas: [], respuestas };
  poner_transporte(async (comando, args) => {
    a.llamadas.push({ comando, args });
    const r = a.respuestas[comando];
    if (typeof r === "function") return (r as (args: Args) => unknown)(args);
    if (r === undefined && comando !== "cuenzo_bitacora_anotar") throw new Error("Command " + comando + " not found");
    return r ?? null;
  });
  return a;
}

export function ConAjustes(props: { ajustes?: Partial<Ajustes>; tienda?: boolean; children?: ComponentChildren }) {
  return (
    <ProveedorApp inicial={{ ...ajustes_por_defecto(), ...props.ajustes }} tienda={props.tienda ?? false}>
      {props.children}
    </ProveedorApp>
  );
}
