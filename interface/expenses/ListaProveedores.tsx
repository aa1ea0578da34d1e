// The tab "Proveedores": the suppliers, archived ones on request, edited in the shared contact card.
import { useState } from "preact/hooks";

import { FichaContacto } from "../sales/contacto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, Casilla, EstadoVacio, FallaCarga, TablaDatos } from "../shell/kit";
import {
  archivar_proveedor,
  guardar_proveedor,
  hay_proveedores_archivados,
  leer_proveedores,
  type FilaProveedor,
} from "./proveedores";

export function ListaProveedores() {
  const { ejecutar, ocupado } = usar_accion();
  const [archivados, poner_archivados] = useState(false);
  const carga = usar_carga(() => Promise.all([leer_proveedores(archivados), hay_proveedores_archivados()]), [archivados]);
  // undefined: closed; null: a new supplier; a row: that supplier.
  const [ficha, poner_ficha] = useState<FilaProveedor | null | undefined>(undefined);
  const filas = carga.datos?.[0] ?? null;
  const todos_archivados = !archivados && carga.datos?.[1] === true;

  return (
    <div>
      <div class="fila entre">
        <Casilla etiqueta={t("clientes.verArchivados")} name="ver-archivados" valor={archivados} alCambiar={poner_archivados} />
        <Boton tipo="primario" icono="plus-lg" accion={() => poner_ficha(null)}>
          {t("contactos.proveedor.nuevo")}
        </Boton>
      </div>
      <FallaCarga falla={carga.falla} />
      {filas && filas.length === 0 ? (
        <div class="tarjeta">
          {todos_archivados ? (
            <EstadoVacio icono="archive" titulo={t("proveedores.todosArchivados")} texto={t("proveedores.todosArchivadosTexto")} />
          ) : (
            <EstadoVacio icono="people" titulo={t("proveedores.vacioTitulo")} texto={t("proveedores.vacioTexto")} />
          )}
        </div>
      ) : null}
      {filas && filas.length > 0 ? (
        <TablaDatos
          filas={filas}
          clave={(p) => p.id}
          alAbrir={(p) => poner_ficha(p)}
          columnas={[
            { titulo: t("contactos.nombre"), celda: (p) => p.nombre },
            { titulo: t("contactos.identificacion"), celda: (p) => p.identificacion ?? "" },
            { titulo: t("contactos.correo"), celda: (p) => p.correo ?? "" },
            { titulo: t("contactos.telefono"), celda: (p) => p.telefono ?? "" },
            { titulo: t("contactos.diasCredito"), num: true, celda: (p) => p.dias_credito },
            {
              titulo: "",
              acciones: true,
              celda: (p) => (
                <div class="fila">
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
