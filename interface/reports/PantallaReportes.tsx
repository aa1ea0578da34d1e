// The section Reportes: the five statements for a period and a currency, their printing and the two
// CSV files. The figures are loaded for the view shown and reloaded on every filter change and change
// event; the CSV of a view is built from the figures on screen.
import { useState } from "preact/hooks";

import { hoy } from "../ledger/fechas";
import { cuenzo_exportar } from "../shell/comandos";
import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga, usar_cifras } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, CajaAviso, Campo, Cifra, Encabezado, EstadoVacio, FallaCarga, Pestanas, TablaDatos } from "../shell/kit";
import {
  VISTAS_REPORTE,
  etiqueta_origen,
  libro_diario_csv,
  nombre_csv_diario,
  nombre_csv_reporte,
  reporte_csv,
  type CifrasDeVista,
  type VistaReporte,
} from "./csv";
import {
  balance_comprobacion,
  balance_general,
  calcular_rentabilidad,
  estado_resultados,
  flujo_efectivo,
  monedas_con_asientos,
  type AgruparRentabilidad,
  type BalanceComprobacion,
  type BalanceGeneral,
  type EstadoResultados,
  type FilaReporte,
  type FilaRentabilidad,
  type FlujoEfectivo,
} from "./estados";

export type PeriodoRapido = "mes" | "trimestre" | "anio";

/** The period of a quick button: from the first day of this month, quarter or year, to today. */
export function periodo_rapido(cual: PeriodoRapido, dia: string): { desde: string; hasta: string } {
  const anio = dia.slice(0, 4);
  const mes = Number(dia.slice(5, 7));
  if (cual === "mes") return { desde: `${dia.slice(0, 7)}-01`, hasta: dia };
  if (cual === "trimestre") {
    const primero = Math.floor((mes - 1) / 3) * 3 + 1;
    return { desde: `${anio}-${String(primero).padStart(2, "0")}-01`, hasta: dia };
  }
  return { desde: `${anio}-01-01`, hasta: dia };
}

/** The currency choices: the main currency, then every currency with entries, each once. */
export function monedas_de_reporte(principal: string, con_asientos: readonly string[]): string[] {
  return [...new Set([principal, ...con_asientos])];
}

interface Filtros {
  vista: VistaReporte;
  desde: string;
  hasta: string;
  moneda: string;
  agrupar: AgruparRentabilidad;
}

/** The figures of a view, tagged with the filters they were loaded for. */
type Cargadas = { [V in VistaReporte]: { vista: V; cifras: CifrasDeVista[V] } }[VistaReporte];

async function cargar(f: Filtros): Promise<Cargadas> {
  switch (f.vista) {
    case "resultados":
      return { vista: f.vista, cifras: await estado_resultados(f.moneda, f.desde, f.hasta) };
    case "balance":
      return { vista: f.vista, cifras: await balance_general(f.moneda, f.hasta) };
    case "flujo":
      return { vista: f.vista, cifras: await flujo_efectivo(f.moneda, f.desde, f.hasta) };
    case "comprobacion":
      return { vista: f.vista, cifras: await balance_comprobacion(f.moneda, f.desde, f.hasta) };
    default:
      return { vista: "rentabilidad", cifras: await calcular_rentabilidad(f.agrupar, f.desde, f.hasta) };
  }
}

/** Whether a view has nothing to show (the cash flow always shows its tiles). */
export function reporte_vacio(c: Cargadas): boolean {
  switch (c.vista) {
    case "resultados":
      return c.cifras.ingresos.length === 0 && c.cifras.gastos.length === 0;
    case "balance":
      return c.cifras.activos.length === 0 && c.cifras.pasivos.length === 0;
    case "comprobacion":
      return c.cifras.filas.length === 0;
    case "rentabilidad":
      return c.cifras.length === 0;
    default:
      return false;
  }
}

export function PantallaReportes() {
  const { ajustes, avisar } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const dia = hoy();
  const [filtros, poner_filtros] = useState<Filtros>({
    vista: "resultados",
    desde: `${dia.slice(0, 4)}-01-01`,
    hasta: dia,
    moneda: ajustes.moneda,
    agrupar: "cliente",
  });
  const cambiar = (parte: Partial<Filtros>) => poner_filtros((f) => ({ ...f, ...parte }));
  const monedas = usar_carga(() => monedas_con_asientos());
  // Figures show, print and export only for the filters they were read for: none while a read runs or
  // after it failed (the CSV is then the empty file).
  const carga = usar_cifras(() => cargar(filtros), [filtros.vista, filtros.desde, filtros.hasta, filtros.moneda, filtros.agrupar]);
  const cargadas = carga.datos;

  const guardar = async (nombre: string, contenido: string) => {
    if ((await cuenzo_exportar(nombre, contenido)) === true) avisar(t("reportes.exportado"), "ok");
  };
  const exportar_reporte = () =>
    ejecutar(
      () => guardar(nombre_csv_reporte(filtros.vista, filtros.desde, filtros.hasta),
        reporte_csv(filtros.vista, cargadas?.cifras, t, filtros.agrupar)),
      undefined,
      "exportar",
    );
  const exportar_diario = () =>
    ejecutar(async () =>
      guardar(nombre_csv_diario(filtros.desde, filtros.hasta), await libro_diario_csv(filtros.moneda, filtros.desde, filtros.hasta)),
    );

  return (
    <div>
      <Encabezado
        titulo={t("secciones.reportes")}
        texto={t("reportes.texto")}
        acciones={
          <div class="fila no-imprimir">
            <Boton icono="download" deshabilitado={ocupado} accion={() => void exportar_reporte()}>
              {t("reportes.exportarCsv")}
            </Boton>
            <Boton icono="printer" accion={() => window.print()}>
              {t("reportes.imprimir")}
            </Boton>
            <Boton icono="journal-text" deshabilitado={ocupado} accion={() => void exportar_diario()}>
              {t("reportes.libroDiario")}
            </Boton>
          </div>
        }
      />
      <div class="no-imprimir">
        <Pestanas
          opciones={VISTAS_REPORTE.map((v) => ({ valor: v, texto: t(`reportes.vistas.${v}`) }))}
          valor={filtros.vista}
          alCambiar={(vista) => cambiar({ vista })}
        />
      </div>
      <div class="filtros no-imprimir">
        {filtros.vista === "balance" ? null : (
          <Campo etiqueta={t("comun.desde")}>
            <input type="date" value={filtros.desde} onInput={(e) => cambiar({ desde: e.currentTarget.value })} />
          </Campo>
        )}
        <Campo etiqueta={filtros.vista === "balance" ? t("reportes.corte") : t("comun.hasta")}>
          <input type="date" value={filtros.hasta} onInput={(e) => cambiar({ hasta: e.currentTarget.value })} />
        </Campo>
        <Campo etiqueta={t("reportes.moneda")}>
          <select value={filtros.moneda} onChange={(e) => cambiar({ moneda: e.currentTarget.value })}>
            {monedas_de_reporte(ajustes.moneda, monedas.datos ?? []).map((m) => (
              <option key={m} value={m}>
                {m}
              </option>
            ))}
          </select>
        </Campo>
        {filtros.vista === "rentabilidad" ? (
          <Campo etiqueta={t("reportes.agrupar")}>
            <select value={filtros.agrupar} onChange={(e) => cambiar({ agrupar: e.currentTarget.value as AgruparRentabilidad })}>
              <option value="cliente">{t("reportes.por.cliente")}</option>
              <option value="proyecto">{t("reportes.por.proyecto")}</option>
            </select>
          </Campo>
        ) : null}
        <div class="fila">
          {(["mes", "trimestre", "anio"] as const).map((cual) => (
            <Boton key={cual} chico accion={() => cambiar(periodo_rapido(cual, hoy()))}>
              {t(cual === "mes" ? "reportes.esteMes" : cual === "trimestre" ? "reportes.trimestre" : "reportes.anio")}
            </Boton>
          ))}
        </div>
      </div>
      <FallaCarga falla={carga.falla} />
      {cargadas ? <CuerpoReporte cargadas={cargadas} moneda={filtros.moneda} agrupar={filtros.agrupar} /> : null}
    </div>
  );
}

function CuerpoReporte(props: { cargadas: Cargadas; moneda: string; agrupar: AgruparRentabilidad }) {
  const c = props.cargadas;
  if (reporte_vacio(c)) {
    return (
      <div class="tarjeta">
        <EstadoVacio icono="bar-chart-line" titulo={t("reportes.vacioTitulo")} texto={t("reportes.vacioTexto")} />
      </div>
    );
  }
  return (
    <div>
      <p class="muted">{t(`reportes.explicacion.${c.vista}`)}</p>
      {c.vista === "resultados" ? <VistaResultados r={c.cifras} moneda={props.moneda} /> : null}
      {c.vista === "balance" ? <VistaBalance b={c.cifras} moneda={props.moneda} /> : null}
      {c.vista === "flujo" ? <VistaFlujo f={c.cifras} moneda={props.moneda} /> : null}
      {c.vista === "comprobacion" ? <VistaComprobacion b={c.cifras} moneda={props.moneda} /> : null}
      {c.vista === "rentabilidad" ? <VistaRentabilidad filas={c.cifras} agrupar={props.agrupar} /> : null}
    </div>
  );
}

/** A statement's block: its title, its lines "código · nombre" and amount, and its total. */
export function SeccionReporte(props: { titulo: string; filas: FilaReporte[]; total: number; moneda: string }) {
  const { dinero } = usar_contexto();
  return (
    <section class="tarjeta">
      <h2>{props.titulo}</h2>
      <TablaDatos
        filas={props.filas}
        clave={(f) => f.codigo}
        columnas={[
          { titulo: t("reportes.cuenta"), celda: (f) => `${f.codigo} · ${f.nombre}` },
          { titulo: t("reportes.monto"), num: true, celda: (f) => dinero(f.monto_c, props.moneda) },
        ]}
        pie={
          <tr>
            <td>
              <strong>{t("reportes.total", { de: props.titulo })}</strong>
            </td>
            <td class="num">
              <strong>{dinero(props.total, props.moneda)}</strong>
            </td>
          </tr>
        }
      />
    </section>
  );
}

function VistaResultados(props: { r: EstadoResultados; moneda: string }) {
  const { dinero } = usar_contexto();
  const r = props.r;
  const gana = r.resultado_c >= 0;
  return (
    <div class="rejilla">
      <SeccionReporte titulo={t("reportes.ingresos")} filas={r.ingresos} total={r.totalIngresos_c} moneda={props.moneda} />
      <SeccionReporte titulo={t("reportes.gastos")} filas={r.gastos} total={r.totalGastos_c} moneda={props.moneda} />
      <h2 class={gana ? "positivo" : "negativo"}>
        {t(gana ? "reportes.ganancia" : "reportes.perdida")}: <span class="sin-corte">{dinero(r.resultado_c, props.moneda)}</span>
      </h2>
    </div>
  );
}

function VistaBalance(props: { b: BalanceGeneral; moneda: string }) {
  const { dinero } = usar_contexto();
  const b = props.b;
  const patrimonio = [...b.patrimonio, { codigo: "3.4*", nombre: t("reportes.resultadoAcumulado"), monto_c: b.resultadoAcumulado_c }];
  return (
    <div class="rejilla">
      <div class="rejilla dos">
        <SeccionReporte titulo={t("reportes.activos")} filas={b.activos} total={b.totalActivos_c} moneda={props.moneda} />
        <div class="rejilla">
          <SeccionReporte titulo={t("reportes.pasivos")} filas={b.pasivos} total={b.totalPasivos_c} moneda={props.moneda} />
          <SeccionReporte
            titulo={t("reportes.patrimonio")}
            filas={patrimonio}
            total={b.totalPatrimonio_c + b.resultadoAcumulado_c}
            moneda={props.moneda}
          />
          <p class="chico muted">{t("reportes.resultadoAcumuladoNota")}</p>
        </div>
      </div>
      {b.diferencia_c === 0 ? (
        <CajaAviso clase="ok" titulo={t("reportes.cuadra")} />
      ) : (
        <CajaAviso clase="atencion" titulo={t("reportes.noCuadra", { monto: dinero(b.diferencia_c, props.moneda) })} />
      )}
    </div>
  );
}

function VistaFlujo(props: { f: FlujoEfectivo; moneda: string }) {
  const { dinero } = usar_contexto();
  const f = props.f;
  return (
    <div class="rejilla">
      <div class="rejilla cifras">
        <Cifra rotulo={t("reportes.saldoInicial")} icono="wallet2" valor={dinero(f.apertura_c, props.moneda)} />
        <Cifra rotulo={t("reportes.entradas")} icono="arrow-down-left" tono="positivo" valor={dinero(f.entradas_c, props.moneda)} />
        <Cifra rotulo={t("reportes.salidas")} icono="arrow-up-right" tono="negativo" valor={dinero(f.salidas_c, props.moneda)} />
        {f.traslados_c !== 0 ? (
          <Cifra rotulo={t("reportes.traslados")} icono="credit-card" valor={dinero(f.traslados_c, props.moneda)} />
        ) : null}
        <Cifra rotulo={t("reportes.saldoFinal")} icono="bank" valor={dinero(f.cierre_c, props.moneda)} />
      </div>
      {f.porOrigen.length > 0 ? (
        <TablaDatos
          filas={f.porOrigen}
          clave={(g) => g.origen}
          columnas={[
            { titulo: t("reportes.concepto"), celda: (g) => etiqueta_origen(t, g.origen) },
            { titulo: t("reportes.entradas"), num: true, celda: (g) => dinero(g.entradas_c, props.moneda) },
            { titulo: t("reportes.salidas"), num: true, celda: (g) => dinero(g.salidas_c, props.moneda) },
          ]}
        />
      ) : null}
    </div>
  );
}

function VistaComprobacion(props: { b: BalanceComprobacion; moneda: string }) {
  const { dinero } = usar_contexto();
  const b = props.b;
  return (
    <TablaDatos
      filas={b.filas}
      clave={(f) => f.codigo}
      columnas={[
        { titulo: t("reportes.cuenta"), celda: (f) => `${f.codigo} · ${f.nombre}` },
        { titulo: t("reportes.debe"), num: true, celda: (f) => dinero(f.debe_c, props.moneda) },
        { titulo: t("reportes.haber"), num: true, celda: (f) => dinero(f.haber_c, props.moneda) },
        { titulo: t("reportes.saldo"), num: true, celda: (f) => dinero(f.saldo_c, props.moneda) },
      ]}
      pie={
        <tr>
          <td>
            <strong>{t("reportes.totales")}</strong>
          </td>
          <td class="num">
            <strong>{dinero(b.debe_c, props.moneda)}</strong>
          </td>
          <td class="num">
            <strong>{dinero(b.haber_c, props.moneda)}</strong>
          </td>
          <td class={"num " + (b.cuadra ? "positivo" : "negativo")}>
            <strong>{t(b.cuadra ? "reportes.cuadraCorto" : "reportes.noCuadraCorto")}</strong>
          </td>
        </tr>
      }
    />
  );
}

function VistaRentabilidad(props: { filas: FilaRentabilidad[]; agrupar: AgruparRentabilidad }) {
  const { dinero } = usar_contexto();
  return (
    <TablaDatos
      filas={props.filas}
      clave={(f) => `${f.clave ?? ""}|${f.moneda}`}
      columnas={[
        { titulo: t(`reportes.por.${props.agrupar}`), celda: (f) => f.nombre ?? t("reportes.sinAsignar") },
        { titulo: t("reportes.moneda"), celda: (f) => f.moneda },
        { titulo: t("reportes.ingresos"), num: true, celda: (f) => dinero(f.ingresos_c, f.moneda) },
        { titulo: t("reportes.gastos"), num: true, celda: (f) => dinero(f.gastos_c, f.moneda) },
        {
          titulo: t("reportes.resultado"),
          num: true,
          celda: (f) => <span class={f.resultado_c >= 0 ? "positivo" : "negativo"}>{dinero(f.resultado_c, f.moneda)}</span>,
        },
      ]}
    />
  );
}
