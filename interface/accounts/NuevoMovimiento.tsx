// The dialog "Nuevo movimiento": an expense, an income or a transfer between two accounts of one
// currency.
import { useState } from "preact/hooks";

import { hoy } from "../ledger/fechas";
import { a_centavos, fecha_aceptable } from "../ledger/valores";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { CajaAviso, Campo, Dialogo, error_monto, FallaCarga, PieDialogo, SelectorFilas } from "../shell/kit";
import { leer_categorias } from "./categorias";
import { leer_cuentas_banco } from "./cuentas_banco";
import { registrar_movimiento, registrar_traslado, type TipoMovimiento } from "./movimientos";
import { cuentas_destino, elegida_o_primera } from "./reglas_pantallas";
import { SelectorCuentaBanco } from "./SelectorCuentaBanco";

type TipoDialogo = TipoMovimiento | "traslado";
const TIPOS_DIALOGO: readonly TipoDialogo[] = ["egreso", "ingreso", "traslado"];

const valor = (e: Event) => (e.currentTarget as HTMLInputElement | HTMLSelectElement).value;

export function NuevoMovimiento(props: { alCerrar: () => void }) {
  const { ejecutar, ocupado } = usar_accion();
  const carga = usar_carga(async () => ({ cuentas: await leer_cuentas_banco(), categorias: await leer_categorias() }));
  const [tipo, poner_tipo] = useState<TipoDialogo>("egreso");
  const [cuenta_elegida, poner_cuenta] = useState("");
  const [hacia_elegida, poner_hacia] = useState("");
  const [categoria, poner_categoria] = useState("");
  const [monto, poner_monto] = useState("");
  const [fecha, poner_fecha] = useState(hoy);
  const [descripcion, poner_descripcion] = useState("");
  const [referencia, poner_referencia] = useState("");

  const cuentas = carga.datos?.cuentas ?? [];
  const cuenta = elegida_o_primera(cuentas, cuenta_elegida);
  const destinos = cuentas_destino(cuentas, cuenta);
  // A receiving account that left the list (another sending account was chosen) is no choice.
  const hacia = destinos.some((c) => c.id === hacia_elegida) ? hacia_elegida : "";
  const del_tipo = (carga.datos?.categorias ?? []).filter((c) => c.tipo === tipo);
  const categoria_id = elegida_o_primera(del_tipo, categoria);
  const moneda = cuentas.find((c) => c.id === cuenta)?.moneda ?? "CRC";
  const monto_c = a_centavos(monto, moneda);
  const traslado = tipo === "traslado";
  const listo =
    cuenta !== "" && monto_c !== null && monto_c > 0 && fecha_aceptable(fecha) && (traslado ? hacia !== "" && hacia !== cuenta : categoria_id !== "");

  const guardar = async () => {
    if (!listo) return;
    const hecho = await ejecutar(
      () =>
        traslado
          ? registrar_traslado({ desde: cuenta, hacia, monto_c: monto_c!, fecha, descripcion })
          : registrar_movimiento({
              cuenta_banco_id: cuenta,
              tipo,
              monto_c: monto_c!,
              fecha,
              categoria_id,
              descripcion,
              referencia,
            }),
      t("comun.guardado"),
      "movimiento",
    );
    if (hecho) props.alCerrar();
  };

  const sin_cuentas = carga.datos !== null && cuentas.length === 0;
  return (
    <Dialogo
      titulo={t("movimientos.nuevo")}
      alCerrar={props.alCerrar}
      pie={
        sin_cuentas ? undefined : (
          <PieDialogo
            alCerrar={props.alCerrar}
            icono="check-lg"
            deshabilitado={!listo || ocupado}
            accion={() => void guardar()}
            texto={t("comun.guardar")}
          />
        )
      }
    >
      <FallaCarga falla={carga.falla} />
      {sin_cuentas ? <CajaAviso clase="atencion" texto={t("movimientos.sinCuentas")} /> : null}
      {carga.datos !== null && !sin_cuentas ? (
        <div class="formulario">
          <Campo etiqueta={t("movimientos.tipo")}>
            <select name="tipo" value={tipo} onChange={(e) => poner_tipo(valor(e) as TipoDialogo)}>
              {TIPOS_DIALOGO.map((v) => (
                <option key={v} value={v}>
                  {t(`movimientos.tipos.${v}`)}
                </option>
              ))}
            </select>
          </Campo>
          <Campo etiqueta={traslado ? t("movimientos.desde") : t("movimientos.cuenta")}>
            <SelectorCuentaBanco cuentas={cuentas} valor={cuenta} alCambiar={poner_cuenta} conMoneda />
          </Campo>
          {traslado ? (
            <Campo etiqueta={t("movimientos.hacia")}>
              <SelectorFilas
                filas={destinos}
                texto={(c) => `${c.nombre} (${c.moneda})`}
                valor={hacia}
                alCambiar={poner_hacia}
                vacio={t("comun.sinElegir")}
                name="hacia"
              />
            </Campo>
          ) : (
            <Campo etiqueta={t("movimientos.categoria")}>
              <select name="categoria" value={categoria_id} onChange={(e) => poner_categoria(valor(e))}>
                {del_tipo.map((c) => (
                  <option key={c.id} value={c.id}>
                    {c.nombre}
                  </option>
                ))}
              </select>
            </Campo>
          )}
          <Campo
            etiqueta={t("movimientos.monto")}
            error={error_monto(monto, moneda) ?? (monto_c !== null && monto_c < 0 ? t("movimientos.montoPositivo") : null)}
          >
            <input type="text" name="monto" inputMode="decimal" class="num" value={monto} onInput={(e) => poner_monto(valor(e))} />
          </Campo>
          <Campo etiqueta={t("movimientos.fecha")} error={fecha_aceptable(fecha) ? null : t("errores.fecha_invalida")}>
            <input type="date" name="fecha" value={fecha} onInput={(e) => poner_fecha(valor(e))} />
          </Campo>
          <Campo etiqueta={t("movimientos.descripcion")} ancho>
            <input type="text" name="descripcion" maxLength={200} value={descripcion} onInput={(e) => poner_descripcion(valor(e))} />
          </Campo>
          {traslado ? null : (
            <Campo etiqueta={t("movimientos.referencia")} ancho>
              <input type="text" name="referencia" maxLength={120} value={referencia} onInput={(e) => poner_referencia(valor(e))} />
            </Campo>
          )}
        </div>
      ) : null}
    </Dialogo>
  );
}
