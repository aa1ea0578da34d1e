// The dialog "Usar el saldo a favor": what is left of a credit note pays another open invoice of the
// same client and currency.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { CajaAviso, Campo, Dialogo, FallaCarga, PieDialogo, SelectorFilas } from "../shell/kit";
import { aplicar_saldo_a_favor } from "./cobros";
import { factura_con_saldo, facturas_pendientes, type FilaDocumento } from "./documento_fila";
import { saldo_documento } from "./saldo_factura";

export function AplicarSaldo(props: { nota: FilaDocumento; alCerrar: () => void }) {
  const { dinero } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const n = props.nota;
  const carga = usar_carga(
    async () => (await facturas_pendientes()).filter((f) => f.cliente_id === n.cliente_id && f.moneda === n.moneda),
    [n.cliente_id, n.moneda],
  );
  const [factura, poner_factura] = useState("");
  const facturas = carga.datos ?? [];
  const aplicar = async () => {
    if (await ejecutar(() => aplicar_saldo_a_favor(n.id, factura), t("comun.guardado"))) props.alCerrar();
  };
  return (
    <Dialogo
      titulo={t("documentos.aplicarSaldo")}
      tam="angosto"
      alCerrar={props.alCerrar}
      pie={
        <PieDialogo
          alCerrar={props.alCerrar}
          deshabilitado={ocupado || factura === ""}
          accion={() => void aplicar()}
          texto={t("documentos.aplicar")}
        />
      }
    >
      <p>{t("documentos.aplicarTexto", { cliente: n.cliente, monto: dinero(saldo_documento(n), n.moneda) })}</p>
      <FallaCarga falla={carga.falla} />
      {carga.datos !== null && facturas.length === 0 ? <CajaAviso clase="info" texto={t("documentos.sinFacturasPendientes")} /> : null}
      {facturas.length > 0 ? (
        <Campo etiqueta={t("documentos.factura.nombre")}>
          <SelectorFilas
            filas={facturas}
            texto={(f) => factura_con_saldo(f, dinero)}
            valor={factura}
            alCambiar={poner_factura}
            vacio={t("comun.sinElegir")}
            name="factura"
          />
        </Campo>
      ) : null}
    </Dialogo>
  );
}
