// An alert written as the overview and the tab Alertas show it.
import { usar_contexto } from "../shell/contexto";
import { t } from "../shell/idioma";
import { valores_alerta, type Alerta } from "./alertas";

export function texto_alerta(a: Alerta, dinero: (centavos: number, moneda?: string) => string): string {
  return t(`alertas.${a.clase}`, valores_alerta(a, dinero));
}

export function TextoAlerta(props: { alerta: Alerta }) {
  const { dinero } = usar_contexto();
  return <>{texto_alerta(props.alerta, dinero)}</>;
}
