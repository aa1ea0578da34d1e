// The dialog "Nuevo gasto": what was bought, from whom, its amount and tax treatment, and whether it
// is already paid (then from which account, in the same batch).
import { useState } from "preact/hooks";

import { AvisoSinCuenta, elegida_o_primera, leer_categorias, leer_cuentas_banco, SelectorCuentaBanco } from "../accounts";
import { hoy } from "../ledger/fechas";
import { fecha_aceptable } from "../ledger/valores";
import { leer_clientes } from "../sales/clientes";
import { FichaContacto } from "../sales/contacto";
import { leer_proyectos } from "../sales/proyectos";
import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import {
  Boton,
  Campo,
  Dialogo,
  error_monto,
  FallaCarga,
  PieDialogo,
  SelectorFilas,
  SelectorMoneda,
  texto_de_monto,
} from "../shell/kit";
import {
  TASAS_GASTO,
  cifras_gasto,
  defectos_perfil,
  faltas_gasto,
  puede_guardar_gasto,
  vence_por_proveedor,
} from "./formulario_gasto";
import { registrar_gasto } from "./gastos";
import { guardar_proveedor, leer_proveedores } from "./proveedores";

const valor = (e: Event) => (e.currentTarget as HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement).value;
const marcado = (e: Event) => (e.currentTarget as HTMLInputElement).checked;

export function NuevoGasto(props: { alCerrar: () => void }) {
  const { ajustes, dinero } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const perfil = ajustes.perfil;
  const defectos = defectos_perfil(perfil);
  const empresa = perfil === "empresa";
  const carga = usar_carga(async () => ({
    proveedores: await leer_proveedores(),
    categorias: await leer_categorias("egreso"),
    cuentas: await leer_cuentas_banco(),
    proyectos: empresa ? await leer_proyectos() : [],
    clientes: empresa ? await leer_clientes() : [],
  }));
  const [descripcion, poner_descripcion] = useState("");
  const [proveedor, poner_proveedor] = useState("");
  const [categoria, poner_categoria] = useState("cat-otros-gastos");
  const [monto, poner_monto] = useState("");
  const [tasa, poner_tasa] = useState(defectos.tasa);
  const [impuesto_a_mano, poner_impuesto] = useState<string | null>(null);
  const [moneda, poner_moneda] = useState(ajustes.moneda);
  const [fecha, poner_fecha] = useState(hoy);
  const [ya_pagado, poner_ya_pagado] = useState(true);
  const [cuenta_elegida, poner_cuenta] = useState("");
  // The due date typed by hand; until then it follows the date and the supplier's days.
  const [vence_escrito, poner_vence] = useState<string | null>(null);
  const [acreditable, poner_acreditable] = useState(defectos.casillas);
  const [deducible, poner_deducible] = useState(defectos.casillas);
  const [numero, poner_numero] = useState("");
  const [proyecto, poner_proyecto] = useState("");
  const [cliente, poner_cliente] = useState("");
  const [notas, poner_notas] = useState("");
  const [intentado, poner_intentado] = useState(false);
  const [ficha, poner_ficha] = useState(false);

  const datos = carga.datos;
  const proveedores = datos?.proveedores ?? [];
  const cuentas = (datos?.cuentas ?? []).filter((c) => c.moneda === moneda);
  const cuenta = elegida_o_primera(cuentas, cuenta_elegida);
  const cifras = cifras_gasto(monto, tasa, impuesto_a_mano, moneda);
  const vence = vence_escrito ?? vence_por_proveedor(fecha, proveedores.find((p) => p.id === proveedor)?.dias_credito, "");
  const fechas_bien = fecha_aceptable(fecha) && (ya_pagado || fecha_aceptable(vence, true));
  const faltas = faltas_gasto({ descripcion, cifras, ya_pagado, hay_cuenta: cuenta !== "" });

  const elegir_proveedor = (id: string, lista = proveedores) => {
    poner_proveedor(id);
    const dias = lista.find((p) => p.id === id)?.dias_credito;
    // A supplier with days to pay sets the due date again from the date; one without leaves it.
    if (dias && dias > 0) poner_vence(null);
  };

  const guardar = async () => {
    poner_intentado(true);
    if (!puede_guardar_gasto(faltas) || !fechas_bien) return;
    const hecho = await ejecutar(
      () =>
        registrar_gasto({
          descripcion,
          proveedor_id: proveedor || null,
          categoria_id: categoria,
          fecha,
          // Paid at registration there is nothing left to fall due.
          vence: ya_pagado ? null : vence || null,
          moneda,
          subtotal_c: cifras.monto_c!,
          tasa,
          impuesto_c: cifras.impuesto_c!,
          iva_acreditable: defectos.casillas && acreditable,
          deducible: defectos.casillas && deducible,
          numero: defectos.casillas ? numero : null,
          notas,
          proyecto_id: empresa ? proyecto || null : null,
          cliente_id: empresa ? cliente || null : null,
          pagado: ya_pagado ? { cuenta_banco_id: cuenta, metodo: t("gastos.pagadoAlRegistrar") } : null,
        }),
      t("gastos.registrado"),
      "gasto",
    );
    if (hecho) props.alCerrar();
  };

  return (
    <Dialogo
      titulo={t("gastos.nuevo")}
      tam="ancho"
      alCerrar={props.alCerrar}
      pie={
        <>
          {/* In the foot, beside the button that registers it, the total never scrolls out of sight. */}
          {datos ? (
            <span class="pie-nota">
              {t("gastos.total")}: <strong class="sin-corte">{dinero(cifras.total_c, moneda)}</strong>
            </span>
          ) : null}
          <PieDialogo
            alCerrar={props.alCerrar}
            icono="check-lg"
            deshabilitado={ocupado || datos === null}
            accion={() => void guardar()}
            texto={t("gastos.registrar")}
          />
        </>
      }
    >
      <FallaCarga falla={carga.falla} />
      {datos ? (
        <div class="formulario">
          <Campo etiqueta={t("gastos.descripcion")} ancho error={intentado && faltas.descripcion ? t("gastos.faltaDescripcion") : null}>
            <input type="text" name="descripcion" maxLength={200} value={descripcion} onInput={(e) => poner_descripcion(valor(e))} />
          </Campo>
          <div class="doble">
            <Campo etiqueta={t("gastos.proveedor")}>
              <div class="fila" style={{ flexWrap: "nowrap" }}>
                <select
                  name="proveedor"
                  style={{ flex: 1, minWidth: 0 }}
                  title={proveedores.find((p) => p.id === proveedor)?.nombre}
                  value={proveedor}
                  onChange={(e) => elegir_proveedor(valor(e))}
                >
                  <option value="">{t("gastos.sinProveedor")}</option>
                  {proveedores.map((p) => (
                    <option key={p.id} value={p.id}>
                      {p.nombre}
                    </option>
                  ))}
                </select>
                <Boton chico icono="plus-lg" etiqueta={t("contactos.proveedor.nuevo")} accion={() => poner_ficha(true)} />
              </div>
            </Campo>
          </div>
          <div class="doble">
            <Campo etiqueta={t("gastos.categoria")}>
              <select name="categoria" value={categoria} onChange={(e) => poner_categoria(valor(e))}>
                {datos.categorias.map((c) => (
                  <option key={c.id} value={c.id}>
                    {c.nombre}
                  </option>
                ))}
              </select>
            </Campo>
          </div>
          <Campo
            etiqueta={t("gastos.monto")}
            ayuda={t("gastos.montoAyuda")}
            error={error_monto(monto, moneda) ?? (intentado && faltas.monto ? t("errores.monto_invalido") : null)}
          >
            <input type="text" name="monto" inputMode="decimal" class="num" value={monto} onInput={(e) => poner_monto(valor(e))} />
          </Campo>
          <Campo etiqueta={t("gastos.tasa")}>
            <select
              name="tasa"
              value={String(tasa)}
              onChange={(e) => {
                poner_tasa(Number(valor(e)));
                poner_impuesto(null);
              }}
            >
              {TASAS_GASTO.map((x) => (
                <option key={x} value={String(x)}>{`${x} %`}</option>
              ))}
            </select>
          </Campo>
          <Campo
            etiqueta={t("gastos.impuesto")}
            ayuda={t("gastos.impuestoAyuda")}
            error={error_monto(impuesto_a_mano ?? "", moneda) ?? (intentado && faltas.impuesto ? t("errores.monto_invalido") : null)}
          >
            <input
              type="text"
              name="impuesto"
              inputMode="decimal"
              class="num"
              value={impuesto_a_mano ?? texto_de_monto(cifras.impuesto_c ?? 0, moneda)}
              onInput={(e) => poner_impuesto(valor(e))}
            />
          </Campo>
          <Campo etiqueta={t("gastos.moneda")}>
            <SelectorMoneda nombre="moneda" valor={moneda} alCambiar={poner_moneda} />
          </Campo>
          <Campo etiqueta={t("gastos.fecha")} error={intentado && !fecha_aceptable(fecha) ? t("errores.fecha_invalida") : null}>
            <input type="date" name="fecha" value={fecha} onInput={(e) => poner_fecha(valor(e))} />
          </Campo>
          <div class="tarjeta" style={{ gridColumn: "1 / -1", display: "grid", gap: "12px" }}>
            <Campo casilla etiqueta={t("gastos.yaPagado")}>
              <input type="checkbox" name="ya-pagado" checked={ya_pagado} onChange={(e) => poner_ya_pagado(marcado(e))} />
            </Campo>
            {ya_pagado && cuentas.length > 0 ? (
              <Campo etiqueta={t("gastos.desdeCuenta")}>
                <SelectorCuentaBanco cuentas={cuentas} valor={cuenta} alCambiar={poner_cuenta} />
              </Campo>
            ) : null}
            {ya_pagado && cuentas.length === 0 ? (
              <AvisoSinCuenta moneda={moneda} alCerrar={props.alCerrar} />
            ) : null}
            {ya_pagado ? null : (
              <Campo etiqueta={t("gastos.vence")} error={intentado && !fecha_aceptable(vence, true) ? t("errores.fecha_invalida") : null}>
                <input type="date" name="vence" value={vence} onInput={(e) => poner_vence(valor(e))} />
              </Campo>
            )}
          </div>
          {defectos.casillas ? (
            <>
              <Campo casilla etiqueta={t("gastos.acreditable")} ayuda={t("gastos.acreditableAyuda")}>
                <input type="checkbox" name="acreditable" checked={acreditable} onChange={(e) => poner_acreditable(marcado(e))} />
              </Campo>
              <Campo casilla etiqueta={t("gastos.deducible")} ayuda={t("gastos.deducibleAyuda")}>
                <input type="checkbox" name="deducible" checked={deducible} onChange={(e) => poner_deducible(marcado(e))} />
              </Campo>
              <Campo etiqueta={t("gastos.numero")}>
                <input type="text" name="numero" maxLength={60} value={numero} onInput={(e) => poner_numero(valor(e))} />
              </Campo>
            </>
          ) : null}
          {empresa ? (
            <>
              <Campo etiqueta={t("documentos.proyecto")}>
                <SelectorFilas
                  filas={datos.proyectos}
                  texto={(p) => p.nombre}
                  valor={proyecto}
                  alCambiar={poner_proyecto}
                  vacio={t("documentos.sinProyecto")}
                  name="proyecto"
                />
              </Campo>
              <Campo etiqueta={t("gastos.clienteAsociado")}>
                <SelectorFilas
                  filas={datos.clientes}
                  texto={(c) => c.nombre}
                  valor={cliente}
                  alCambiar={poner_cliente}
                  vacio={t("comun.ninguno")}
                  name="cliente"
                />
              </Campo>
            </>
          ) : null}
          <Campo etiqueta={t("gastos.notas")} ancho>
            <textarea name="notas" rows={2} maxLength={1000} value={notas} onInput={(e) => poner_notas(valor(e))} />
          </Campo>
        </div>
      ) : null}
      {ficha ? (
        <FichaContacto
          clase="proveedor"
          guardar={guardar_proveedor}
          alCerrar={() => poner_ficha(false)}
          alGuardar={(id) => {
            void leer_proveedores().then((lista) => {
              carga.recargar();
              elegir_proveedor(id, lista);
            });
          }}
        />
      ) : null}
    </Dialogo>
  );
}
