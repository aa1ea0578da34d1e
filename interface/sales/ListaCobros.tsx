// The tab "Cobros": every receipt, void ones included, and the void of a receipt.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, CajaAviso, ConfirmarConMotivo, EstadoVacio, Etiqueta, FallaCarga, TablaDatos } from "../shell/kit";
import { anular_cobro, leer_cobros, METODOS_PAGO, type FilaCobro } from "./cobros";

/** The catalogue text of a stored method; a text the list does not know is shown as stored. */
export function texto_metodo(metodo: string): string {
  const m = METODOS_PAGO.find((x) => x.texto === metodo);
  return m ? t(`cobros.metodos.${m.clave}`) : metodo;
}

export function ListaCobros() {
  const { dinero, fecha } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const carga = usar_carga(() => leer_cobros());
  const [anulando, poner_anulando] = useState<FilaCobro | null>(null);
  const filas = carga.datos;

  return (
    <div>
      <FallaCarga falla={carga.falla} />
      <CajaAviso clase="info" texto={t("cobros.comoSeRegistra")} />
      {filas && filas.length === 0 ? (
        <div class="tarjeta">
          <EstadoVacio icono="cash-coin" titulo={t("cobros.vacioTitulo")} texto={t("cobros.vacioTexto")} />
        </div>
      ) : null}
      {filas && filas.length > 0 ? (
        <TablaDatos
          filas={filas}
          clave={(c) => c.id}
          columnas={[
            { titulo: t("cobros.fecha"), fecha: true, celda: (c) => fecha(c.fecha) },
            { titulo: t("documentos.cliente"), celda: (c) => c.cliente },
            { titulo: t("documentos.factura.nombre"), celda: (c) => c.factura ?? "—" },
            { titulo: t("cobros.metodo"), celda: (c) => texto_metodo(c.metodo) },
            { titulo: t("cobros.cuenta"), celda: (c) => c.cuenta },
            {
              titulo: t("comun.estado"),
              celda: (c) =>
                c.anulado !== null ? (
                  <Etiqueta color="gris">{t("estados.anulado")}</Etiqueta>
                ) : (
                  <Etiqueta color="verde">{t("estados.recibido")}</Etiqueta>
                ),
            },
            { titulo: t("cobros.monto"), num: true, celda: (c) => dinero(c.monto_c, c.moneda) },
            {
              titulo: "",
              acciones: true,
              celda: (c) =>
                c.anulado === null ? (
                  <Boton tipo="fantasma" chico icono="x-circle" deshabilitado={ocupado} accion={() => poner_anulando(c)}>
                    {t("cobros.anular")}
                  </Boton>
                ) : null,
            },
          ]}
        />
      ) : null}
      {anulando ? (
        <ConfirmarConMotivo
          titulo={t("cobros.anular")}
          texto={t("cobros.anularTexto")}
          boton={t("cobros.anular")}
          peligro
          alConfirmar={() => void ejecutar(() => anular_cobro(anulando.id), t("comun.guardado"))}
          alCerrar={() => poner_anulando(null)}
        />
      ) : null}
    </div>
  );
}
