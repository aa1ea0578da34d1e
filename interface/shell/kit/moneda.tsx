// The currency picker of every form: the currencies of the settings, with the current value kept in
// the list when the settings no longer name it (a stored record of a currency since removed).
import { usar_contexto } from "../contexto";

/** The currencies to offer for a current value. */
export function monedas_para(monedas: readonly string[], actual: string): string[] {
  return monedas.includes(actual) ? [...monedas] : [actual, ...monedas];
}

export function ElegirMoneda(props: {
  valor: string;
  alCambiar: (moneda: string) => void;
  nombre?: string;
  deshabilitado?: boolean;
}) {
  const { ajustes } = usar_contexto();
  return (
    <select
      name={props.nombre ?? "moneda"}
      value={props.valor}
      disabled={props.deshabilitado}
      onChange={(e) => props.alCambiar((e.currentTarget as HTMLSelectElement).value)}
    >
      {monedas_para(ajustes.monedas, props.valor).map((m) => (
        <option key={m} value={m}>
          {m}
        </option>
      ))}
    </select>
  );
}
