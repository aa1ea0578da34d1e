// The About card: the version and build, the platform the program runs on.
import { useEffect, useState } from "preact/hooks";

import { cuenzo_sistema, type InfoSistema } from "../comandos";
import { usar_contexto } from "../contexto";
import { t } from "../idioma";
import { Etiqueta } from "../kit";
import { VERSION_APP } from "../prueba";
import { nombres_sistema } from "./reglas";

export const NUMERO_COMPILACION = "1310261719";

export function AcercaDe() {
  const { tienda } = usar_contexto();
  const [sistema, poner_sistema] = useState<InfoSistema | null>(null);
  useEffect(() => {
    let vivo = true;
    cuenzo_sistema().then(
      (s) => vivo && poner_sistema(s && typeof s === "object" ? s : null),
      () => vivo && poner_sistema(null),
    );
    return () => {
      vivo = false;
    };
  }, []);

  let linea_sistema: string | null = null;
  if (sistema) {
    const nombres = nombres_sistema(String(sistema.plataforma ?? ""), String(sistema.arquitectura ?? ""));
    linea_sistema = t("ajustes.acerca.sistema", nombres);
    if (tienda) linea_sistema += " · " + t("ajustes.acerca.tienda");
  }

  return (
    <section class="tarjeta">
      <h2>{t("app.nombre")}</h2>
      <p class="muted">{t("ajustes.acerca.texto")}</p>
      <p class="fila">
        <span>{t("ajustes.acerca.version", { version: VERSION_APP })}</span>
        <Etiqueta color="gris">{"ver. " + NUMERO_COMPILACION}</Etiqueta>
      </p>
      {linea_sistema ? <p class="chico muted">{linea_sistema}</p> : null}
      {tienda ? null : <p class="chico muted">{t("ia.frase")}</p>}
    </section>
  );
}
