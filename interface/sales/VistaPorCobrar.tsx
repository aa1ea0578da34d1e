// The tab "Cuentas por cobrar": the sums by age per currency, the open invoices with their reminders,
// and the credit balances of customers.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, EstadoVacio, Etiqueta, TablaDatos } from "../shell/kit";
import { totales_por_tramo } from "./atraso";
import { CifrasTramos } from "./CifrasTramos";
import { leer_saldos_a_favor } from "./cobros";
import { DialogoRecordatorio } from "./DialogoRecordatorio";
import { cuentas_por_cobrar, type FilaPorCobrar } from "./por_cobrar";

export function VistaPorCobrar() {
  const { dinero, fecha } = usar_contexto();
  const carga = usar_carga(async () => {
    const filas = await cuentas_por_cobrar();
    return { filas, saldos: await leer_saldos_a_favor() };
  });
  const [recordando, poner_recordando] = useState<FilaPorCobrar | null>(null);
  const filas = carga.datos?.filas ?? [];
  const saldos = carga.datos?.saldos ?? [];
  const totales = totales_por_tramo(filas);

  return (
    <div>
      {[...totales].map(([moneda, sumas]) => (
        <CifrasTramos key={moneda} moneda={moneda} sumas={sumas} />
      ))}
      {carga.datos && filas.length === 0 ? (
        <div class="tarjeta">
          <EstadoVacio icono="check-circle" titulo={t("porCobrar.vacioTitulo")} texto={t("porCobrar.vacioTexto")} />
        </div>
      ) : null}
      {filas.length > 0 ? (
        <TablaDatos
          filas={filas}
          clave={(f) => f.id}
          columnas={[
            { titulo: t("documentos.numero"), fecha: true, celda: (f) => f.numero ?? "" },
            { titulo: t("documentos.cliente"), celda: (f) => f.nombre },
            { titulo: t("documentos.vence"), fecha: true, celda: (f) => fecha(f.vence) },
            {
              titulo: t("porCobrar.diasVencidos"),
              num: true,
              celda: (f) => (f.dias > 0 ? <Etiqueta color={f.dias > 60 ? "rojo" : "ambar"}>{f.dias}</Etiqueta> : "0"),
            },
            { titulo: t("documentos.saldo"), num: true, celda: (f) => dinero(f.saldo_c, f.moneda) },
            { titulo: t("porCobrar.recordatorio"), fecha: true, celda: (f) => (f.recordatorio ? fecha(f.recordatorio) : "") },
            {
              titulo: "",
              acciones: true,
              celda: (f) => (
                <Boton tipo="fantasma" chico icono="envelope" accion={() => poner_recordando(f)}>
                  {t("porCobrar.enviarRecordatorio")}
                </Boton>
              ),
            },
          ]}
        />
      ) : null}
      {saldos.length > 0 ? (
        <div>
          <h2>{t("porCobrar.saldosAFavor")}</h2>
          <TablaDatos
            filas={saldos}
            clave={(s) => s.nota_id}
            columnas={[
              { titulo: t("documentos.notaCredito"), fecha: true, celda: (s) => s.numero ?? "" },
              { titulo: t("documentos.cliente"), celda: (s) => s.cliente },
              { titulo: t("porCobrar.original"), num: true, celda: (s) => dinero(s.original_c, s.moneda) },
              { titulo: t("documentos.disponible"), num: true, celda: (s) => dinero(s.disponible_c, s.moneda) },
            ]}
          />
        </div>
      ) : null}
      {recordando ? <DialogoRecordatorio fila={recordando} alCerrar={() => poner_recordando(null)} /> : null}
    </div>
  );
}
