// The five ageing sums of one currency as one row of tiles, shared by receivables and payables.
import { usar_contexto } from "../shell/contexto";
import { t } from "../shell/idioma";
import { Cifra } from "../shell/kit";
import { TRAMOS, type SumasTramo } from "./atraso";

export function CifrasTramos(props: { moneda: string; sumas: SumasTramo }) {
  const { dinero } = usar_contexto();
  return (
    <div class="rejilla tramos">
      {TRAMOS.map((tramo) => (
        <Cifra key={tramo} rotulo={t(`tramos.${tramo}`)} valor={<span class="sin-corte">{dinero(props.sumas[tramo], props.moneda)}</span>} />
      ))}
    </div>
  );
}
