// The fiscal records tab: the filings, payments, withholdings and credit balances the user already made.
import { useMemo, useState } from "preact/hooks";

import { hoy } from "../ledger/fechas";
import { a_centavos, es_fecha } from "../ledger/valores";
import { usar_contexto } from "../shell/contexto";
import { usar_accion } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { ANCHO_MONTO, Boton, Campo, EstadoVacio, FallaCarga, TablaLarga, error_monto, usar_lista_paginada } from "../shell/kit";
import { columna_eliminar, Tarjeta } from "./piezas_impuestos";
import {
  TIPOS_REGISTRO,
  borrar_registro_fiscal,
  guardar_registro_fiscal,
  consulta_registros_fiscales,
  type ImpuestoFiscal,
  type RegistroFiscal,
  type TipoRegistro,
} from "./registros_fiscales";

export function PestanaDeclaraciones() {
  const { dinero } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const lista = usar_lista_paginada<RegistroFiscal>(useMemo(() => consulta_registros_fiscales(), []));
  const dia = hoy();
  const [impuesto, poner_impuesto] = useState<ImpuestoFiscal>("iva");
  const [tipo, poner_tipo] = useState<TipoRegistro>("declaracion");
  const [desde, poner_desde] = useState(`${dia.slice(0, 7)}-01`);
  const [hasta, poner_hasta] = useState(dia);
  const [monto, poner_monto] = useState("");
  const [numero, poner_numero] = useState("");
  const monto_c = a_centavos(monto, "CRC");
  const se_puede = monto_c !== null && monto_c >= 0 && es_fecha(desde) && es_fecha(hasta);
  const agregar = () =>
    ejecutar(
      () => guardar_registro_fiscal(impuesto, tipo, desde, hasta, monto_c ?? 0, "CRC", numero.trim() === "" ? null : numero.trim(), null, null),
      t("comun.guardado"),
    );
  const tipo_texto = (x: string) => t(`impuestos.declaraciones.tipos.${x}`, { defaultValue: x });
  return (
    <Tarjeta titulo={t("impuestos.declaraciones.titulo")}>
      <p class="muted">{t("impuestos.declaraciones.texto")}</p>
      <div class="filtros">
        <Campo etiqueta={t("impuestos.declaraciones.impuesto")}>
          <select value={impuesto} onChange={(e) => poner_impuesto(e.currentTarget.value as ImpuestoFiscal)}>
            <option value="iva">{t("impuestos.declaraciones.impuestos.iva")}</option>
            <option value="renta">{t("impuestos.declaraciones.impuestos.renta")}</option>
          </select>
        </Campo>
        <Campo etiqueta={t("impuestos.declaraciones.tipo")}>
          <select value={tipo} onChange={(e) => poner_tipo(e.currentTarget.value as TipoRegistro)}>
            {TIPOS_REGISTRO.map((x) => (
              <option key={x} value={x}>
                {tipo_texto(x)}
              </option>
            ))}
          </select>
        </Campo>
        <Campo etiqueta={t("comun.desde")} error={es_fecha(desde) ? null : t("errores.fecha_invalida")}>
          <input type="date" value={desde} onInput={(e) => poner_desde(e.currentTarget.value)} />
        </Campo>
        <Campo etiqueta={t("comun.hasta")} error={es_fecha(hasta) ? null : t("errores.fecha_invalida")}>
          <input type="date" value={hasta} onInput={(e) => poner_hasta(e.currentTarget.value)} />
        </Campo>
        <Campo etiqueta={t("impuestos.declaraciones.monto")} error={error_monto(monto, "CRC")}>
          <input class="num" inputMode="decimal" value={monto} onInput={(e) => poner_monto(e.currentTarget.value)} />
        </Campo>
        <Campo etiqueta={t("impuestos.declaraciones.numero")}>
          <input maxLength={60} value={numero} onInput={(e) => poner_numero(e.currentTarget.value)} />
        </Campo>
        <Boton tipo="primario" icono="plus-lg" deshabilitado={!se_puede || ocupado} accion={() => void agregar()}>
          {t("comun.agregar")}
        </Boton>
      </div>
      <FallaCarga falla={lista.falla} />
      {lista.total === 0 ? (
        <EstadoVacio icono="list-check" titulo={t("impuestos.declaraciones.vacio")} />
      ) : lista.filas ? (
        <TablaLarga
          filas={lista.filas}
          clave={(r) => r.id}
          etiqueta={t("impuestos.declaraciones.titulo")}
          columnas={[
            {
              titulo: t("impuestos.declaraciones.impuesto"),
              ancho: "12%",
              celda: (r) => t(`impuestos.declaraciones.impuestos.${r.impuesto}`, { defaultValue: r.impuesto }),
            },
            { titulo: t("impuestos.declaraciones.tipo"), celda: (r) => tipo_texto(r.tipo) },
            { titulo: t("impuestos.declaraciones.periodo"), fecha: true, ancho: 200, celda: (r) => `${r.desde} → ${r.hasta}` },
            { titulo: t("impuestos.declaraciones.numero"), ancho: "15%", celda: (r) => r.numero ?? "" },
            { titulo: t("impuestos.declaraciones.monto"), num: true, ancho: ANCHO_MONTO, celda: (r) => dinero(r.monto_c, r.moneda) },
            columna_eliminar({ ocupado, ejecutar, actuar_en: lista.actuar_en, borrar: (r) => borrar_registro_fiscal(r.id) }),
          ]}
        />
      ) : null}
    </Tarjeta>
  );
}
