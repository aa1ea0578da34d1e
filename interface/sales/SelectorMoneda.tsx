// The currency choice of a form (sales, expenses, bank accounts): the currencies of the settings, and the current one when it is
// not among them (a stored record in a currency since removed keeps showing its own).
import { usar_contexto } from "../shell/contexto";

export function SelectorMoneda(props: {
  valor: string;
  alCambiar: (moneda: string) => void;
  etiqueta?: string;
  nombre?: string;
  deshabilitado?: boolean;
}) {
  const { ajustes } = usar_contexto();
  const monedas = ajustes.monedas.includes(props.valor) ? ajustes.monedas : [props.valor, ...ajustes.monedas];
  return (
    <select
      aria-label={props.etiqueta}
      name={props.nombre}
      disabled={props.deshabilitado}
      value={props.valor}
      onChange={(e) => props.alCambiar((e.currentTarget as HTMLSelectElement).value)}
    >
      {monedas.map((m) => (
        <option key={m} value={m}>
          {m}
        </option>
      ))}
    </select>
  );
}
