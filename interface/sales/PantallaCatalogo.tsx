// The section "Catálogo": what the user sells, with its price and its tax, by kind.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, BotonEliminar, Encabezado, EstadoVacio, Etiqueta, FallaCarga, Pestanas, TablaDatos } from "../shell/kit";
import { FichaProducto } from "./FichaProducto";
import { borrar_producto, leer_productos, type FilaProducto } from "./productos";
import { leer_tasas } from "./tasas";

type Filtro = "todos" | "producto" | "servicio";
const FILTROS: { valor: Filtro; clave: string }[] = [
  { valor: "todos", clave: "catalogo.todos" },
  { valor: "producto", clave: "catalogo.productos" },
  { valor: "servicio", clave: "catalogo.servicios" },
];

export function PantallaCatalogo() {
  const { dinero } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const [filtro, poner_filtro] = useState<Filtro>("todos");
  const [ficha, poner_ficha] = useState<{ fila: FilaProducto | null } | null>(null);
  const carga = usar_carga(() => Promise.all([leer_productos(), leer_tasas(false)]));
  const productos = carga.datos?.[0] ?? null;
  const nombres_tasa = new Map((carga.datos?.[1] ?? []).map((r) => [r.id, r.nombre]));
  const filas = (productos ?? []).filter((p) => filtro === "todos" || p.tipo === filtro);
  const nuevo = (
    <Boton tipo="primario" icono="plus-lg" accion={() => poner_ficha({ fila: null })}>
      {t("catalogo.nuevo")}
    </Boton>
  );

  return (
    <div>
      <Encabezado titulo={t("secciones.catalogo")} texto={t("catalogo.texto")} acciones={nuevo} />
      <Pestanas
        opciones={FILTROS.map((f) => ({ valor: f.valor, texto: t(f.clave) }))}
        valor={filtro}
        alCambiar={poner_filtro}
      />
      <FallaCarga falla={carga.falla} />
      {productos && filas.length === 0 ? (
        <div class="tarjeta">
          <EstadoVacio icono="box-seam" titulo={t("catalogo.vacioTitulo")} texto={t("catalogo.vacioTexto")} accion={nuevo} />
        </div>
      ) : null}
      {filas.length > 0 ? (
        <TablaDatos
          filas={filas}
          clave={(p) => p.id}
          alAbrir={(p) => poner_ficha({ fila: p })}
          columnas={[
            { titulo: t("catalogo.nombre"), celda: (p) => p.nombre },
            {
              titulo: t("catalogo.tipo"),
              celda: (p) =>
                p.tipo === "producto" ? (
                  <Etiqueta color="azul">{t("catalogo.producto")}</Etiqueta>
                ) : (
                  <Etiqueta color="verde">{t("catalogo.servicio")}</Etiqueta>
                ),
            },
            { titulo: t("catalogo.codigo"), celda: (p) => p.codigo ?? "" },
            { titulo: t("catalogo.impuesto"), celda: (p) => (p.impuesto_id ? (nombres_tasa.get(p.impuesto_id) ?? "") : "") },
            { titulo: t("catalogo.precio"), num: true, celda: (p) => dinero(p.precio_c, p.moneda) },
            {
              titulo: "",
              acciones: true,
              celda: (p) => (
                <div class="fila">
                  <Boton tipo="fantasma" chico icono="pencil" etiqueta={t("comun.editar")} accion={() => poner_ficha({ fila: p })} />
                  <BotonEliminar
                    deshabilitado={ocupado}
                    accion={() => void ejecutar(() => borrar_producto(p.id), t("comun.eliminado"))}
                  />
                </div>
              ),
            },
          ]}
        />
      ) : null}
      {ficha ? <FichaProducto fila={ficha.fila} alCerrar={() => poner_ficha(null)} /> : null}
    </div>
  );
}
