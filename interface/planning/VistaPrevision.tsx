// The tab Previsión: the cash forecast of the main currency with the chosen horizon, as a bar chart.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { CajaAviso, Campo } from "../shell/kit";
import { GraficoBarras } from "./graficos";
import { HORIZONTES, prevision_caja } from "./prevision";

export function VistaPrevision() {
  const { ajustes, dinero, fecha } = usar_contexto();
  const [horizonte, poner_horizonte] = useState(90);
  const carga = usar_carga(() => prevision_caja(ajustes.moneda, horizonte), [ajustes.moneda, horizonte]);
  const r = carga.datos;
  if (!r || carga.falla) return null;
  return (
    <section class="tarjeta">
      <div class="entre">
        <h2>{t("prevision.titulo")}</h2>
        <Campo etiqueta={t("prevision.mirar")}>
          <select value={String(horizonte)} onChange={(e) => poner_horizonte(Number((e.currentTarget as HTMLSelectElement).value))}>
            {HORIZONTES.map((n) => (
              <option key={n} value={String(n)}>
                {t("prevision.dias", { n })}
              </option>
            ))}
          </select>
        </Campo>
      </div>
      <p class="muted">{t("prevision.explicacion")}</p>
      {r.suficiente ? (
        <>
          <p>
            {t("prevision.promedio", {
              monto: dinero(r.promedioDiario_c),
              desde: fecha(r.primero),
              hasta: fecha(r.ultimo),
              dias: r.diasActivos,
            })}
          </p>
          <GraficoBarras
            etiqueta={t("prevision.titulo")}
            escala="absoluto"
            anchoBarra="60%"
            columnas={r.puntos.map((p) => ({
              clave: p.fecha,
              rotulo: p.fecha.slice(5),
              titulo: `${fecha(p.fecha)}: ${dinero(p.saldo_c)}`,
              barras: [{ valor: p.saldo_c, clase: p.saldo_c >= 0 ? "ingreso" : "gasto" }],
            }))}
          />
          <p class="muted chico">{t("prevision.limite")}</p>
        </>
      ) : (
        <CajaAviso
          clase="info"
          titulo={t(`prevision.insuficiente.${r.motivo}`)}
          texto={t("prevision.insuficienteTexto", { dias: r.diasActivos })}
        />
      )}
    </section>
  );
}
