// Start-up: the test check, the update check, the open of the books, then the shell.
import { useEffect, useRef, useState } from "preact/hooks";

import icono from "./icono.png";
import { buscar_actualizacion, type Actualizacion } from "./actualizacion";
import { leer_ajustes, type Ajustes } from "./ajustes";
import { cuenzo_sistema, type AperturaBase, type InfoPrueba } from "./comandos";
import { SITIO_DESCARGAS } from "./configuracion";
import { anotar_bitacora } from "./errores";
import { ProveedorApp } from "./contexto";
import { idioma_actual, locales_idioma, t } from "./idioma";
import { BarraAvance, Boton, CajaAviso } from "./kit";
import { MarcoPrincipal, PantallaActualizacion } from "./marco";
import "./pasos_prueba"; // puts the test steps in place
import { correr_paso_prueba } from "./prueba";
import { hay_nativo, invocar } from "./puente";


export type Fase =
  | { fase: "version" }
  | { fase: "actualizar"; actualizacion: Actualizacion }
  | { fase: "base" }
  | { fase: "error_base"; codigo: string; espacio?: number }
  | { fase: "lista"; ajustes: Ajustes; tienda: boolean };

export function PortadaEspera(props: { fase: "version" | "base" }) {
  const titulo = props.fase === "version" ? t("actualizacion.comprobando") : t("arranque.abriendo");
  const texto = props.fase === "version" ? t("actualizacion.comprobandoTexto") : t("arranque.abriendoTexto");
  return (
    <main class="portada">
      <div class="caja" aria-busy="true">
        <img class="logo" src={icono} alt="" width={64} height={64} />
        <h1>{titulo}</h1>
        <p class="muted">{texto}</p>
        <BarraAvance etiqueta={t("arranque.abriendo")} />
      </div>
    </main>
  );
}

const CLAVES_ERROR: Record<string, string> = {
  llavero: "llavero",
  llavero_sin_clave: "sinClave",
  base_mas_nueva: "masNueva",
  disco_lleno: "discoLleno",
  base_enlazada: "enlazada",
  sin_nativo: "sinNativo",
};

/** Bytes as whole megabytes, rounded up (the room still to free is never understated). */
export function megabytes(bytes: number): string {
  const mb = Math.max(1, Math.ceil(bytes / (1024 * 1024)));
  return new Intl.NumberFormat(locales_idioma(idioma_actual()), { style: "unit", unit: "megabyte" }).format(mb);
}

export function PortadaErrorBase(props: { codigo: string; espacio?: number; reintentar: () => void }) {
  const clave = "arranque.error." + (CLAVES_ERROR[props.codigo] ?? "base");
  const espacio = megabytes(typeof props.espacio === "number" && Number.isFinite(props.espacio) ? props.espacio : 0);
  return (
    <main class="portada">
      <div class="caja">
        <img class="logo" src={icono} alt="" width={64} height={64} />
        <h1>{t(clave + ".titulo")}</h1>
        <CajaAviso
          clase="error"
          titulo={t(clave + ".texto", { sitio: SITIO_DESCARGAS, espacio })}
          texto={t("arranque.error.conservado")}
        />
        <div class="fila">
          <Boton tipo="primario" icono="arrow-repeat" accion={props.reintentar}>
            {t("comun.reintentar")}
          </Boton>
        </div>
      </div>
    </main>
  );
}

/** The base phase: open the books, read the store flag and the settings. */
export async function fase_base(): Promise<Fase> {
  if (!hay_nativo()) return { fase: "error_base", codigo: "sin_nativo" };
  let apertura: AperturaBase;
  try {
    apertura = await invocar("cuenzo_abrir_base");
  } catch {
    apertura = { ok: false, error: "base" };
  }
  if (!apertura || !apertura.ok) {
    const fallo: Fase = { fase: "error_base", codigo: apertura?.error || "base" };
    if (typeof apertura?.espacio === "number") fallo.espacio = apertura.espacio;
    return fallo;
  }
  let tienda = false;
  try {
    tienda = (await cuenzo_sistema()).tienda === true;
  } catch {
    tienda = false;
  }
  try {
    const ajustes = await leer_ajustes();
    return { fase: "lista", ajustes, tienda };
  } catch (e) {
    // The books opened but the settings cannot be read: say so instead of waiting for ever.
    anotar_bitacora("arranque", e);
    return { fase: "error_base", codigo: "base" };
  }
}

/** The phases before the base phase; null when a test step took over. */
export async function fase_inicial(): Promise<Fase | null> {
  let prueba: InfoPrueba = { activa: false, paso: "" };
  try {
    const r = await invocar("cuenzo_prueba");
    if (r && typeof r === "object") prueba = { activa: r.activa === true, paso: String(r.paso ?? "") };
  } catch {
    // no test step
  }
  if (prueba.activa) {
    void correr_paso_prueba(prueba.paso);
    return null;
  }
  const r = await buscar_actualizacion();
  if (r.estado === "disponible") return { fase: "actualizar", actualizacion: r.actualizacion };
  return { fase: "base" };
}

// The start-up runs once per page, whatever the drawing library does with effects.
let arranque_iniciado = false;

/** Tests only: lets a new PantallaArranque start again. */
export function reiniciar_arranque(): void {
  arranque_iniciado = false;
}

export function PantallaArranque() {
  const [estado, poner_estado] = useState<Fase>({ fase: "version" });
  const vivo = useRef(true);
  const poner = (f: Fase) => {
    if (vivo.current) poner_estado(f);
  };

  const correr_base = async () => {
    poner({ fase: "base" });
    poner(await fase_base());
  };

  // The phases start with the first drawing itself, not after it: an effect would wait for the next
  // frame, and start-up time is the user's time.
  if (!arranque_iniciado) {
    arranque_iniciado = true;
    void (async () => {
      const f = await fase_inicial();
      if (!f) return;
      if (f.fase === "base") await correr_base();
      else poner(f);
    })();
  }

  useEffect(() => {
    vivo.current = true;
    return () => {
      vivo.current = false;
    };
  }, []);

  switch (estado.fase) {
    case "version":
      return <PortadaEspera fase="version" />;
    case "base":
      return <PortadaEspera fase="base" />;
    case "actualizar":
      return (
        <main class="portada">
          <PantallaActualizacion actualizacion={estado.actualizacion} alSeguir={() => void correr_base()} />
        </main>
      );
    case "error_base":
      return <PortadaErrorBase codigo={estado.codigo} espacio={estado.espacio} reintentar={() => void correr_base()} />;
    case "lista":
      return (
        <ProveedorApp inicial={estado.ajustes} tienda={estado.tienda}>
          <MarcoPrincipal />
        </ProveedorApp>
      );
  }
}
