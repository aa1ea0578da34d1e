// The section "Catálogo": what the user sells, with its price and its tax, by kind.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion } from "../shell/ganchos";
import { t } from "../shell/idioma";
import {
  ancho_acciones,
  ancho_etiquetas,
  ANCHO_MONTO,
  Boton,
  BotonEliminar,
  Encabezado,
  EstadoVacio,
  Etiqueta,
  FallaCarga,
  Pestanas,
  TablaLarga,
  usar_lista_paginada,
} from "../shell/kit";
import { FichaProducto } from "./FichaProducto";
import { borrar_producto, consulta_productos, type FilaProducto, type ProductoEnLista } from "./productos";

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
  const lista = usar_lista_paginada<ProductoEnLista>(consulta_productos(filtro === "todos" ? null : filtro));
  const abrir = (p: ProductoEnLista) => {
    lista.actuar_en(p);
    poner_ficha({ fila: p });
  };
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
      <FallaCarga falla={lista.falla} />
      {lista.total === 0 ? (
        <div class="tarjeta">
          <EstadoVacio icono="box-seam" titulo={t("catalogo.vacioTitulo")} texto={t("catalogo.vacioTexto")} accion={nuevo} />
        </div>
      ) : null}
      {lista.filas && lista.filas.total > 0 ? (
        <TablaLarga
          filas={lista.filas}
          clave={(p) => p.id}
          etiqueta={t("secciones.catalogo")}
          alAbrir={abrir}
          columnas={[
            { titulo: t("catalogo.nombre"), celda: (p) => p.nombre },
            {
              titulo: t("catalogo.tipo"),
              ancho: ancho_etiquetas([t("catalogo.tipo"), t("catalogo.producto"), t("catalogo.servicio")]),
              celda: (p) =>
                p.tipo === "producto" ? (
                  <Etiqueta color="azul">{t("catalogo.producto")}</Etiqueta>
                ) : (
                  <Etiqueta color="verde">{t("catalogo.servicio")}</Etiqueta>
                ),
            },
            { titulo: t("catalogo.codigo"), celda: (p) => p.codigo ?? "" },
            { titulo: t("catalogo.impuesto"), celda: (p) => p.impuesto ?? "" },
            { titulo: t("catalogo.precio"), num: true, ancho: ANCHO_MONTO, celda: (p) => dinero(p.precio_c, p.moneda) },
            {
              titulo: "",
              acciones: true,
              ancho: ancho_acciones(2),
              celda: (p) => (
                // Any button of the row marks it as the one acted on, so it stays in view after the books change.
                <div class="fila" onClickCapture={() => lista.actuar_en(p)}>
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
