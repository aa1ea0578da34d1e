// One AI program's card: its state, the one action that moves it forward (install, log in, choose it),
// the install's progress and the login in progress, both polled from the host while they run.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_montado } from "../shell/ganchos";
import { abrir_enlace_externo } from "../shell/errores";
import { t } from "../shell/idioma";
import { BarraAvance, Boton, CajaAviso, Campo, Etiqueta } from "../shell/kit";
import {
  cancelar_ingreso_ia,
  entregar_codigo_ia,
  estado_ia,
  ingresar_ia,
  ingreso_ia,
  instalacion_ia,
  instalar_ia,
  nombre_programa,
  type EstadoIa,
  type Programa,
  type ProgresoInstalacion,
  type SesionIngreso,
} from "./ia";

export const INTERVALO_SONDEO_MS = 1000;

const en_curso = (p: ProgresoInstalacion | null) => p !== null && (p.fase === "descargando" || p.fase === "preparando");

/** The badge's colour for a state (none: no answer yet). */
export function color_estado(estado: string | null): "verde" | "gris" | "ambar" {
  if (estado === null || estado === "ausente" || estado === "no_se_sabe") return "gris";
  return estado === "disponible" ? "verde" : "ambar";
}

export function TarjetaIa(props: { programa: Programa }) {
  const { programa } = props;
  const { ajustes, guardar, avisar, error, locale } = usar_contexto();
  const nombre = nombre_programa(programa);
  const [estado, poner_estado] = useState<EstadoIa | null>(null);
  const [progreso, poner_progreso] = useState<ProgresoInstalacion | null>(null);
  const [sesion, poner_sesion] = useState<SesionIngreso | null>(null);
  const [codigo, poner_codigo] = useState("");
  const [fallo_conectar, poner_fallo_conectar] = useState(false);
  // Only the newest check's answer is shown, and nothing once the card has gone.
  const pedido = useRef(0);
  const vivo = usar_montado();

  // A check asked for with «Comprobar»: the badge says it is asking, and the answer is told with its time,
  // so a press that finds the same state still shows it looked.
  const [revisando, poner_revisando] = useState(false);
  const [revisado, poner_revisado] = useState<Date | null>(null);

  /** Asks the host for the state; gives whether this answer is the newest one (and so was shown). */
  const comprobar = useCallback(async () => {
    const mio = ++pedido.current;
    const r = await estado_ia(programa);
    const vigente = vivo.current && mio === pedido.current;
    if (vigente) poner_estado(r);
    return vigente;
  }, [programa]);

  const revisar = async () => {
    poner_revisando(true);
    poner_revisado(null);
    const mostrada = await comprobar();
    if (!vivo.current) return;
    poner_revisando(false);
    if (mostrada) poner_revisado(new Date());
  };

  useEffect(() => {
    poner_estado(null);
    poner_revisado(null);
    void comprobar();
  }, [comprobar]);

  const sondear = en_curso(progreso) || sesion?.activo === true;
  useEffect(() => {
    if (!sondear) return;
    let vigente = true;
    const reloj = setInterval(async () => {
      const p = await instalacion_ia().catch(() => null);
      if (!vigente) return;
      if (p && p.programa === programa) {
        poner_progreso(p);
        if (p.fase === "listo" || p.fase === "fallo") void comprobar();
      } else if (p && (p.fase === "listo" || p.fase === "fallo")) {
        // The host ran another program's install and ignored ours: once that one is over, this card
        // stops waiting for a download that never started.
        poner_progreso((actual) => (actual && actual.fase === "descargando" && actual.total === 0 ? null : actual));
        void comprobar();
      }
      const s = await ingreso_ia().catch(() => null);
      if (!vigente) return;
      if (s && s.programa === programa) {
        poner_sesion(s);
        if (s.terminado) void comprobar();
      } else if (s) {
        // Another card's login replaced ours, or it was cancelled: ours is over.
        poner_sesion((actual) => (actual?.activo ? null : actual));
      }
    }, INTERVALO_SONDEO_MS);
    return () => {
      vigente = false;
      clearInterval(reloj);
    };
  }, [sondear, programa, comprobar]);

  const instalar = async () => {
    const base = { programa, hechos: 0, total: 0 };
    try {
      await instalar_ia(programa);
      if (vivo.current) poner_progreso({ ...base, fase: "descargando" });
    } catch {
      if (vivo.current) poner_progreso({ ...base, fase: "fallo" });
    }
  };

  const conectar = async () => {
    poner_fallo_conectar(false);
    try {
      await ingresar_ia(programa);
      if (vivo.current)
        poner_sesion({ activo: true, programa, pideCodigo: programa === "claude", url: "", terminado: false, exito: false });
    } catch {
      if (vivo.current) poner_fallo_conectar(true);
    }
  };

  const entregar = async () => {
    try {
      await entregar_codigo_ia(codigo);
      if (vivo.current) poner_codigo("");
    } catch {
      if (vivo.current) poner_fallo_conectar(true);
    }
  };

  const cancelar_ingreso = async () => {
    await cancelar_ingreso_ia().catch(() => null);
    if (vivo.current) poner_sesion(null);
  };

  const codigo_estado = estado?.estado ?? null;
  const elegida = ajustes.ia === programa;
  const mi_progreso = progreso && progreso.programa === programa ? progreso : null;
  const mi_sesion = sesion && sesion.programa === programa && sesion.activo ? sesion : null;

  return (
    <section class={"tarjeta tarjeta-ia" + (elegida ? " elegida" : "")} aria-label={nombre}>
      <div class="entre">
        <h3>{nombre}</h3>
        <Etiqueta color={revisando ? "gris" : color_estado(codigo_estado)}>
          {codigo_estado === null || revisando ? t("ia.consultando") : t("ia.estados." + codigo_estado)}
        </Etiqueta>
      </div>
      <p class="muted chico">{t(programa === "claude" ? "ia.claude.cuenta" : "ia.codex.cuenta")}</p>
      {codigo_estado !== null && codigo_estado !== "disponible" ? (
        <p>{t("ia.remedio." + codigo_estado, { nombre })}</p>
      ) : null}
      {mi_progreso && en_curso(mi_progreso) ? (
        <div class="ia-instalando">
          <p>{t(mi_progreso.fase === "preparando" ? "ia.instalando.preparando" : "ia.instalando.descargando", { nombre })}</p>
          <BarraAvance
            etiqueta={t("ia.instalar")}
            hechos={mi_progreso.fase === "descargando" && mi_progreso.total !== 0 ? mi_progreso.hechos : null}
            total={mi_progreso.fase === "descargando" && mi_progreso.total !== 0 ? mi_progreso.total : null}
          />
        </div>
      ) : null}
      {mi_progreso && mi_progreso.fase === "fallo" ? (
        <CajaAviso clase="error" titulo={t("ia.falloInstalar", { nombre })} texto={t("comun.nadaSePerdio")} />
      ) : null}
      {fallo_conectar ? (
        <CajaAviso clase="error" titulo={t("ia.falloConectar", { nombre })} texto={t("comun.nadaSePerdio")} />
      ) : null}
      {mi_sesion ? (
        <div class="ia-ingreso">
          <p>{t("ia.ingresando", { nombre })}</p>
          {mi_sesion.url ? (
            <Boton chico icono="box-arrow-up-right" accion={() => void abrir_enlace_externo(mi_sesion.url)}>
              {t("ia.abrirPagina")}
            </Boton>
          ) : null}
          {mi_sesion.pideCodigo ? (
            <form
              class="fila"
              onSubmit={(e) => {
                e.preventDefault();
                if (codigo.trim() !== "") void entregar();
              }}
            >
              <Campo etiqueta={t("ia.codigo")}>
                <input
                  type="text"
                  value={codigo}
                  autoComplete="off"
                  onInput={(e) => poner_codigo((e.currentTarget as HTMLInputElement).value)}
                />
              </Campo>
              <Boton tipo="primario" chico enviar deshabilitado={codigo.trim() === ""}>
                {t("ia.entregarCodigo")}
              </Boton>
            </form>
          ) : null}
          <Boton tipo="fantasma" chico accion={() => void cancelar_ingreso()}>
            {t("comun.cancelar")}
          </Boton>
        </div>
      ) : null}
      <div class="fila">
        {codigo_estado === "ausente" ? (
          <Boton tipo="primario" icono="download" accion={() => void instalar()}>
            {t("ia.instalar")}
          </Boton>
        ) : null}
        {codigo_estado === "sin_sesion" || codigo_estado === "vencido" ? (
          <Boton tipo="primario" icono="person-circle" accion={() => void conectar()}>
            {t("ia.conectar")}
          </Boton>
        ) : null}
        {codigo_estado === "disponible" && !elegida ? (
          <Boton tipo="primario" icono="check-lg" accion={() => void guardar("ia", programa).catch((e: unknown) => avisar(error(e, "ia"), "error"))}>
            {t("ia.usarEsta")}
          </Boton>
        ) : null}
        {codigo_estado === "disponible" && elegida ? <Etiqueta color="verde">{t("ia.enUso")}</Etiqueta> : null}
        <Boton tipo="fantasma" chico icono="arrow-repeat" deshabilitado={revisando} accion={() => void revisar()}>
          {t("ia.comprobar")}
        </Boton>
        <span class="chico muted" role="status">
          {revisado && codigo_estado !== null
            ? t("ia.comprobado", {
                hora: new Intl.DateTimeFormat(locale, { hour: "2-digit", minute: "2-digit" }).format(revisado),
                estado: t("ia.estados." + codigo_estado),
              })
            : null}
        </span>
      </div>
    </section>
  );
}
