// The tab "Cuentas por cobrar": the sums by age per currency (one grouped read), the open invoices with
// their reminders (read a page at a time), and the credit balances of customers.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { ancho_acciones, ancho_fechas, ANCHO_MONTO, Boton, EstadoVacio, Etiqueta, FallaCarga, TablaDatos, TablaLarga, usar_lista_paginada } from "../shell/kit";
import { hoy } from "../ledger/fechas";
import { con_atrasos, totales_vencidas } from "./atraso";
import { CifrasTramos } from "./CifrasTramos";
import { leer_saldos_a_favor } from "./cobros";
import { DialogoRecordatorio } from "./DialogoRecordatorio";
import { CONSULTA_POR_COBRAR, type FilaPorCobrar } from "./por_cobrar";

export function VistaPorCobrar() {
  const { dinero, fecha } = usar_contexto();
  const dia = hoy();
  const lista = usar_lista_paginada<FilaPorCobrar>(CONSULTA_POR_COBRAR, (f) => con_atrasos(dia)(f as unknown as FilaPorCobrar[]));
  const carga = usar_carga(() => leer_saldos_a_favor());
  const [recordando, poner_recordando] = useState<FilaPorCobrar | null>(null);
  const saldos = carga.datos ?? [];
  const totales = lista.suma ? totales_vencidas(lista.suma as { moneda: string; vence: string; saldo_c: number }[], dia) : new Map();

  return (
    <div>
      {[...totales].map(([moneda, sumas]) => (
        <CifrasTramos key={moneda} moneda={moneda} sumas={sumas} />
      ))}
      <FallaCarga falla={lista.falla ?? carga.falla} />
      {lista.total === 0 ? (
        <div class="tarjeta">
          <EstadoVacio icono="check-circle" titulo={t("porCobrar.vacioTitulo")} texto={t("porCobrar.vacioTexto")} />
        </div>
      ) : null}
      {lista.filas && lista.filas.total > 0 ? (
        <TablaLarga
          filas={lista.filas}
          clave={(f) => f.id}
          etiqueta={t("ventas.porCobrar")}
          columnas={[
            { titulo: t("documentos.numero"), fecha: true, ancho: "calc(9ch + 14px)", celda: (f) => f.numero ?? "" },
            { titulo: t("documentos.cliente"), celda: (f) => f.nombre },
            { titulo: t("documentos.vence"), fecha: true, ancho: ancho_fechas(fecha), celda: (f) => fecha(f.vence) },
            {
              titulo: t("porCobrar.diasVencidos"),
              num: true,
              celda: (f) => (f.dias > 0 ? <Etiqueta color={f.dias > 60 ? "rojo" : "ambar"}>{f.dias}</Etiqueta> : "0"),
            },
            { titulo: t("documentos.saldo"), num: true, ancho: ANCHO_MONTO, celda: (f) => dinero(f.saldo_c, f.moneda) },
            {
              titulo: t("porCobrar.recordatorio"),
              fecha: true,
              ancho: ancho_fechas(fecha),
              celda: (f) => (f.recordatorio ? fecha(f.recordatorio) : ""),
            },
            {
              titulo: "",
              acciones: true,
              ancho: ancho_acciones(1),
              celda: (f) => (
                <Boton
                  tipo="fantasma"
                  chico
                  icono="envelope"
                  accion={() => {
                    lista.actuar_en(f);
                    poner_recordando(f);
                  }}
                >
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
