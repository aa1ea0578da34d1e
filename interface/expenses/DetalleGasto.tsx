// The dialog of one expense: the fields that can still change, and its photo or PDF.
import { useState } from "preact/hooks";

import { PanelAdjuntos } from "../attachments/PanelAdjuntos";
import { es_fecha, fecha_aceptable } from "../ledger/valores";
import { usar_accion } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { CajaAviso, Campo, Dialogo, PieDialogo } from "../shell/kit";
import { editar_gasto, type FilaGasto } from "./gastos";

const valor = (e: Event) => (e.currentTarget as HTMLInputElement | HTMLTextAreaElement).value;

export function DetalleGasto(props: { gasto: FilaGasto; alCerrar: () => void }) {
  const { ejecutar, ocupado } = usar_accion();
  const g = props.gasto;
  // A stored due date that is not a day shows as none (a date field could not show it).
  const [vence, poner_vence] = useState(es_fecha(g.vence) ? g.vence : "");
  const [numero, poner_numero] = useState(g.numero ?? "");
  const [notas, poner_notas] = useState(g.notas ?? "");
  const anulado = g.estado === "anulado";
  const vence_bien = fecha_aceptable(vence, true);

  const guardar = async () => {
    const hecho = await ejecutar(
      () =>
        editar_gasto(g.id, { vence: vence || null, numero, notas, proyecto_id: g.proyecto_id, cliente_id: g.cliente_id }),
      t("comun.guardado"),
      "gasto",
    );
    if (hecho) props.alCerrar();
  };

  return (
    <Dialogo
      titulo={g.descripcion}
      tam="ancho"
      alCerrar={props.alCerrar}
      pie={
        <PieDialogo
          alCerrar={props.alCerrar}
          cerrar="cerrar"
          icono="check-lg"
          deshabilitado={ocupado || !vence_bien}
          accion={anulado ? undefined : () => void guardar()}
          texto={t("comun.guardar")}
        />
      }
    >
      <CajaAviso clase="info" texto={t("gastos.bloqueado")} />
      <div class="formulario">
        <Campo etiqueta={t("gastos.vence")} error={vence_bien ? null : t("errores.fecha_invalida")}>
          <input type="date" name="vence" value={vence} disabled={anulado} onInput={(e) => poner_vence(valor(e))} />
        </Campo>
        <Campo etiqueta={t("gastos.numero")}>
          <input type="text" name="numero" maxLength={60} value={numero} disabled={anulado} onInput={(e) => poner_numero(valor(e))} />
        </Campo>
        <Campo etiqueta={t("gastos.notas")} ancho>
          <textarea name="notas" rows={2} maxLength={1000} value={notas} disabled={anulado} onInput={(e) => poner_notas(valor(e))} />
        </Campo>
      </div>
      <h3>{t("adjuntos.titulo")}</h3>
      <PanelAdjuntos entidad="gasto" id={g.id} />
    </Dialogo>
  );
}
