// The tab Presupuestos: one card per budget with its progress, and the budget dialog.
import { useState } from "preact/hooks";

import { leer_categorias } from "../accounts";
import { a_centavos, es_fecha } from "../ledger/valores";
import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import {
  Boton,
  Campo,
  Dialogo,
  error_monto,
  EstadoVacio,
  FallaCarga,
  PieDialogo,
  SelectorFilas,
  SelectorMoneda,
  texto_de_monto,
} from "../shell/kit";
import {
  borrar_presupuesto,
  guardar_presupuesto,
  hasta_de_periodo,
  leer_presupuestos,
  pct_presupuesto,
  PERIODOS,
  presupuesto_nuevo,
  type DatosPresupuesto,
  type Periodo,
  type Presupuesto,
} from "./presupuestos";

/** The bar's colour class of a share: error from 100 %, warning from 90 %, else the default. */
export function tono_presupuesto(pct: number): "" | "atencion" | "excedido" {
  return pct >= 100 ? "excedido" : pct >= 90 ? "atencion" : "";
}

export function ListaPresupuestos() {
  const { ajustes, dinero, fecha } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const carga = usar_carga(() => leer_presupuestos());
  // The budget in the dialog, with the name of its stored category (which may be archived since).
  const [ficha, poner_ficha] = useState<{ datos: DatosPresupuesto; categoria: string | null } | null>(null);
  const nuevo = (
    <Boton
      tipo="primario"
      icono="plus-lg"
      accion={() => poner_ficha({ datos: presupuesto_nuevo(ajustes.moneda), categoria: null })}
    >
      {t("presupuesto.nuevo")}
    </Boton>
  );
  const lista = carga.datos;
  return (
    <div>
      <div class="fila entre">
        <p class="muted">{t("presupuesto.texto")}</p>
        {nuevo}
      </div>
      <FallaCarga falla={carga.falla} />
      {lista && lista.length === 0 ? (
        <div class="tarjeta">
          <EstadoVacio icono="piggy-bank" titulo={t("presupuesto.vacioTitulo")} texto={t("presupuesto.vacioTexto")} accion={nuevo} />
        </div>
      ) : null}
      {lista && lista.length > 0 ? (
        <div class="rejilla dos">
          {lista.map((p) => (
            <TarjetaPresupuesto
              key={p.id}
              p={p}
              dinero={dinero}
              fecha={fecha}
              ocupado={ocupado}
              alEditar={() => poner_ficha({ datos: { ...p }, categoria: p.categoria })}
              alEliminar={() => void ejecutar(() => borrar_presupuesto(p.id), t("comun.eliminado"))}
            />
          ))}
        </div>
      ) : null}
      {ficha ? <FichaPresupuesto inicial={ficha.datos} categoria={ficha.categoria} alCerrar={() => poner_ficha(null)} /> : null}
    </div>
  );
}

function TarjetaPresupuesto(props: {
  p: Presupuesto;
  dinero: (c: number, m?: string) => string;
  fecha: (f: string) => string;
  ocupado: boolean;
  alEditar: () => void;
  alEliminar: () => void;
}) {
  const { p, dinero } = props;
  const pct = pct_presupuesto(p);
  const resto = p.monto_c - p.gastado_c;
  return (
    <section class="tarjeta presupuesto">
      <div class="entre">
        <h2>{p.nombre}</h2>
        <div class="fila sin-corte">
          <Boton chico icono="pencil" accion={props.alEditar}>
            {t("presupuesto.editarBoton")}
          </Boton>
          <Boton chico tipo="peligro" icono="trash3" deshabilitado={props.ocupado} accion={props.alEliminar}>
            {t("comun.eliminar")}
          </Boton>
        </div>
      </div>
      <p class="muted chico">
        <span class="sin-corte">{props.fecha(p.desde)}</span> → <span class="sin-corte">{props.fecha(p.hasta)}</span>
        {p.categoria ? ` · ${p.categoria}` : ""}
      </p>
      <div class={"barra-avance " + tono_presupuesto(pct)} role="progressbar" aria-label={p.nombre} aria-valuenow={pct}>
        <div class="barra-relleno" style={{ width: `${Math.min(pct, 100)}%` }} />
      </div>
      <div class="entre chico">
        <span>
          {t("presupuesto.gastado")}: <span class="sin-corte">{dinero(p.gastado_c, p.moneda)} ({pct} %)</span>
        </span>
        <span>
          {t("presupuesto.presupuestado")}: <span class="sin-corte">{dinero(p.monto_c, p.moneda)}</span>
        </span>
      </div>
      <p class={"chico" + (resto < 0 ? " negativo" : "")}>
        {resto >= 0
          ? t("presupuesto.restante", { monto: dinero(resto, p.moneda) })
          : t("presupuesto.excedido", { monto: dinero(-resto, p.moneda) })}
      </p>
    </section>
  );
}

const valor = (e: Event) => (e.currentTarget as HTMLInputElement).value;

export function FichaPresupuesto(props: { inicial: DatosPresupuesto; categoria?: string | null; alCerrar: () => void }) {
  const { ajustes } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const categorias = usar_carga(() => leer_categorias("egreso"));
  const [p, poner_p] = useState<DatosPresupuesto>(props.inicial);
  const [monto, poner_monto] = useState(() => (props.inicial.monto_c > 0 ? texto_de_monto(props.inicial.monto_c, props.inicial.moneda) : ""));
  const monto_c = a_centavos(monto, p.moneda);
  // "Hasta" follows "Desde" for the period kind until it is typed by hand.
  const [hasta_a_mano, poner_hasta_a_mano] = useState(false);
  const fechas_bien = es_fecha(p.desde) && es_fecha(p.hasta);
  const listo = p.nombre.trim() !== "" && monto_c !== null && monto_c > 0 && fechas_bien && p.hasta >= p.desde;
  const cambiar = (cambio: Partial<DatosPresupuesto>) => poner_p((x) => ({ ...x, ...cambio }));

  const guardar = async () => {
    const hecho = await ejecutar(() => guardar_presupuesto({ ...p, monto_c: monto_c ?? 0 }), t("comun.guardado"));
    if (hecho) props.alCerrar();
  };

  return (
    <Dialogo
      titulo={t(p.id ? "presupuesto.editar" : "presupuesto.nuevo")}
      alCerrar={props.alCerrar}
      pie={
        <PieDialogo
          alCerrar={props.alCerrar}
          deshabilitado={!listo || ocupado}
          accion={() => void guardar()}
          texto={t("comun.guardar")}
        />
      }
    >
      <div class="formulario">
        <Campo etiqueta={t("presupuesto.nombre")} ancho>
          <input
            type="text"
            maxLength={120}
            placeholder={t("presupuesto.nombreEjemplo")}
            value={p.nombre}
            onInput={(e) => cambiar({ nombre: valor(e) })}
          />
        </Campo>
        <Campo etiqueta={t("presupuesto.periodo")}>
          <select
            value={p.periodo}
            onChange={(e) => {
              const periodo = valor(e) as Periodo;
              poner_hasta_a_mano(false);
              cambiar({ periodo, hasta: hasta_de_periodo(periodo, p.desde, p.hasta) });
            }}
          >
            {PERIODOS.map((x) => (
              <option key={x} value={x}>
                {t(`presupuesto.periodos.${x}`)}
              </option>
            ))}
          </select>
        </Campo>
        <Campo etiqueta={t("presupuesto.desde")} error={es_fecha(p.desde) ? null : t("errores.fecha_invalida")}>
          <input
            type="date"
            value={p.desde}
            onInput={(e) => {
              const desde = valor(e);
              cambiar(hasta_a_mano || !es_fecha(desde) ? { desde } : { desde, hasta: hasta_de_periodo(p.periodo, desde, p.hasta) });
            }}
          />
        </Campo>
        <Campo etiqueta={t("presupuesto.hasta")} error={es_fecha(p.hasta) ? null : t("errores.fecha_invalida")}>
          <input
            type="date"
            value={p.hasta}
            onInput={(e) => {
              poner_hasta_a_mano(true);
              cambiar({ hasta: valor(e) });
            }}
          />
        </Campo>
        <Campo etiqueta={t("presupuesto.monto")} error={error_monto(monto, p.moneda)}>
          <input type="text" inputMode="decimal" class="num" value={monto} onInput={(e) => poner_monto(valor(e))} />
        </Campo>
        <Campo etiqueta={t("presupuesto.moneda")}>
          <SelectorMoneda valor={p.moneda} monedas={ajustes.monedas} alCambiar={(moneda) => cambiar({ moneda })} />
        </Campo>
        <Campo etiqueta={t("presupuesto.categoria")} ayuda={t("presupuesto.categoriaAyuda")}>
          <SelectorFilas
            filas={categorias.datos ?? []}
            texto={(c) => c.nombre}
            valor={p.categoria_id ?? ""}
            alCambiar={(id) => cambiar({ categoria_id: id || null })}
            vacio={t("presupuesto.todos")}
            guardada={props.inicial.categoria_id === p.categoria_id ? (props.categoria ?? null) : null}
          />
        </Campo>
      </div>
    </Dialogo>
  );
}
