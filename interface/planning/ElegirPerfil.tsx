// The usage-profile chooser: three large buttons, the current profile bordered in the primary colour,
// and, when the caller allows it, a ghost button that leaves the profile as it was.
import type { Perfil } from "../shell/ajustes";
import { t } from "../shell/idioma";
import { Boton, Icono } from "../shell/kit";

export const PERFILES: readonly { perfil: Perfil; icono: string }[] = [
  { perfil: "personal", icono: "wallet2" },
  { perfil: "individual", icono: "person-circle" },
  { perfil: "empresa", icono: "people" },
];

export function ElegirPerfil(props: { actual: Perfil | null; alElegir: (p: Perfil) => void; alCancelar?: () => void }) {
  return (
    <section class="tarjeta elegir-perfil">
      <h2>{t("panorama.perfil.pregunta")}</h2>
      <p class="muted">{t("panorama.perfil.texto")}</p>
      <div class="perfiles">
        {PERFILES.map(({ perfil, icono }) => (
          <button
            key={perfil}
            type="button"
            class={"perfil-boton" + (perfil === props.actual ? " actual" : "")}
            aria-pressed={perfil === props.actual}
            onClick={() => props.alElegir(perfil)}
          >
            <Icono nombre={icono} tam={24} />
            <strong>{t(`panorama.perfil.${perfil}`)}</strong>
            <span class="muted">{t(`panorama.perfil.textos.${perfil}`)}</span>
          </button>
        ))}
      </div>
      {props.alCancelar ? (
        <div class="fila">
          <Boton tipo="fantasma" accion={props.alCancelar}>
            {t("panorama.perfil.dejar")}
          </Boton>
        </div>
      ) : null}
    </section>
  );
}
