// The dialog "Registrar cobro recibido": a receipt against one issued invoice into an account of its
// currency.
import { useState } from "preact/hooks";

import { AvisoSinCuenta, elegida_o_primera, leer_cuentas_banco, SelectorCuentaBanco } from "../accounts";
import { hoy } from "../ledger/fechas";
import { a_centavos, fecha_aceptable } from "../ledger/valores";
import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { antes_de_punto, t } from "../shell/idioma";
import { Campo, Dialogo, error_monto, FallaCarga, PieDialogo, texto_de_monto } from "../shell/kit";
import { METODOS_PAGO, registrar_cobro } from "./cobros";
import { type FilaDocumento } from "./documento_fila";
import { saldo_documento } from "./saldo_factura";

const valor = (e: Event) => (e.currentTarget as HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement).value;

export function RegistrarCobro(props: { factura: FilaDocumento; alCerrar: () => void }) {
  const { dinero } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const f = props.factura;
  const saldo = saldo_documento(f);
  const carga = usar_carga(async () => (await leer_cuentas_banco()).filter((c) => c.moneda === f.moneda), [f.moneda]);
  const [monto, poner_monto] = useState(() => texto_de_monto(saldo, f.moneda));
  const [fecha, poner_fecha] = useState(hoy);
  const [cuenta_elegida, poner_cuenta] = useState("");
  const [metodo, poner_metodo] = useState(METODOS_PAGO[0]!.texto);
  const [referencia, poner_referencia] = useState("");
  const [notas, poner_notas] = useState("");
  const [confirmo, poner_confirmo] = useState(false);

  const cuentas = carga.datos ?? [];
  const cuenta = elegida_o_primera(cuentas, cuenta_elegida);
  const monto_c = a_centavos(monto, f.moneda);
  const mayor = monto_c !== null && monto_c > saldo;
  const listo = monto_c !== null && monto_c > 0 && !mayor && cuenta !== "" && confirmo && fecha_aceptable(fecha);
  const sin_cuenta = carga.datos !== null && cuentas.length === 0;

  const registrar = async () => {
    if (!listo) return;
    const hecho = await ejecutar(
      () =>
        registrar_cobro({ documento_id: f.id, fecha, monto_c: monto_c!, cuenta_banco_id: cuenta, metodo, referencia, notas, confirmado: confirmo }),
      t("cobros.registrado"),
      "cobro",
    );
    if (hecho) props.alCerrar();
  };

  return (
    <Dialogo
      titulo={t("cobros.registrar")}
      alCerrar={props.alCerrar}
      pie={
        <PieDialogo
          alCerrar={props.alCerrar}
          icono="check-lg"
          deshabilitado={!listo || ocupado}
          accion={() => void registrar()}
          texto={t("cobros.registrar")}
        />
      }
    >
      <p class="muted">{t("cobros.de", { numero: f.numero ?? "", cliente: antes_de_punto(f.cliente), saldo: dinero(saldo, f.moneda) })}</p>
      <FallaCarga falla={carga.falla} />
      {sin_cuenta ? (
        <AvisoSinCuenta moneda={f.moneda} alCerrar={props.alCerrar} />
      ) : null}
      {carga.datos !== null && !sin_cuenta ? (
        <div class="formulario">
          <Campo etiqueta={t("cobros.monto")} error={error_monto(monto, f.moneda) ?? (mayor ? t("errores.monto_mayor_que_saldo") : null)}>
            <input type="text" name="monto" inputMode="decimal" class="num" value={monto} onInput={(e) => poner_monto(valor(e))} />
          </Campo>
          <Campo etiqueta={t("cobros.fecha")} error={fecha_aceptable(fecha) ? null : t("errores.fecha_invalida")}>
            <input type="date" name="fecha" value={fecha} onInput={(e) => poner_fecha(valor(e))} />
          </Campo>
          <Campo etiqueta={t("cobros.cuenta")} ayuda={t("cobros.cuentaAyuda")}>
            <SelectorCuentaBanco cuentas={cuentas} valor={cuenta} alCambiar={poner_cuenta} />
          </Campo>
          <Campo etiqueta={t("cobros.metodo")}>
            <select name="metodo" value={metodo} onChange={(e) => poner_metodo(valor(e))}>
              {METODOS_PAGO.map((m) => (
                <option key={m.clave} value={m.texto}>
                  {t(`cobros.metodos.${m.clave}`)}
                </option>
              ))}
            </select>
          </Campo>
          <Campo etiqueta={t("cobros.referencia")}>
            <input type="text" name="referencia" maxLength={120} value={referencia} onInput={(e) => poner_referencia(valor(e))} />
          </Campo>
          <Campo etiqueta={t("cobros.notas")} ancho>
            <input type="text" name="notas" maxLength={300} value={notas} onInput={(e) => poner_notas(valor(e))} />
          </Campo>
          <Campo etiqueta={t("cobros.confirmo")} casilla>
            <input
              type="checkbox"
              name="confirmo"
              checked={confirmo}
              onChange={(e) => poner_confirmo((e.currentTarget as HTMLInputElement).checked)}
            />
          </Campo>
        </div>
      ) : null}
    </Dialogo>
  );
}
