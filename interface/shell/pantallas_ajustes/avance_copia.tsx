// The progress of a backup or a restore in the backup tab: while one runs, the host's status read
// (cuenzo_sistema) carries what it is doing in its `trabajo`; once the work has run a second, the card
// shows that phase's text over the kit's progress bar, filled where the phase counts what it has done
// against a total (the file's bytes read, the copy's pages written, the restored books' rows and
// indexes built).
import { useEffect, useState } from "preact/hooks";

import { cuenzo_sistema } from "../comandos";
import { t } from "../idioma";
import { BarraAvance } from "../kit";

/** What the host reports of a backup ("guardar") or a restore ("restaurar") while it runs. */
export interface AvanceTrabajo {
  operacion: string;
  fase: string;
  hechos: number;
  total: number;
}

/** How long a piece of work runs before its progress shows, and how often it is read meanwhile. */
export const AVANCE_TRAS_MS = 1000;
export const SONDEO_AVANCE_MS = 250;

const TEXTO_DE_FASE: Record<string, string> = {
  exportando: "ajustes.copia.faseExportando",
  leyendo: "ajustes.copia.faseLeyendo",
  revisando: "ajustes.copia.faseRevisando",
  reemplazando: "ajustes.copia.faseReemplazando",
};

function es_avance(v: unknown): v is AvanceTrabajo {
  const a = v as AvanceTrabajo | null;
  return !!a && typeof a.operacion === "string" && typeof a.fase === "string" &&
    typeof a.hechos === "number" && typeof a.total === "number";
}

/**
 * While `activo`, the host's report of `operacion` once it has run AVANCE_TRAS_MS (the last one read is
 * kept until the work ends, so the bar does not flicker away between its end and the answer); null
 * otherwise.
 */
export function usar_avance(operacion: "guardar" | "restaurar", activo: boolean): AvanceTrabajo | null {
  const [avance, poner_avance] = useState<AvanceTrabajo | null>(null);
  useEffect(() => {
    poner_avance(null);
    if (!activo) return;
    let vigente = true;
    const inicio = Date.now();
    const reloj = setInterval(async () => {
      if (Date.now() - inicio < AVANCE_TRAS_MS) return;
      const info = await cuenzo_sistema().catch(() => null);
      if (!vigente) return;
      const trabajo = info?.trabajo;
      if (es_avance(trabajo) && trabajo.operacion === operacion) poner_avance(trabajo);
    }, SONDEO_AVANCE_MS);
    return () => {
      vigente = false;
      clearInterval(reloj);
    };
  }, [operacion, activo]);
  return avance;
}

/** The phase's text over the bar; a phase this page does not know shows the bar alone. */
export function AvanceCopia(props: { avance: AvanceTrabajo | null }) {
  const a = props.avance;
  if (!a) return null;
  const clave = TEXTO_DE_FASE[a.fase];
  const texto = clave ? t(clave) : "";
  return (
    <div class="avance-copia" aria-live="polite">
      {texto ? <p class="muted">{texto}</p> : null}
      <BarraAvance hechos={a.total > 0 ? a.hechos : null} total={a.total > 0 ? a.total : null} etiqueta={texto} />
    </div>
  );
}
