// The tab "Proveedores": the suppliers, archived ones on request, edited in the shared contact card.
import { useState } from "preact/hooks";

import { FichaContacto } from "../sales/contacto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { ancho_acciones, ancho_etiquetas, Boton, Casilla, EstadoVacio, FallaCarga, TablaLarga, usar_lista_paginada } from "../shell/kit";
import { archivar_proveedor, consulta_proveedores, guardar_proveedor, hay_proveedores_archivados, type FilaProveedor } from "./proveedores";

export function ListaProveedores() {
  const { ejecutar, ocupado } = usar_accion();
  const [archivados, poner_archivados] = useState(false);
  const carga = usar_carga(hay_proveedores_archivados);
  const lista = usar_lista_paginada<FilaProveedor>(consulta_proveedores(archivados));
  // undefined: closed; null: a new supplier; a row: that supplier.
  const [ficha, poner_ficha] = useState<FilaProveedor | null | undefined>(undefined);
  const todos_archivados = !archivados && carga.datos === true;
  const abrir = (p: FilaProveedor) => {
    lista.actuar_en(p);
    poner_ficha(p);
  };

  return (
    <div>
      <div class="fila entre">
        <Casilla etiqueta={t("clientes.verArchivados")} name="ver-archivados" valor={archivados} alCambiar={poner_archivados} />
        <Boton tipo="primario" icono="plus-lg" accion={() => poner_ficha(null)}>
          {t("contactos.proveedor.nuevo")}
        </Boton>
      </div>
      <FallaCarga falla={carga.falla ?? lista.falla} />
      {lista.total === 0 ? (
        <div class="tarjeta">
          {todos_archivados ? (
            <EstadoVacio icono="archive" titulo={t("proveedores.todosArchivados")} texto={t("proveedores.todosArchivadosTexto")} />
          ) : (
            <EstadoVacio icono="people" titulo={t("proveedores.vacioTitulo")} texto={t("proveedores.vacioTexto")} />
          )}
        </div>
      ) : null}
      {lista.filas && lista.filas.total > 0 ? (
        <TablaLarga
          filas={lista.filas}
          clave={(p) => p.id}
          etiqueta={t("gastos.proveedores")}
          alAbrir={abrir}
          columnas={[
            { titulo: t("contactos.nombre"), celda: (p) => p.nombre },
            { titulo: t("contactos.identificacion"), ancho: "15%", celda: (p) => p.identificacion ?? "" },
            { titulo: t("contactos.correo"), celda: (p) => p.correo ?? "" },
            { titulo: t("contactos.telefono"), ancho: "13%", celda: (p) => p.telefono ?? "" },
            { titulo: t("contactos.diasCredito"), num: true, ancho: ancho_etiquetas([t("contactos.diasCredito")]), celda: (p) => p.dias_credito },
            {
              titulo: "",
              acciones: true,
              ancho: ancho_acciones(2),
              celda: (p) => (
                // Any button of the row marks it as the one acted on, so it stays in view after the books change.
                <div class="fila" onClickCapture={() => lista.actuar_en(p)}>
                  <Boton tipo="fantasma" chico icono="pencil" etiqueta={t("comun.editar")} accion={() => poner_ficha(p)} />
                  {p.archivado ? (
                    <Boton
                      chico
                      icono="arrow-counterclockwise"
                      etiqueta={t("clientes.restaurar")}
                      deshabilitado={ocupado}
                      accion={() => void ejecutar(() => archivar_proveedor(p.id, false), t("comun.guardado"))}
                    >
                      {t("clientes.restaurar")}
                    </Boton>
                  ) : (
                    <Boton
                      chico
                      icono="archive"
                      etiqueta={t("proveedores.desactivar")}
                      deshabilitado={ocupado}
                      accion={() => void ejecutar(() => archivar_proveedor(p.id, true), t("comun.guardado"))}
                    >
                      {t("proveedores.desactivar")}
                    </Boton>
                  )}
                </div>
              ),
            },
          ]}
        />
      ) : null}
      {ficha !== undefined ? (
        <FichaContacto clase="proveedor" inicial={ficha} guardar={guardar_proveedor} alCerrar={() => poner_ficha(undefined)} />
      ) : null}
    </div>
  );
}
