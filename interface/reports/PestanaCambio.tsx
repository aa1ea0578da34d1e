// The exchange-rates tab: the rates the reports convert with, added by day and pair, and deleted from the list.
import { useMemo, useState } from "preact/hooks";

import { hoy } from "../ledger/fechas";
import { es_fecha } from "../ledger/valores";
import { usar_contexto } from "../shell/contexto";
import { usar_accion } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { ancho_fechas, Boton, Campo, EstadoVacio, FallaCarga, TablaLarga, usar_lista_paginada } from "../shell/kit";
import { leer_decimal } from "./forma_tarifas";
import { columna_eliminar, Tarjeta } from "./piezas_impuestos";
import { borrar_tipo_cambio, consulta_tipos_cambio, guardar_tipo_cambio, type TipoCambioGuardado } from "./tipos_cambio";

/** An exchange rate as the lists show figures: the language's marks, at least two decimals (505,30). */
export function texto_tipo_cambio(tasa: number, locale: string): string {
  return new Intl.NumberFormat(locale, { minimumFractionDigits: 2, maximumFractionDigits: 6 }).format(tasa);
}

export function PestanaCambio() {
  const { ajustes, fecha, locale } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const lista = usar_lista_paginada<TipoCambioGuardado>(useMemo(() => consulta_tipos_cambio(), []));
  const [de, poner_de] = useState("USD");
  const [a, poner_a] = useState("CRC");
  const [tasa, poner_tasa] = useState("");
  const [dia, poner_dia] = useState(() => hoy());
  const leida = leer_decimal(tasa);
  const se_puede = leida !== null && leida > 0 && de !== a && es_fecha(dia);
  const monedas = [...new Set([...ajustes.monedas, "USD", "CRC"])];
  const opciones = monedas.map((m) => (
    <option key={m} value={m}>
      {m}
    </option>
  ));
  return (
    <Tarjeta titulo={t("impuestos.cambio.titulo")}>
      <p class="muted">{t("impuestos.cambio.texto")}</p>
      <div class="filtros">
        <Campo etiqueta={t("impuestos.cambio.de")}>
          <select value={de} onChange={(e) => poner_de(e.currentTarget.value)}>
            {opciones}
          </select>
        </Campo>
        <Campo etiqueta={t("impuestos.cambio.a")}>
          <select value={a} onChange={(e) => poner_a(e.currentTarget.value)}>
            {opciones}
          </select>
        </Campo>
        <Campo etiqueta={t("impuestos.cambio.tasa")}>
          <input class="num" inputMode="decimal" value={tasa} onInput={(e) => poner_tasa(e.currentTarget.value)} />
        </Campo>
        <Campo etiqueta={t("impuestos.cambio.fecha")} error={es_fecha(dia) ? null : t("errores.fecha_invalida")}>
          <input type="date" value={dia} onInput={(e) => poner_dia(e.currentTarget.value)} />
        </Campo>
        <Boton
          tipo="primario"
          icono="plus-lg"
          deshabilitado={!se_puede || ocupado}
          accion={() => void ejecutar(() => guardar_tipo_cambio(de, a, leida ?? 0, dia), t("comun.guardado"))}
        >
          {t("comun.agregar")}
        </Boton>
      </div>
      <FallaCarga falla={lista.falla} />
      {lista.total === 0 ? (
        <EstadoVacio icono="arrow-left-right" titulo={t("impuestos.cambio.vacio")} />
      ) : lista.filas ? (
        <TablaLarga
          filas={lista.filas}
          clave={(r) => r.id}
          etiqueta={t("impuestos.cambio.titulo")}
          columnas={[
            { titulo: t("impuestos.cambio.fecha"), fecha: true, ancho: ancho_fechas(fecha), celda: (r) => fecha(r.fecha) },
            { titulo: t("impuestos.cambio.de"), celda: (r) => r.de },
            { titulo: t("impuestos.cambio.a"), celda: (r) => r.a },
            { titulo: t("impuestos.cambio.tasa"), num: true, celda: (r) => texto_tipo_cambio(r.tasa, locale) },
            columna_eliminar({ ocupado, ejecutar, actuar_en: lista.actuar_en, borrar: (r) => borrar_tipo_cambio(r.id) }),
          ]}
        />
      ) : null}
    </Tarjeta>
  );
}
