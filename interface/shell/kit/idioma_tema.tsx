// The language menu with its flags, and the theme button.
import { useEffect, useState } from "preact/hooks";

import { cambiar_idioma, es_idioma, idioma_actual, idiomas, nombres_idioma, t, type Idioma } from "../idioma";
import { al_cambiar_tema, guardar_tema, tema_actual, type Tema } from "../tema";
import { usar_contexto } from "../contexto";
import { Icono } from "./iconos";

/** A five-pointed star centred at (cx, cy) with outer radius r, its first point at `giro` radians. */
function estrella(cx: number, cy: number, r: number, giro = -Math.PI / 2): string {
  const puntos: string[] = [];
  for (let i = 0; i < 10; i++) {
    const radio = i % 2 === 0 ? r : r * 0.382;
    const a = giro + (i * Math.PI) / 5;
    puntos.push(`${(cx + radio * Math.cos(a)).toFixed(2)},${(cy + radio * Math.sin(a)).toFixed(2)}`);
  }
  return puntos.join(" ");
}

function dibujo_bandera(idioma: Idioma) {
  switch (idioma) {
    case "es":
      return (
        <>
          <rect width="24" height="24" fill="var(--bandera-cr-azul)" />
          <rect y="4" width="24" height="16" fill="var(--bandera-blanco)" />
          <rect y="8" width="24" height="8" fill="var(--bandera-cr-rojo)" />
        </>
      );
    case "es-ES":
      return (
        <>
          <rect width="24" height="24" fill="var(--bandera-es-rojo)" />
          <rect y="6" width="24" height="12" fill="var(--bandera-es-amarillo)" />
        </>
      );
    case "en":
      return (
        <>
          <rect width="24" height="24" fill="var(--bandera-uk-azul)" />
          <path d="M0 0L24 24M24 0L0 24" stroke="var(--bandera-blanco)" stroke-width="4" />
          <path d="M0 0L24 24M24 0L0 24" stroke="var(--bandera-uk-rojo)" stroke-width="2" />
          <path d="M12 0V24M0 12H24" stroke="var(--bandera-blanco)" stroke-width="6" />
          <path d="M12 0V24M0 12H24" stroke="var(--bandera-uk-rojo)" stroke-width="3.5" />
        </>
      );
    case "it":
      return (
        <>
          <rect width="8" height="24" fill="var(--bandera-it-verde)" />
          <rect x="8" width="8" height="24" fill="var(--bandera-blanco)" />
          <rect x="16" width="8" height="24" fill="var(--bandera-it-rojo)" />
        </>
      );
    case "fr":
      return (
        <>
          <rect width="8" height="24" fill="var(--bandera-fr-azul)" />
          <rect x="8" width="8" height="24" fill="var(--bandera-blanco)" />
          <rect x="16" width="8" height="24" fill="var(--bandera-fr-rojo)" />
        </>
      );
    case "zh":
      return (
        <>
          <rect width="24" height="24" fill="var(--bandera-cn-rojo)" />
          <polygon points={estrella(6, 7, 3.6)} fill="var(--bandera-cn-amarillo)" />
          <polygon points={estrella(11, 3.2, 1.1, 0.3)} fill="var(--bandera-cn-amarillo)" />
          <polygon points={estrella(13, 5.6, 1.1, 0.8)} fill="var(--bandera-cn-amarillo)" />
          <polygon points={estrella(13, 8.8, 1.1, 0)} fill="var(--bandera-cn-amarillo)" />
          <polygon points={estrella(11, 11.2, 1.1, 0.3)} fill="var(--bandera-cn-amarillo)" />
        </>
      );
  }
}

export function BanderaIdioma(props: { idioma: string; tam?: number }) {
  const idioma: Idioma = es_idioma(props.idioma) ? props.idioma : "es";
  const tam = props.tam ?? 18;
  const recorte = "bandera-" + idioma;
  return (
    <svg class="bandera" width={tam} height={tam} viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <defs>
        <clipPath id={recorte}>
          <circle cx="12" cy="12" r="11.04" />
        </clipPath>
      </defs>
      <g clip-path={`url(#${recorte})`}>{dibujo_bandera(idioma)}</g>
    </svg>
  );
}

export function SelectorIdioma() {
  // Reads the context so that it redraws on a language change (inside the shell); outside it, its own state.
  const [propio, poner_propio] = useState(idioma_actual());
  let idioma = propio;
  try {
    idioma = usar_contexto().idioma;
  } catch {
    // outside the provider
  }
  const valor: Idioma = es_idioma(idioma) ? idioma : "es";
  return (
    <label class="indicador selector-idioma" title={t("comun.idioma")}>
      <BanderaIdioma idioma={valor} />
      <span class="solo-lector">{t("comun.idioma")}</span>
      <select
        value={valor}
        onChange={(e) => {
          const nuevo = (e.currentTarget as HTMLSelectElement).value;
          cambiar_idioma(nuevo);
          poner_propio(nuevo);
        }}
      >
        {idiomas.map((i) => (
          <option key={i} value={i}>
            {nombres_idioma[i]}
          </option>
        ))}
      </select>
    </label>
  );
}

export function BotonTema() {
  const [tema, poner_tema] = useState<Tema>(tema_actual());
  // Another theme button (the top bar's and the one in Ajustes are shown together) may switch it.
  useEffect(() => {
    poner_tema(tema_actual());
    return al_cambiar_tema(poner_tema);
  }, []);
  const oscuro = tema === "dark";
  const texto = oscuro ? t("comun.modoClaro") : t("comun.modoOscuro");
  return (
    <button
      type="button"
      class="indicador boton-tema"
      aria-label={texto}
      title={texto}
      onClick={() => {
        const otro: Tema = oscuro ? "light" : "dark";
        guardar_tema(otro);
        poner_tema(otro);
      }}
    >
      <Icono nombre={oscuro ? "sun" : "moon-stars"} />
    </button>
  );
}
