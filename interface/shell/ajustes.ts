// The user's settings: rows of cuenzo_ajustes merged over the defaults held here, cached per page.
import { escribir_lote, leer_filas } from "../ledger/datos";
import { ErrorContable } from "../ledger/errores";
import { codigo_moneda_de } from "../ledger/valores";

export type Perfil = "personal" | "individual" | "empresa";

export interface Empresa {
  nombre: string;
  identificacion: string;
  direccion: string;
  telefono: string;
  correo: string;
}

export interface ReglasAlertas {
  saldoMinimo: boolean;
  atrasoDias: number;
  presupuestoPct: number;
  diasAntesImpuesto: number;
  gastoRaroVeces: number;
}

export interface Ajustes {
  perfil: Perfil | null;
  moneda: string;
  monedas: string[];
  empresa: Empresa;
  plazoPago: number;
  pieFactura: string;
  contribuyente: string | null;
  hijos: number;
  conyuge: boolean;
  diaVenceIva: number;
  tablas: TablasRenta;
  alertas: ReglasAlertas;
  ia: "claude" | "codex" | null;
  primerosPasos: { cerrado: boolean };
}

export interface TramoRenta {
  hasta_c: number | null;
  tasa: number;
}

/** The income-tax tables (the setting `tablas`). */
export interface TablasRenta {
  periodo: string;
  fuente: string;
  fisica: TramoRenta[];
  pyme: TramoRenta[];
  juridica: TramoRenta[];
  pymeTope_c: number;
  creditoHijo_c: number;
  creditoConyuge_c: number;
}

/** The income-tax tables of period "2026", the default of `tablas`. */
export const tablas_renta_por_defecto: TablasRenta = {
  periodo: "2026",
  fuente: "Decreto Ejecutivo 45333-H (Ministerio de Hacienda), período fiscal 2026",
  fisica: [
    { hasta_c: 624_400_000, tasa: 0 },
    { hasta_c: 832_900_000, tasa: 10 },
    { hasta_c: 1_041_400_000, tasa: 15 },
    { hasta_c: 2_087_200_000, tasa: 20 },
    { hasta_c: null, tasa: 25 },
  ],
  pyme: [
    { hasta_c: 562_100_000, tasa: 5 },
    { hasta_c: 843_300_000, tasa: 10 },
    { hasta_c: 1_124_300_000, tasa: 15 },
    { hasta_c: null, tasa: 20 },
  ],
  juridica: [{ hasta_c: null, tasa: 30 }],
  pymeTope_c: 11_917_400_000,
  creditoHijo_c: 2_052_000,
  creditoConyuge_c: 3_108_000,
};

export function ajustes_por_defecto(): Ajustes {
  return {
    perfil: null,
    moneda: "CRC",
    monedas: ["CRC", "USD", "EUR"],
    empresa: { nombre: "", identificacion: "", direccion: "", telefono: "", correo: "" },
    plazoPago: 30,
    pieFactura: "",
    contribuyente: null,
    hijos: 0,
    conyuge: false,
    diaVenceIva: 15,
    tablas: structuredClone(tablas_renta_por_defecto),
    alertas: { saldoMinimo: true, atrasoDias: 30, presupuestoPct: 90, diasAntesImpuesto: 3, gastoRaroVeces: 3 },
    ia: null,
    primerosPasos: { cerrado: false },
  };
}

let cache: Ajustes | null = null;

/** Forgets the cache (tests; a page reload does the same). */
export function olvidar_ajustes(): void {
  cache = null;
}

/** Merges stored rows over the defaults: only known keys, each value taken whole. */
export function mezclar_ajustes(filas: { clave: unknown; valor: unknown }[]): Ajustes {
  const resultado = ajustes_por_defecto() as unknown as Record<string, unknown>;
  for (const fila of filas) {
    if (typeof fila.clave !== "string" || !Object.prototype.hasOwnProperty.call(resultado, fila.clave)) continue;
    if (typeof fila.valor !== "string") continue;
    try {
      resultado[fila.clave] = JSON.parse(fila.valor);
    } catch {
      // a row that does not parse is skipped: the key keeps its default
    }
  }
  return resultado as unknown as Ajustes;
}

export async function leer_ajustes(): Promise<Ajustes> {
  if (cache) return cache;
  const filas = await leer_filas<{ clave: unknown; valor: unknown }>("SELECT clave, valor FROM cuenzo_ajustes");
  cache = mezclar_ajustes(filas);
  return cache;
}

/**
 * The value a setting is stored with, or the refusal of one it cannot hold: the main currency and each
 * code of the list of currencies upper-cased to three letters A–Z (`moneda_invalida`), a list that is
 * not empty (`monedas_vacias`) and holds the main currency (`moneda_principal_fuera`), and an IVA due
 * day that is a whole day from 1 to 28 (`dia_vence_invalido`). Other keys are stored as given.
 */
async function valor_de_ajuste<K extends keyof Ajustes>(clave: K, valor: Ajustes[K]): Promise<Ajustes[K]> {
  if (clave === "moneda") return codigo_moneda_de(valor) as Ajustes[K];
  if (clave === "monedas") {
    if (!Array.isArray(valor) || valor.length === 0) throw new ErrorContable("monedas_vacias");
    const lista = (valor as unknown[]).map(codigo_moneda_de);
    const { moneda } = await leer_ajustes();
    if (!lista.includes(moneda)) throw new ErrorContable("moneda_principal_fuera", { moneda });
    return lista as Ajustes[K];
  }
  if (clave === "diaVenceIva") {
    if (typeof valor !== "number" || !Number.isInteger(valor) || valor < 1 || valor > 28) {
      throw new ErrorContable("dia_vence_invalido");
    }
  }
  return valor;
}

/** Stores one setting, checked first (`valor_de_ajuste`); a refused value writes nothing. */
export async function guardar_ajuste<K extends keyof Ajustes>(clave: K, valor: Ajustes[K]): Promise<void> {
  const guardado = await valor_de_ajuste(clave, valor);
  await escribir_lote([
    {
      sql:
        "INSERT INTO cuenzo_ajustes (clave, valor) VALUES (?, ?) " +
        "ON CONFLICT(clave) DO UPDATE SET valor = excluded.valor, " +
        "cambiado = strftime('%Y-%m-%dT%H:%M:%fZ','now')",
      params: [clave, JSON.stringify(guardado)],
    },
  ]);
  if (cache) cache = { ...cache, [clave]: guardado };
}
