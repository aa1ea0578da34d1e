// The overview's case of the reports benchmark: what the overview computes when it is shown
// (`calcular_panorama`), as of the book's last day, and the same reads as SQL text for the sqlcipher
// shell (recorded from one run of the computations, with their values written in).
import { acceso_datos, type ValorSql } from "../../interface/ledger/datos";
import { calcular_panorama } from "../../interface/planning/panorama";
import { ajustes_por_defecto } from "../../interface/shell/ajustes";

/** The overview as of `hoy`; gives a digest ending with the time the computations took inside the
 * process (the window has its page and connection open already, so it pays no start-up for them). */
export async function panorama(hoy: string): Promise<string> {
  const inicio = performance.now();
  const d = await calcular_panorama({ ...ajustes_por_defecto(), perfil: "empresa" }, hoy);
  const ms = performance.now() - inicio;
  const meses = d.grafico.map((m) => `${m.ingresos_c}/${m.gastos_c}`).join(" ");
  return `etapas ${Object.values(d.avance).join(",")}, alertas ${d.alertas.length}, meses ${meses} | ${ms.toFixed(1)} ms`;
}

/** A value as an SQL literal (only the program's own reads and their values pass here). */
const literal = (v: ValorSql) => (typeof v === "string" ? `'${v.replaceAll("'", "''")}'` : v === null ? "NULL" : String(v));

/** The reads of one run of `panorama`, each with its values written in, one statement a line. */
export async function sql_panorama(hoy: string): Promise<string> {
  const original = acceso_datos.consultar;
  const leidas: string[] = [];
  acceso_datos.consultar = (sql, params = []) => {
    const valores = [...params];
    leidas.push(sql.replace(/\?/g, () => literal(valores.shift() ?? null)) + ";");
    return original(sql, params);
  };
  try {
    await panorama(hoy);
  } finally {
    acceso_datos.consultar = original;
  }
  return leidas.join("\n");
}
