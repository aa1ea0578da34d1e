// The tab Categorías: the active categories with their accounts, and the dialogs to add and rename one.
import { useState } from "preact/hooks";

import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, Campo, Dialogo, Etiqueta, FallaCarga, PieDialogo, TablaDatos } from "../shell/kit";
import {
  crear_categoria,
  desactivar_categoria,
  leer_categorias,
  renombrar_categoria,
  type Categoria,
  type TipoCategoria,
} from "./categorias";

const valor = (e: Event) => (e.currentTarget as HTMLInputElement | HTMLSelectElement).value;

export function ListaCategorias() {
  const { ejecutar, ocupado } = usar_accion();
  const carga = usar_carga(() => leer_categorias());
  const [nueva, poner_nueva] = useState(false);
  const [renombrando, poner_renombrando] = useState<Categoria | null>(null);

  return (
    <div>
      <div class="fila entre">
        <p class="muted">{t("categorias.texto")}</p>
        <Boton tipo="primario" icono="plus-lg" accion={() => poner_nueva(true)}>
          {t("categorias.nueva")}
        </Boton>
      </div>
      <FallaCarga falla={carga.falla} />
      {carga.datos ? (
        <TablaDatos
          filas={carga.datos}
          clave={(c) => c.id}
          columnas={[
            { titulo: t("categorias.nombre"), celda: (c) => c.nombre },
            {
              titulo: t("categorias.tipo"),
              celda: (c) => (
                <Etiqueta color={c.tipo === "ingreso" ? "verde" : "ambar"}>{t(`movimientos.tipos.${c.tipo}`)}</Etiqueta>
              ),
            },
            { titulo: t("categorias.cuenta"), celda: (c) => <span class="muted chico">{c.cuenta}</span> },
            {
              titulo: "",
              acciones: true,
              celda: (c) => (
                <div class="fila">
                  <Boton tipo="fantasma" chico icono="pencil" etiqueta={t("comun.editar")} accion={() => poner_renombrando(c)} />
                  {c.sistema === 0 ? (
                    <Boton
                      tipo="fantasma"
                      chico
                      icono="archive"
                      etiqueta={t("categorias.desactivar")}
                      deshabilitado={ocupado}
                      accion={() => void ejecutar(() => desactivar_categoria(c.id), t("comun.guardado"))}
                    />
                  ) : null}
                </div>
              ),
            },
          ]}
        />
      ) : null}
      {nueva ? <NuevaCategoria alCerrar={() => poner_nueva(false)} /> : null}
      {renombrando ? <RenombrarCategoria categoria={renombrando} alCerrar={() => poner_renombrando(null)} /> : null}
    </div>
  );
}

function NuevaCategoria(props: { alCerrar: () => void }) {
  const { ejecutar, ocupado } = usar_accion();
  const [nombre, poner_nombre] = useState("");
  const [tipo, poner_tipo] = useState<TipoCategoria>("egreso");
  const guardar = async () => {
    if (await ejecutar(() => crear_categoria(nombre, tipo), t("comun.guardado"))) props.alCerrar();
  };
  return (
    <Dialogo
      titulo={t("categorias.nueva")}
      tam="angosto"
      alCerrar={props.alCerrar}
      pie={
        <PieDialogo
          alCerrar={props.alCerrar}
          icono="check-lg"
          deshabilitado={ocupado || nombre.trim() === ""}
          accion={() => void guardar()}
          texto={t("comun.guardar")}
        />
      }
    >
      <div class="formulario">
        <Campo etiqueta={t("categorias.nombre")} ancho>
          <input type="text" name="nombre" maxLength={60} value={nombre} onInput={(e) => poner_nombre(valor(e))} />
        </Campo>
        <Campo etiqueta={t("categorias.tipo")} ancho>
          <select name="tipo" value={tipo} onChange={(e) => poner_tipo(valor(e) as TipoCategoria)}>
            <option value="egreso">{t("movimientos.tipos.egreso")}</option>
            <option value="ingreso">{t("movimientos.tipos.ingreso")}</option>
          </select>
        </Campo>
      </div>
      <p class="muted chico">{t("categorias.cuentaNueva")}</p>
    </Dialogo>
  );
}

function RenombrarCategoria(props: { categoria: Categoria; alCerrar: () => void }) {
  const { ejecutar, ocupado } = usar_accion();
  const [nombre, poner_nombre] = useState(props.categoria.nombre);
  const [intentado, poner_intentado] = useState(false);
  const guardar = async () => {
    poner_intentado(true);
    if (nombre.trim() === "") return;
    if (await ejecutar(() => renombrar_categoria(props.categoria.id, nombre), t("comun.guardado"))) props.alCerrar();
  };
  return (
    <Dialogo
      titulo={t("categorias.renombrar")}
      tam="angosto"
      alCerrar={props.alCerrar}
      pie={
        <PieDialogo
          alCerrar={props.alCerrar}
          icono="check-lg"
          deshabilitado={ocupado}
          accion={() => void guardar()}
          texto={t("comun.guardar")}
        />
      }
    >
      <div class="formulario">
        <Campo
          etiqueta={t("categorias.nombre")}
          ancho
          error={intentado && nombre.trim() === "" ? t("errores.nombre_requerido") : null}
        >
          <input type="text" name="nombre" maxLength={60} value={nombre} onInput={(e) => poner_nombre(valor(e))} />
        </Campo>
      </div>
    </Dialogo>
  );
}
