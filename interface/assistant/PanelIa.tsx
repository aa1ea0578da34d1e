// The AI connection panel: one card per program between the privacy sentence and the limits note.
import "./asistente.css";

import { t } from "../shell/idioma";
import { PROGRAMAS } from "./ia";
import { TarjetaIa } from "./TarjetaIa";

export function PanelIa() {
  return (
    <div class="panel-ia">
      <p class="muted">{t("ia.frase")}</p>
      <div class="rejilla dos">
        {PROGRAMAS.map((p) => (
          <TarjetaIa key={p} programa={p} />
        ))}
      </div>
      <p class="muted chico">{t("ia.limite")}</p>
    </div>
  );
}
