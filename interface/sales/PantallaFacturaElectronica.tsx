// The section "Factura electrónica": information only, until the program can send invoices to Hacienda.
import { usar_contexto } from "../shell/contexto";
import { t } from "../shell/idioma";
import { Boton, CajaAviso, Encabezado } from "../shell/kit";

export function PantallaFacturaElectronica() {
  const { irA } = usar_contexto();
  return (
    <div>
      <Encabezado titulo={t("secciones.facturaElectronica")} texto={t("fe.texto")} />
      <CajaAviso clase="info" titulo={t("fe.estado")} texto={t("fe.estadoTexto")} />
      <div class="tarjeta">
        <h2>{t("fe.mientrasTanto")}</h2>
        <p>{t("fe.mientrasTantoTexto")}</p>
        <Boton tipo="primario" icono="receipt" accion={() => irA("ventasYCobros", "facturas")}>
          {t("fe.irFacturas")}
        </Boton>
      </div>
    </div>
  );
}
