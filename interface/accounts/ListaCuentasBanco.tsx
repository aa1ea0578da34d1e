// The tab Cuentas: the active accounts with their balances, the inactive ones on request (with
// "Reactivar"), and the dialog to add or edit one.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, Casilla, EstadoVacio, Etiqueta, FallaCarga, TablaDatos } from "../shell/kit";
import { leer_cuentas_banco, reactivar_cuenta_banco, type CuentaBanco } from "./cuentas_banco";
import { FichaCuentaBanco } from "./FichaCuentaBanco";

export function ListaCuentasBanco() {
  const { dinero } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  // Every account is read once; the inactive ones show only on request.
  const carga = usar_carga(() => leer_cuentas_banco(true));
  const [inactivas, poner_inactivas] = useState(false);
  // null: closed; "nueva": a new account; else the account being edited.
  const [ficha, poner_ficha] = useState<CuentaBanco | "nueva" | null>(null);
  const hay_inactivas = (carga.datos ?? []).some((c) => c.activa === 0);
  const cuentas = carga.datos ? carga.datos.filter((c) => c.activa === 1 || (inactivas && hay_inactivas)) : null;
  const nueva = (
    <Boton tipo="primario" icono="plus-lg" accion={() => poner_ficha("nueva")}>
      {t("cuentas.nueva")}
    </Boton>
  );

  return (
    <div>
      <div class="fila entre">
        <p class="muted">{t("cuentas.texto")}</p>
        <div class="fila">
          {hay_inactivas ? (
            <Casilla etiqueta={t("cuentas.verInactivas")} name="inactivas" valor={inactivas} alCambiar={poner_inactivas} />
          ) : null}
          {nueva}
        </div>
      </div>
      <FallaCarga falla={carga.falla} />
      {cuentas && cuentas.length === 0 ? (
        <div class="tarjeta">
          <EstadoVacio icono="bank" titulo={t("cuentas.vacioTitulo")} texto={t("cuentas.vacioTexto")} accion={nueva} />
        </div>
      ) : null}
      {cuentas && cuentas.length > 0 ? (
        <TablaDatos
          filas={cuentas}
          clave={(c) => c.id}
          alAbrir={(c) => poner_ficha(c)}
          columnas={[
            {
              titulo: t("cuentas.nombre"),
              celda: (c) => (
                <>
                  {c.nombre} {c.activa === 0 ? <Etiqueta>{t("cuentas.inactiva")}</Etiqueta> : null}
                </>
              ),
            },
            { titulo: t("cuentas.banco"), celda: (c) => c.banco ?? "" },
            { titulo: t("cuentas.tipo"), celda: (c) => t(`cuentas.tipos.${c.tipo}`) },
            {
              titulo: t("cuentas.porConciliar"),
              num: true,
              celda: (c) => (c.por_conciliar > 0 ? <Etiqueta color="ambar">{c.por_conciliar}</Etiqueta> : "0"),
            },
            {
              titulo: t("cuentas.saldo"),
              num: true,
              celda: (c) => <span class={c.saldo_c < 0 ? "negativo" : undefined}>{dinero(c.saldo_c, c.moneda)}</span>,
            },
            {
              titulo: "",
              acciones: true,
              celda: (c) => (
                <div class="fila">
                  <Boton tipo="fantasma" chico icono="pencil" etiqueta={t("comun.editar")} accion={() => poner_ficha(c)} />
                  {c.activa === 0 ? (
                    <Boton
                      chico
                      icono="arrow-counterclockwise"
                      deshabilitado={ocupado}
                      accion={() => void ejecutar(() => reactivar_cuenta_banco(c.id), t("comun.guardado"))}
                    >
                      {t("cuentas.reactivar")}
                    </Boton>
                  ) : null}
                </div>
              ),
            },
          ]}
        />
      ) : null}
      {ficha !== null ? (
        <FichaCuentaBanco cuenta={ficha === "nueva" ? null : ficha} alCerrar={() => poner_ficha(null)} />
      ) : null}
    </div>
  );
}
