// The section "Clientes": who the user sells to, what each one owes, and archive instead of delete.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { antes_de_punto, t } from "../shell/idioma";
import {
  ancho_acciones,
  ANCHO_MONTO,
  Boton,
  BotonEliminar,
  Campo,
  Casilla,
  ConfirmarConMotivo,
  Encabezado,
  EstadoVacio,
  Etiqueta,
  FallaCarga,
  TablaLarga,
  usar_lista_paginada,
} from "../shell/kit";
import { borrar_cliente, con_saldos, consulta_clientes, hay_clientes, restaurar_cliente, type ClienteConSaldos, type FilaCliente } from "./clientes";
import { FichaContacto } from "./contacto";

const SIN_FILAS: ClienteConSaldos[] = [];
/** The balances' column: room for two currencies side by side (colones and dollars, the usual pair); a
 * third is cut with an ellipsis and shown whole in its tooltip. */
const ANCHO_SALDOS = `calc(2 * ${ANCHO_MONTO})`;

export function PantallaClientes() {
  const { dinero, avisar } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const [archivados, poner_archivados] = useState(false);
  const [buscar, poner_buscar] = useState("");
  const [ficha, poner_ficha] = useState<{ fila: FilaCliente | null } | null>(null);
  const [a_eliminar, poner_a_eliminar] = useState<FilaCliente | null>(null);
  const carga = usar_carga(hay_clientes);
  const lista = usar_lista_paginada<ClienteConSaldos>(consulta_clientes(archivados, buscar), (f) => con_saldos(f as FilaCliente[]));
  const hay = carga.datos;
  // The switch stays while archived customers exist, also when every customer is archived.
  const con_filtros = hay !== null && (hay.activos || hay.archivados || archivados);
  const saldo_de = (c: ClienteConSaldos) =>
    c.saldos.length === 0 ? "—" : c.saldos.map((s) => dinero(s.saldo_c, s.moneda)).join(" · ");
  const nuevo = (
    <Boton tipo="primario" icono="plus-lg" accion={() => poner_ficha({ fila: null })}>
      {t("contactos.cliente.nuevo")}
    </Boton>
  );
  // A customer with documents is archived instead: a success, said as what happened.
  const eliminar = (c: FilaCliente) =>
    void ejecutar(async () => {
      const r = await borrar_cliente(c.id);
      if (r === "archivado") avisar(t("errores.cliente_archivado"), "info");
      else avisar(t("comun.eliminado"), "ok");
    });
  // Archived customers exist but none is shown: the list is not empty, it is all archived.
  const todos_archivados = !archivados && hay?.archivados === true;
  const vacia = hay !== null && !hay.activos && !archivados;

  return (
    <div>
      <Encabezado titulo={t("secciones.clientes")} texto={t("clientes.texto")} acciones={nuevo} />
      <FallaCarga falla={carga.falla ?? lista.falla} />
      {con_filtros ? (
        <div class="filtros">
          <Campo etiqueta={t("comun.buscar")}>
            <input type="search" value={buscar} onInput={(e) => poner_buscar((e.currentTarget as HTMLInputElement).value)} />
          </Campo>
          <Casilla etiqueta={t("clientes.verArchivados")} valor={archivados} alCambiar={poner_archivados} />
        </div>
      ) : null}
      {vacia ? (
        <div class="tarjeta">
          {todos_archivados ? (
            <EstadoVacio icono="archive" titulo={t("clientes.todosArchivados")} texto={t("clientes.todosArchivadosTexto")} accion={nuevo} />
          ) : (
            <EstadoVacio icono="people" titulo={t("clientes.vacioTitulo")} texto={t("clientes.vacioTexto")} accion={nuevo} />
          )}
        </div>
      ) : null}
      {hay !== null && !vacia ? (
        <TablaLarga
          filas={lista.filas ?? SIN_FILAS}
          clave={(c) => c.id}
          etiqueta={t("secciones.clientes")}
          alAbrir={(c) => {
            lista.actuar_en(c);
            poner_ficha({ fila: c });
          }}
          columnas={[
            {
              titulo: t("contactos.nombre"),
              celda: (c) => (
                <>
                  {c.nombre} {c.archivado ? <Etiqueta>{t("clientes.archivado")}</Etiqueta> : null}
                </>
              ),
            },
            { titulo: t("contactos.correo"), celda: (c) => c.correo ?? "" },
            { titulo: t("contactos.identificacion"), ancho: "16%", celda: (c) => c.identificacion ?? "" },
            { titulo: t("clientes.saldo"), num: true, ancho: ANCHO_SALDOS, celda: saldo_de },
            {
              titulo: "",
              acciones: true,
              ancho: ancho_acciones(2),
              celda: (c) => (
                // Any button of the row marks it as the one acted on, so it stays in view after the books change.
                <div class="fila" onClickCapture={() => lista.actuar_en(c)}>
                  <Boton tipo="fantasma" chico icono="pencil" etiqueta={t("comun.editar")} accion={() => poner_ficha({ fila: c })} />
                  {c.archivado ? (
                    <Boton
                      chico
                      icono="arrow-counterclockwise"
                      etiqueta={t("clientes.restaurar")}
                      deshabilitado={ocupado}
                      accion={() => void ejecutar(() => restaurar_cliente(c.id), t("comun.guardado"))}
                    >
                      {t("clientes.restaurar")}
                    </Boton>
                  ) : (
                    <BotonEliminar deshabilitado={ocupado} accion={() => poner_a_eliminar(c)} />
                  )}
                </div>
              ),
            },
          ]}
        />
      ) : null}
      {a_eliminar ? (
        <ConfirmarConMotivo
          titulo={t("clientes.eliminarTitulo")}
          texto={t("clientes.eliminarTexto", { nombre: antes_de_punto(a_eliminar.nombre) })}
          boton={t("comun.eliminar")}
          peligro
          alConfirmar={() => eliminar(a_eliminar)}
          alCerrar={() => poner_a_eliminar(null)}
        />
      ) : null}
      {ficha ? <FichaContacto clase="cliente" inicial={ficha.fila} alCerrar={() => poner_ficha(null)} /> : null}
    </div>
  );
}
