// The tab "Cobros": every receipt, void ones included, read a page at a time, and the void of a receipt.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion } from "../shell/ganchos";
import { t } from "../shell/idioma";
import {
  ancho_acciones,
  ancho_etiquetas,
  ancho_fechas,
  ANCHO_MONTO,
  Boton,
  CajaAviso,
  ConfirmarConMotivo,
  EstadoVacio,
  Etiqueta,
  FallaCarga,
  TablaLarga,
  usar_lista_paginada,
} from "../shell/kit";
import { anular_cobro, CONSULTA_COBROS, METODOS_PAGO, type FilaCobro } from "./cobros";

/** The catalogue text of a stored method; a text the list does not know is shown as stored. */
export function texto_metodo(metodo: string): string {
  const m = METODOS_PAGO.find((x) => x.texto === metodo);
  return m ? t(`cobros.metodos.${m.clave}`) : metodo;
}

export function ListaCobros() {
  const { dinero, fecha } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const lista = usar_lista_paginada<FilaCobro>(CONSULTA_COBROS);
  const [anulando, poner_anulando] = useState<FilaCobro | null>(null);

  return (
    <div>
      <FallaCarga falla={lista.falla} />
      <CajaAviso clase="info" texto={t("cobros.comoSeRegistra")} />
      {lista.total === 0 ? (
        <div class="tarjeta">
          <EstadoVacio icono="cash-coin" titulo={t("cobros.vacioTitulo")} texto={t("cobros.vacioTexto")} />
        </div>
      ) : null}
      {lista.filas && lista.filas.total > 0 ? (
        <TablaLarga
          filas={lista.filas}
          clave={(c) => c.id}
          etiqueta={t("reportes.origenes.cobro")}
          columnas={[
            { titulo: t("cobros.fecha"), fecha: true, ancho: ancho_fechas(fecha), celda: (c) => fecha(c.fecha) },
            { titulo: t("documentos.cliente"), celda: (c) => c.cliente },
            { titulo: t("documentos.factura.nombre"), celda: (c) => c.factura ?? "—" },
            { titulo: t("cobros.metodo"), celda: (c) => texto_metodo(c.metodo) },
            { titulo: t("cobros.cuenta"), celda: (c) => c.cuenta },
            {
              titulo: t("comun.estado"),
              ancho: ancho_etiquetas([t("comun.estado"), t("estados.anulado"), t("estados.recibido")]),
              celda: (c) =>
                c.anulado !== null ? (
                  <Etiqueta color="gris">{t("estados.anulado")}</Etiqueta>
                ) : (
                  <Etiqueta color="verde">{t("estados.recibido")}</Etiqueta>
                ),
            },
            { titulo: t("cobros.monto"), num: true, ancho: ANCHO_MONTO, celda: (c) => dinero(c.monto_c, c.moneda) },
            {
              titulo: "",
              acciones: true,
              ancho: ancho_acciones(1),
              celda: (c) =>
                c.anulado === null ? (
                  <Boton
                    tipo="fantasma"
                    chico
                    icono="x-circle"
                    deshabilitado={ocupado}
                    accion={() => {
                      lista.actuar_en(c);
                      poner_anulando(c);
                    }}
                  >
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
