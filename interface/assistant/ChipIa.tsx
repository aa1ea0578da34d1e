// The AI chip of the top bar: the chosen program's state, asked again on every change of the program,
// the data version or the store flag. Only the newest question's answer is shown, so a slow answer
// never overwrites a newer one.
import { useEffect, useRef, useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { t } from "../shell/idioma";
import { Icono } from "../shell/kit";
import { estado_ia, nombre_programa } from "./ia";

export function ChipIa() {
  const { ajustes, version, tienda, irA } = usar_contexto();
  const ia = ajustes.ia;
  const [estado, poner_estado] = useState<string>("sin_elegir");
  const ultimo = useRef(0);
  useEffect(() => () => void (ultimo.current = -1), []);
  useEffect(() => {
    const mio = ++ultimo.current;
    if (ia === null) {
      poner_estado("sin_elegir");
      return;
    }
    void estado_ia(ia).then((r) => {
      if (mio === ultimo.current) poner_estado(r.estado);
    });
  }, [ia, version, tienda]);
  const [texto, clase] =
    estado === "sin_elegir"
      ? [t("barra.iaSinConectar"), ""]
      : estado === "disponible"
        ? [t("barra.iaLista", { nombre: nombre_programa(ia) }), " ok"]
        : [t("barra.iaRevisar"), " aviso"];
  return (
    <button type="button" class={"indicador chip-ia" + clase} onClick={() => irA("ajustes", "ia")}>
      <Icono nombre="stars" tam={14} />
      <span>{texto}</span>
    </button>
  );
}
