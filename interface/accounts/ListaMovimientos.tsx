// The tab Movimientos: the movements of the accounts with their filters, the new movement and the void.
// The filters are the read's condition in the store; the list is read a page at a time as it scrolls.
import { useMemo, useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, Campo, ConfirmarConMotivo, EstadoVacio, Etiqueta, FallaCarga, SelectorFilas, TablaLarga, ancho_fechas, ANCHO_MONTO, ancho_acciones, usar_lista_paginada } from "../shell/kit";
import { leer_nombres_cuentas_banco } from "./cuentas_banco";
import { anular_movimiento, consulta_movimientos, type FiltroMovimientos, type Movimiento } from "./movimientos";
import { NuevoMovimiento } from "./NuevoMovimiento";
import { monto_firmado, se_puede_anular } from "./reglas_pantallas";

const valor = (e: Event) => (e.currentTarget as HTMLInputElement | HTMLSelectElement).value;

const TIPOS_FILTRO = ["ingreso", "egreso", "traslado"] as const;

export function ListaMovimientos() {
  const { dinero, fecha } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const [filtro, poner_filtro] = useState<FiltroMovimientos>({});
  // The account filter needs the names alone: the balances are a read of every line of every account.
  const cuentas = usar_carga(() => leer_nombres_cuentas_banco());
  const consulta = useMemo(() => consulta_movimientos(filtro), [filtro]);
  const lista = usar_lista_paginada<Movimiento>(consulta);
  const [nuevo, poner_nuevo] = useState(false);
  const [anulando, poner_anulando] = useState<Movimiento | null>(null);
  const cambiar = (cambio: Partial<FiltroMovimientos>) => poner_filtro((f) => ({ ...f, ...cambio }));

  return (
    <div>
      <div class="fila entre">
        <div class="formulario" style={{ flex: 1, gridTemplateColumns: "repeat(auto-fill, minmax(150px, 1fr))" }}>
          <Campo etiqueta={t("movimientos.cuenta")}>
            <SelectorFilas
              filas={cuentas.datos ?? []}
              texto={(c) => c.nombre}
              valor={filtro.cuenta ?? ""}
              alCambiar={(id) => cambiar({ cuenta: id || null })}
              vacio={t("comun.todas")}
              name="filtro-cuenta"
            />
          </Campo>
          <Campo etiqueta={t("movimientos.tipo")}>
            <select
              name="filtro-tipo"
              value={filtro.tipo ?? ""}
              onChange={(e) => cambiar({ tipo: (valor(e) || null) as FiltroMovimientos["tipo"] })}
            >
              <option value="">{t("comun.todos")}</option>
              {TIPOS_FILTRO.map((v) => (
                <option key={v} value={v}>
                  {t(`movimientos.tipos.${v}`)}
                </option>
              ))}
            </select>
          </Campo>
          <Campo etiqueta={t("comun.desde")}>
            <input type="date" name="filtro-desde" class={filtro.desde ? undefined : "vacio"} value={filtro.desde ?? ""} onInput={(e) => cambiar({ desde: valor(e) || null })} />
          </Campo>
          <Campo etiqueta={t("comun.hasta")}>
            <input type="date" name="filtro-hasta" class={filtro.hasta ? undefined : "vacio"} value={filtro.hasta ?? ""} onInput={(e) => cambiar({ hasta: valor(e) || null })} />
          </Campo>
        </div>
        <Boton tipo="primario" icono="plus-lg" accion={() => poner_nuevo(true)}>
          {t("movimientos.nuevo")}
        </Boton>
      </div>
      <FallaCarga falla={lista.falla} />
      {lista.total === 0 ? (
        <div class="tarjeta">
          <EstadoVacio icono="arrow-left-right" titulo={t("movimientos.vacioTitulo")} texto={t("movimientos.vacioTexto")} />
        </div>
      ) : null}
      {lista.filas && lista.total !== 0 ? (
        <TablaLarga
          filas={lista.filas}
          clave={(m) => m.id}
          etiqueta={t("bancos.movimientos")}
          columnas={[
            { titulo: t("movimientos.fecha"), fecha: true, ancho: ancho_fechas(fecha), celda: (m) => fecha(m.fecha) },
            {
              titulo: t("movimientos.descripcion"),
              celda: (m) => (
                <span class="muted">
                  {m.descripcion ?? ""}
                  {m.anulado !== null ? (
                    <>
                      {" "}
                      <Etiqueta color="gris">{t("estados.anulado")}</Etiqueta>
                    </>
                  ) : null}
                </span>
              ),
            },
            {
              titulo: t("movimientos.categoria"),
              ancho: "15%",
              celda: (m) => (m.origen === "traslado" ? t("movimientos.tipos.traslado") : (m.categoria ?? "")),
            },
            { titulo: t("movimientos.cuenta"), ancho: "14%", celda: (m) => m.cuenta },
            {
              titulo: t("movimientos.conciliado"),
              ancho: 100,
              celda: (m) => (m.conciliado ? <Etiqueta color="verde">{t("comun.si")}</Etiqueta> : null),
            },
            {
              titulo: t("movimientos.monto"),
              num: true,
              ancho: ANCHO_MONTO,
              celda: (m) =>
                m.tipo === "ingreso" ? (
                  <span class="positivo">+{dinero(monto_firmado(m), m.moneda)}</span>
                ) : (
                  <span class="negativo">{dinero(monto_firmado(m), m.moneda)}</span>
                ),
            },
            {
              titulo: "",
              acciones: true,
              ancho: ancho_acciones(1),
              celda: (m) =>
                se_puede_anular(m) ? (
                  <Boton
                    tipo="fantasma"
                    chico
                    icono="x-circle"
                    etiqueta={t("movimientos.anular")}
                    deshabilitado={ocupado}
                    accion={() => {
                      lista.actuar_en(m);
                      poner_anulando(m);
                    }}
                  />
                ) : null,
            },
          ]}
        />
      ) : null}
      {nuevo ? <NuevoMovimiento alCerrar={() => poner_nuevo(false)} /> : null}
      {anulando ? (
        <ConfirmarConMotivo
          titulo={t("movimientos.anular")}
          texto={t("movimientos.anularTexto")}
          boton={t("movimientos.anular")}
          peligro
          alConfirmar={() => void ejecutar(() => anular_movimiento(anulando.id), t("comun.guardado"))}
          alCerrar={() => poner_anulando(null)}
        />
      ) : null}
    </div>
  );
}
