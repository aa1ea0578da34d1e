// The section "Clientes": who the user sells to, what each one owes, and archive instead of delete.
import { useState } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { antes_de_punto, t } from "../shell/idioma";
import {
  Boton,
  BotonEliminar,
  Campo,
  Casilla,
  ConfirmarConMotivo,
  Encabezado,
  EstadoVacio,
  Etiqueta,
  FallaCarga,
  TablaDatos,
} from "../shell/kit";
import {
  borrar_cliente,
  hay_clientes_archivados,
  leer_clientes,
  leer_saldos_clientes,
  restaurar_cliente,
  type FilaCliente,
} from "./clientes";
import { FichaContacto } from "./contacto";

/** Whether a customer matches the search: its name, e-mail and identification, in lower case. */
export function cliente_coincide(c: Pick<FilaCliente, "nombre" | "correo" | "identificacion">, buscar: string): boolean {
  const texto = [c.nombre, c.correo ?? "", c.identificacion ?? ""].join(" ").toLowerCase();
  return texto.includes(buscar.toLowerCase());
}

export function PantallaClientes() {
  const { dinero, avisar } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const [archivados, poner_archivados] = useState(false);
  const [buscar, poner_buscar] = useState("");
  const [ficha, poner_ficha] = useState<{ fila: FilaCliente | null } | null>(null);
  const [a_eliminar, poner_a_eliminar] = useState<FilaCliente | null>(null);
  const carga = usar_carga(
    () => Promise.all([leer_clientes(archivados), leer_saldos_clientes(), hay_clientes_archivados()]),
    [archivados],
  );
  const clientes = carga.datos?.[0] ?? null;
  const saldos = carga.datos?.[1] ?? [];
  // The switch stays while archived customers exist, also when every customer is archived.
  const con_filtros = clientes !== null && (clientes.length > 0 || archivados || carga.datos?.[2] === true);
  const saldo_de = (id: string) => {
    const suyos = saldos.filter((s) => s.cliente_id === id && s.saldo_c !== 0);
    return suyos.length === 0 ? "—" : suyos.map((s) => dinero(s.saldo_c, s.moneda)).join(" · ");
  };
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
  const todos_archivados = !archivados && carga.datos?.[2] === true;
  const filas = (clientes ?? []).filter((c) => cliente_coincide(c, buscar));

  return (
    <div>
      <Encabezado titulo={t("secciones.clientes")} texto={t("clientes.texto")} acciones={nuevo} />
      <FallaCarga falla={carga.falla} />
      {con_filtros ? (
        <div class="filtros">
          <Campo etiqueta={t("comun.buscar")}>
            <input type="search" value={buscar} onInput={(e) => poner_buscar((e.currentTarget as HTMLInputElement).value)} />
          </Campo>
          <Casilla etiqueta={t("clientes.verArchivados")} valor={archivados} alCambiar={poner_archivados} />
        </div>
      ) : null}
      {clientes && clientes.length === 0 && !archivados ? (
        <div class="tarjeta">
          {todos_archivados ? (
            <EstadoVacio icono="archive" titulo={t("clientes.todosArchivados")} texto={t("clientes.todosArchivadosTexto")} accion={nuevo} />
          ) : (
            <EstadoVacio icono="people" titulo={t("clientes.vacioTitulo")} texto={t("clientes.vacioTexto")} accion={nuevo} />
          )}
        </div>
      ) : null}
      {clientes && (clientes.length > 0 || archivados) ? (
        <TablaDatos
          filas={filas}
          clave={(c) => c.id}
          alAbrir={(c) => poner_ficha({ fila: c })}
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
            { titulo: t("contactos.identificacion"), celda: (c) => c.identificacion ?? "" },
            { titulo: t("clientes.saldo"), num: true, celda: (c) => saldo_de(c.id) },
            {
              titulo: "",
              acciones: true,
              celda: (c) => (
                <div class="fila">
                  <Boton tipo="fantasma" chico icono="pencil" etiqueta={t("comun.editar")} accion={() => poner_ficha({ fila: c })} />
                  {c.archivado ? (
                    <Boton
                      chico
                      icono="arrow-counterclockwise"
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
