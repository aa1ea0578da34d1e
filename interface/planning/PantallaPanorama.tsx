// The start section: the profile chooser for a new user, the first steps, four key figures, the first
// alerts, the five stages of the books and a six-month chart of income and expenses.
import { useEffect, useRef, useState } from "preact/hooks";

import type { Perfil } from "../shell/ajustes";
import { usar_contexto } from "../shell/contexto";
import { t } from "../shell/idioma";
import { Boton, CajaAviso, Cifra, Encabezado, Etiqueta, FallaCarga, Icono } from "../shell/kit";
import { DESTINO_ETAPAS, ETAPAS_HILO, type AvanceHilo, type Paso } from "./cifras";
import { ElegirPerfil } from "./ElegirPerfil";
import { GraficoBarras, Leyenda } from "./graficos";
import { calcular_panorama, type DatosPanorama } from "./panorama";
import { TextoAlerta } from "./TextoAlerta";

/** Where each first step's button leads. */
const DESTINO_PASOS: Record<Paso, { seccion: string; vista: string | null }> = {
  perfil: { seccion: "panorama", vista: null },
  cuenta: { seccion: "bancos", vista: "cuentas" },
  cliente: { seccion: "clientes", vista: null },
  factura: { seccion: "ventasYCobros", vista: "facturas" },
  gasto: { seccion: "gastosYPagos", vista: "gastos" },
  ia: { seccion: "ajustes", vista: "ia" },
};

/** The steps shown: without customers and invoices for a personal profile, without the AI in the store
 * build. */
export function pasos_visibles(perfil: Perfil | null, tienda: boolean): Paso[] {
  const pasos: Paso[] = ["perfil", "cuenta", "cliente", "factura", "gasto", "ia"];
  return pasos.filter((p) => !(perfil === "personal" && (p === "cliente" || p === "factura")) && !(tienda && p === "ia"));
}

/** The phase of the stages: null while unknown; the key and values of its text. */
export function fase_hilo(avance: AvanceHilo | null): { clave: string; valores?: Record<string, number> } {
  if (!avance) return { clave: "panorama.fase.consultando" };
  const estados = ETAPAS_HILO.map((e) => avance[e]);
  const hechas = estados.filter((s) => s === "en_marcha").length;
  const total = estados.filter((s) => s !== "sin_respuesta").length;
  if (hechas === 0) return { clave: "panorama.fase.partida" };
  if (hechas === total) return { clave: "panorama.fase.completa" };
  return { clave: "panorama.fase.enMarcha", valores: { hechas, total } };
}

/** The stages' badge colours. */
const COLOR_ESTADO = { en_marcha: "verde", pendiente: "gris", sin_respuesta: "ambar" } as const;

/** The computations of the overview, run together when it shows, when the settings change and on
 * every change event; a failure keeps what was shown and says so; late results are dropped. */
function usar_panorama(): { datos: DatosPanorama | null; falla: string | null } {
  const { ajustes, version, error } = usar_contexto();
  const [datos, poner_datos] = useState<DatosPanorama | null>(null);
  const [falla, poner_falla] = useState<string | null>(null);
  const generacion = useRef(0);
  useEffect(() => {
    const mia = ++generacion.current;
    void (async () => {
      try {
        const nuevos = await calcular_panorama(ajustes);
        if (mia !== generacion.current) return;
        poner_datos(nuevos);
        poner_falla(null);
      } catch (e) {
        if (mia !== generacion.current) return;
        poner_falla(error(e, "panorama"));
      }
    })();
  }, [version, ajustes]);
  useEffect(
    () => () => {
      generacion.current++;
    },
    [],
  );
  return { datos, falla };
}

export function PantallaPanorama() {
  const { ajustes, guardar, tienda, irA, dinero, fecha, avisar, error } = usar_contexto();
  const { datos, falla } = usar_panorama();
  const [cambiando, poner_cambiando] = useState(false);

  if (ajustes.perfil === null || cambiando) {
    return (
      <div>
        <Encabezado titulo={t("secciones.panorama")} texto={t("panorama.texto")} />
        <ElegirPerfil
          actual={ajustes.perfil}
          alElegir={(p) => {
            void guardar("perfil", p).then(
              () => poner_cambiando(false),
              (e: unknown) => avisar(error(e, "panorama"), "error"),
            );
          }}
          alCancelar={ajustes.perfil !== null ? () => poner_cambiando(false) : undefined}
        />
      </div>
    );
  }

  const visibles = pasos_visibles(ajustes.perfil, tienda);
  const hechos = datos ? visibles.filter((p) => datos.pasos[p]).length : 0;
  const todos_hechos = datos !== null && hechos === visibles.length;
  const fase = fase_hilo(datos?.avance ?? null);
  const c = datos?.cifras;
  const resultado = c ? c.ingresosMes_c - c.gastosMes_c : 0;
  const con_grafico = datos?.grafico.some((m) => m.ingresos_c !== 0 || m.gastos_c !== 0) ?? false;

  return (
    <div class="panorama">
      <Encabezado
        titulo={t("secciones.panorama")}
        texto={t("panorama.texto")}
        acciones={
          <>
            <Etiqueta>{t(`panorama.perfil.${ajustes.perfil}`)}</Etiqueta>
            <Boton tipo="fantasma" chico accion={() => poner_cambiando(true)}>
              {t("panorama.perfil.cambiar")}
            </Boton>
          </>
        }
      />
      <FallaCarga falla={falla} />

      {datos && !ajustes.primerosPasos.cerrado && !todos_hechos ? (
        <section class="tarjeta">
          <div class="entre">
            <h2>{t("primeros.titulo")}</h2>
            <span class="muted chico">{t("primeros.avance", { hechos, total: visibles.length })}</span>
          </div>
          <ol class="pasos">
            {visibles.map((p) => {
              const hecho = datos.pasos[p];
              return (
                <li key={p} class={"paso" + (hecho ? " hecho" : "")}>
                  <span class="paso-marca" aria-hidden="true">
                    {hecho ? <Icono nombre="check-lg" tam={14} /> : null}
                  </span>
                  <span class="paso-texto">{t(`primeros.${p}`)}</span>
                  <span class="solo-lector">{t(hecho ? "primeros.hecho" : "primeros.pendiente")}</span>
                  {hecho ? null : (
                    <Boton chico accion={() => irA(DESTINO_PASOS[p].seccion, DESTINO_PASOS[p].vista)}>
                      {t(`primeros.ir.${p}`)}
                    </Boton>
                  )}
                </li>
              );
            })}
          </ol>
        </section>
      ) : null}
      {datos && !ajustes.primerosPasos.cerrado && todos_hechos ? (
        <CajaAviso
          clase="ok"
          titulo={t("primeros.felicidades")}
          texto={t("primeros.felicidadesTexto")}
          accion={
            <Boton
              chico
              accion={() =>
                void guardar("primerosPasos", { cerrado: true }).catch((e: unknown) => avisar(error(e, "panorama"), "error"))
              }
            >
              {t("comun.entendido")}
            </Boton>
          }
        />
      ) : null}

      {c ? (
        <div class="rejilla cifras">
          {ajustes.perfil !== "personal" ? (
            <Cifra
              rotulo={t("panorama.teDeben")}
              icono="receipt"
              valor={dinero(c.porCobrar_c)}
              nota={c.vencido_c !== 0 ? t("panorama.vencido", { monto: dinero(c.vencido_c) }) : undefined}
            />
          ) : null}
          <Cifra rotulo={t("panorama.debes")} icono="cart3" valor={dinero(c.porPagar_c)} />
          <Cifra rotulo={t("panorama.enCuentas")} icono="bank" valor={dinero(c.enCuentas_c)} />
          <Cifra
            rotulo={t("panorama.resultadoMes")}
            icono="graph-up-arrow"
            valor={dinero(resultado)}
            tono={resultado >= 0 ? "positivo" : "negativo"}
            nota={t("panorama.notaResultado", { ingresos: dinero(c.ingresosMes_c), gastos: dinero(c.gastosMes_c) })}
          />
        </div>
      ) : null}

      {datos && datos.alertas.length > 0 ? (
        <section class="tarjeta">
          <div class="entre">
            <h2 class="fila">
              <Icono nombre="bell" />
              {t("panorama.alertas", { n: datos.alertas.length })}
            </h2>
            <Boton tipo="fantasma" chico accion={() => irA("presupuesto", "alertas")}>
              {t("comun.verTodo")}
            </Boton>
          </div>
          <ul class="lista-alertas">
            {datos.alertas.slice(0, 4).map((a, i) => (
              <li key={i}>
                <TextoAlerta alerta={a} />
              </li>
            ))}
          </ul>
        </section>
      ) : null}

      <section class="tarjeta">
        <div class="entre">
          <h2>{t("panorama.hilo")}</h2>
          <span class="muted chico">{t(fase.clave, fase.valores)}</span>
        </div>
        <div class="hilo" aria-hidden="true">
          {ETAPAS_HILO.map((e) => (
            <span key={e} class={"segmento " + (datos?.avance[e] ?? "pendiente")} />
          ))}
        </div>
        <div class="rejilla etapas">
          {ETAPAS_HILO.map((e) => {
            const estado = datos?.avance[e] ?? null;
            const destino = DESTINO_ETAPAS[e];
            return (
              <div key={e} class="etapa">
                <div class="entre">
                  <strong>{t(`panorama.etapas.${e}.nombre`)}</strong>
                  {estado ? <Etiqueta color={COLOR_ESTADO[estado]}>{t(`panorama.estado.${estado}`)}</Etiqueta> : null}
                </div>
                <p class="muted chico">{t(`panorama.etapas.${e}.texto`)}</p>
                {e === "obligaciones" && datos?.ivaVencido ? (
                  // The stage's column is narrow: the date keeps to one line (no-break spaces), the words before it wrap.
                  <CajaAviso clase="atencion" titulo={t("impuestos.vencio", { fecha: fecha(datos.ivaVencido).replace(/ /g, "\u00a0") })} />
                ) : null}
                <Boton chico accion={() => irA(destino.seccion, destino.vista)}>
                  {t(`panorama.etapas.${e}.${estado === "en_marcha" ? "ver" : "empezar"}`)}
                </Boton>
              </div>
            );
          })}
        </div>
      </section>

      {datos && con_grafico ? (
        <section class="tarjeta">
          <div class="entre">
            <h2>{t("panorama.grafico")}</h2>
            <Leyenda
              elementos={[
                { clase: "ingreso", texto: t("panorama.ingresos") },
                { clase: "gasto", texto: t("panorama.gastos") },
              ]}
            />
          </div>
          <GraficoBarras
            etiqueta={t("panorama.grafico")}
            escala="valor"
            columnas={datos.grafico.map((m) => ({
              clave: m.mes,
              rotulo: `${m.mes.slice(5, 7)}/${m.mes.slice(2, 4)}`,
              titulo: `${m.mes}: ${dinero(m.ingresos_c)} / ${dinero(m.gastos_c)}`,
              barras: [
                { valor: m.ingresos_c, clase: "ingreso" },
                { valor: m.gastos_c, clase: "gasto" },
              ],
            }))}
          />
        </section>
      ) : null}
    </div>
  );
}
