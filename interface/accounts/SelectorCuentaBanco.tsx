// The picker of a bank, cash or card account, shared by the dialogs that move money (movements,
// receipts, expense payments). The choice to show comes from `elegida_o_primera`.
import type { CuentaBanco } from "./cuentas_banco";

export function SelectorCuentaBanco(props: {
  cuentas: readonly Pick<CuentaBanco, "id" | "nombre" | "moneda">[];
  valor: string;
  alCambiar: (id: string) => void;
  /** Shows each account's currency after its name (where the list mixes currencies). */
  conMoneda?: boolean;
}) {
  return (
    <select name="cuenta" value={props.valor} onChange={(e) => props.alCambiar((e.currentTarget as HTMLSelectElement).value)}>
      {props.cuentas.map((c) => (
        <option key={c.id} value={c.id}>
          {props.conMoneda ? `${c.nombre} (${c.moneda})` : c.nombre}
        </option>
      ))}
    </select>
  );
}
