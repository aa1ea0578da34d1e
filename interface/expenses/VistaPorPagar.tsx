// The tab "Cuentas por pagar": per currency the five ageing sums (one grouped read), then the open
// expenses by due date, read a page at a time.
import { hoy } from "../ledger/fechas";
import { con_atrasos, totales_vencidas } from "../sales/atraso";
import { CifrasTramos } from "../sales/CifrasTramos";
import { usar_contexto } from "../shell/contexto";
import { t } from "../shell/idioma";
import { ancho_fechas, ANCHO_MONTO, EstadoVacio, Etiqueta, FallaCarga, TablaLarga, usar_lista_paginada } from "../shell/kit";
import { CONSULTA_POR_PAGAR, type FilaPorPagar } from "./por_pagar";

export function VistaPorPagar() {
  const { dinero, fecha } = usar_contexto();
  const dia = hoy();
  const lista = usar_lista_paginada<FilaPorPagar>(CONSULTA_POR_PAGAR, (f) => con_atrasos(dia)(f as unknown as FilaPorPagar[]));
  const totales = lista.suma ? totales_vencidas(lista.suma as { moneda: string; vence: string; saldo_c: number }[], dia) : new Map();

  return (
    <div>
      <FallaCarga falla={lista.falla} />
      {lista.total === 0 ? (
        <div class="tarjeta">
          <EstadoVacio icono="check-circle" titulo={t("porPagar.vacioTitulo")} texto={t("porPagar.vacioTexto")} />
        </div>
      ) : null}
      {[...totales].map(([moneda, sumas]) => (
        <CifrasTramos key={moneda} moneda={moneda} sumas={sumas} />
      ))}
      {lista.filas && lista.filas.total > 0 ? (
        <TablaLarga
          filas={lista.filas}
          clave={(f) => f.id}
          etiqueta={t("gastos.porPagar")}
          columnas={[
            { titulo: t("gastos.proveedor"), celda: (f) => f.nombre },
            { titulo: t("gastos.numero"), celda: (f) => f.numero ?? "" },
            { titulo: t("gastos.vence"), fecha: true, ancho: ancho_fechas(fecha), celda: (f) => fecha(f.vence) },
            {
              titulo: t("porCobrar.diasVencidos"),
              num: true,
              celda: (f) => (f.dias > 0 ? <Etiqueta color={f.dias > 60 ? "rojo" : "ambar"}>{f.dias}</Etiqueta> : "0"),
            },
            { titulo: t("porCobrar.saldo"), num: true, ancho: ANCHO_MONTO, celda: (f) => dinero(f.saldo_c, f.moneda) },
          ]}
        />
      ) : null}
    </div>
  );
}
