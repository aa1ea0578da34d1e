// The course's lessons with the place each one opens, the glossary's terms, and the lessons read,
// kept in the web view's local storage.

export interface Leccion {
  clave: string;
  seccion: string;
  vista: string | null;
}

export const lecciones_curso: readonly Leccion[] = [
  { clave: "empezar", seccion: "panorama", vista: null },
  { clave: "factura", seccion: "ventasYCobros", vista: "facturas" },
  { clave: "cobrar", seccion: "ventasYCobros", vista: "facturas" },
  { clave: "gasto", seccion: "gastosYPagos", vista: "gastos" },
  { clave: "banco", seccion: "bancos", vista: "conciliacion" },
  { clave: "reportes", seccion: "reportes", vista: null },
  { clave: "impuestos", seccion: "impuestos", vista: null },
  { clave: "datos", seccion: "ajustes", vista: "copia" },
];

export const terminos_glosario: readonly string[] = [
  "cxc",
  "cxp",
  "conciliacion",
  "asiento",
  "mayorizar",
  "resultados",
  "balance",
  "flujo",
  "iva",
  "credito",
  "nota",
  "saldoFavor",
  "plan",
  "antiguedad",
];

export const CLAVE_LECCIONES = "ardel_cuenzo_lecciones";

/** The lesson keys read, in the order first opened; a missing or unreadable value is empty. */
export function lecciones_leidas(): string[] {
  try {
    const texto = globalThis.localStorage?.getItem(CLAVE_LECCIONES);
    if (!texto) return [];
    const lista: unknown = JSON.parse(texto);
    if (!Array.isArray(lista)) return [];
    return lista.filter((x): x is string => typeof x === "string");
  } catch {
    return [];
  }
}

/** Adds a lesson to those read (once) and stores the list again; a storage failure is ignored. */
export function marcar_leida(clave: string): string[] {
  const lista = lecciones_leidas();
  if (!lista.includes(clave)) lista.push(clave);
  try {
    globalThis.localStorage?.setItem(CLAVE_LECCIONES, JSON.stringify(lista));
  } catch {
    // only the marks of lessons read are lost
  }
  return lista;
}
