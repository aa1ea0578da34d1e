// The picker of a bank, cash or card account, shared by the dialogs that move money (movements,
// receipts, expense payments), and the notice they show when no account of the currency exists.
// The choice to show comes from `elegida_o_primera`.
import { usar_contexto } from "../shell/contexto";
import { t } from "../shell/idioma";
import { Boton, CajaAviso } from "../shell/kit";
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

/**
 * "No account in this currency". With `alCerrar`, it offers to create one: the dialog closes and the
 * bank accounts tab opens.
 */
export function AvisoSinCuenta(props: { moneda: string; alCerrar?: () => void }) {
  const { irA } = usar_contexto();
  const cerrar = props.alCerrar;
  return (
    <CajaAviso
      clase="atencion"
      texto={t("cobros.sinCuenta", { moneda: props.moneda })}
      accion={
        cerrar ? (
          <Boton
            chico
            icono="plus-lg"
            accion={() => {
              cerrar();
              irA("bancos", "cuentas");
            }}
          >
            {t("cobros.crearCuenta")}
          </Boton>
        ) : undefined
      }
    />
  );
}
