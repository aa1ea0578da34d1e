// The settings section: a side menu of tabs and the tab's screen.
import "./ajustes.css";

import { PanelIa } from "../../assistant/PanelIa";
import { usar_contexto } from "../contexto";
import { t } from "../idioma";
import { BotonTema, SelectorIdioma } from "../kit";
import { AcercaDe } from "./acerca_de";
import { AjustesCopia } from "./ajustes_copia";
import { AjustesEmpresa } from "./ajustes_empresa";
import { AjustesMonedas } from "./ajustes_monedas";
import { pestana_de, pestanas_visibles, type PestanaAjustes } from "./reglas";

function Apariencia() {
  return (
    <section class="tarjeta">
      <h2>{t("ajustes.secciones.apariencia")}</h2>
      <div class="fila" style={{ gap: "24px" }}>
        <div class="fila">
          <span>{t("comun.idioma")}</span>
          <SelectorIdioma />
        </div>
        <div class="fila">
          <span>{t("ajustes.apariencia.tema")}</span>
          <BotonTema />
        </div>
      </div>
    </section>
  );
}

function TarjetaIa() {
  return (
    <section class="tarjeta">
      <h2>{t("ajustes.secciones.ia")}</h2>
      <PanelIa />
    </section>
  );
}

const contenidos: Record<PestanaAjustes, () => preact.JSX.Element> = {
  empresa: AjustesEmpresa,
  monedas: AjustesMonedas,
  ia: TarjetaIa,
  copia: AjustesCopia,
  apariencia: Apariencia,
  acerca: AcercaDe,
};

export function PantallaAjustes() {
  const { vista, irA, tienda } = usar_contexto();
  const actual = pestana_de(vista, tienda);
  const Contenido = contenidos[actual];
  return (
    <>
      <h1>{t("secciones.ajustes")}</h1>
      <div class="ajustes-grilla">
        <nav class="ajustes-menu" aria-label={t("secciones.ajustes")}>
          {pestanas_visibles(tienda).map((p) => (
            <button
              key={p}
              type="button"
              class={"menu-boton" + (p === actual ? " activa" : "")}
              aria-current={p === actual ? "page" : undefined}
              onClick={() => irA("ajustes", p)}
            >
              {t("ajustes.secciones." + p)}
            </button>
          ))}
        </nav>
        <div class="ajustes-contenido">
          <Contenido key={actual} />
        </div>
      </div>
    </>
  );
}
