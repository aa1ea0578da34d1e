// The overview's case of the reports benchmark: the four computations and the six-month chart that the
// overview draws, as of the book's last day, and the same reads as SQL text for the sqlcipher shell
// (recorded from one run of the computations, with their values written in).
import { acceso_datos, type ValorSql } from "../../interface/ledger/datos";
import { avance_hilo, cifras_panorama, grafico_seis_meses, primeros_pasos_hechos } from "../../interface/planning/cifras";
import { calcular_alertas } from "../../interface/planning/alertas";
import { ajustes_por_defecto } from "../../interface/shell/ajustes";

/** What the overview computes when it is shown, as of `hoy`; gives a digest ending with the time the
 * computations took inside the process (the window pays no start-up for them). */
export async function panorama(hoy: string): Promise<string> {
  const inicio = performance.now();
  const ajustes = { ...ajustes_por_defecto(), perfil: "empresa" as const };
  const [avance, cifras, pasos, alertas] = await Promise.all([
    avance_hilo(ajustes, hoy),
    cifras_panorama("CRC", hoy),
    primeros_pasos_hechos(),
    calcular_alertas(ajustes, hoy),
  ]);
  const grafico = await grafico_seis_meses("CRC", hoy);
  const meses = grafico.map((m) => `${m.ingresos_c}/${m.gastos_c}`).join(" ");
  const ms = performance.now() - inicio;
  return `etapas ${Object.values(avance).join(",")}, cuentas ${cifras.enCuentas_c}, pasos ${Object.values(pasos).filter(Boolean).length}, alertas ${alertas.length}, meses ${meses} | ${ms.toFixed(1)} ms`;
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
