// The tab "Cuentas por pagar": per currency the five ageing sums, then the open expenses by due date.
import { totales_por_tramo } from "../sales/atraso";
import { CifrasTramos } from "../sales/CifrasTramos";
import { usar_contexto } from "../shell/contexto";
import { usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { EstadoVacio, Etiqueta, FallaCarga, TablaDatos } from "../shell/kit";
import { cuentas_por_pagar } from "./por_pagar";

export function VistaPorPagar() {
  const { dinero, fecha } = usar_contexto();
  const carga = usar_carga(() => cuentas_por_pagar());
  const filas = carga.datos;
  const totales = filas ? totales_por_tramo(filas) : new Map();

  return (
    <div>
      <FallaCarga falla={carga.falla} />
      {filas && filas.length === 0 ? (
        <div class="tarjeta">
          <EstadoVacio icono="check-circle" titulo={t("porPagar.vacioTitulo")} texto={t("porPagar.vacioTexto")} />
        </div>
      ) : null}
      {[...totales].map(([moneda, sumas]) => (
        <CifrasTramos key={moneda} moneda={moneda} sumas={sumas} />
      ))}
      {filas && filas.length > 0 ? (
        <TablaDatos
          filas={filas}
          clave={(f) => f.id}
          columnas={[
            { titulo: t("gastos.proveedor"), celda: (f) => f.nombre },
            { titulo: t("gastos.numero"), celda: (f) => f.numero ?? "" },
            { titulo: t("gastos.vence"), fecha: true, celda: (f) => fecha(f.vence) },
            {
              titulo: t("porCobrar.diasVencidos"),
              num: true,
              celda: (f) => (f.dias > 0 ? <Etiqueta color={f.dias > 60 ? "rojo" : "ambar"}>{f.dias}</Etiqueta> : "0"),
            },
            { titulo: t("porCobrar.saldo"), num: true, celda: (f) => dinero(f.saldo_c, f.moneda) },
          ]}
        />
      ) : null}
    </div>
  );
}
