// The tab Conciliación of Bancos y movimientos: upload the statement of one account, review how its
// columns were read and store its lines, then go through the lines one by one (read a page at a time
// as the list scrolls, filtered by state in the store).
import { useMemo, useRef, useState } from "preact/hooks";

import "./conciliacion.css";

import { leer_cuentas_banco } from "../accounts";
import { usar_contexto } from "../shell/contexto";
import { usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { invocar } from "../shell/puente";
import { Boton, CajaAviso, Campo, EstadoVacio, FallaCarga, TablaLarga, usar_lista_paginada } from "../shell/kit";
import { analizar_extracto, type ExtractoLeido } from "./analizar_extracto";
import { consulta_lineas_banco, contar_lineas_banco, ESTADOS_LINEA, type EstadoLinea, type LineaBanco } from "./lineas_banco";
import { BuscarCoincidencia, columnas_lineas } from "./LineaExtracto";
import { RevisionExtracto } from "./RevisionExtracto";

interface Revision {
  cuenta_banco_id: string;
  moneda: string;
  archivo: string;
  texto: string;
  resultado: ExtractoLeido;
}

const valor = (e: Event) => (e.currentTarget as HTMLSelectElement).value;

export function VistaConciliacion() {
  const { avisar, error, fecha } = usar_contexto();
  const cuentas = usar_carga(() => leer_cuentas_banco());
  const [cuenta_id, poner_cuenta] = useState("");
  const [estado, poner_estado] = useState<EstadoLinea | "">("pendiente");
  const [revision, poner_revision] = useState<Revision | null>(null);
  const [leyendo, poner_leyendo] = useState(false);
  const en_curso = useRef(false);
  const lista_cuentas = cuentas.datos ?? [];
  const cuenta = lista_cuentas.find((c) => c.id === cuenta_id) ?? lista_cuentas[0] ?? null;
  const consulta = useMemo(() => (cuenta ? consulta_lineas_banco(cuenta.id, estado || undefined) : null), [cuenta?.id, estado]);
  const lineas = usar_lista_paginada<LineaBanco>(consulta);
  const por_estado = usar_carga(async () => (cuenta ? contar_lineas_banco(cuenta.id) : null), [cuenta?.id]);
  const cuentas_lineas = por_estado.datos;
  const guardadas = cuentas_lineas ? cuentas_lineas.pendiente + cuentas_lineas.conciliada + cuentas_lineas.ignorada : 0;
  const [buscando, poner_buscando] = useState<LineaBanco | null>(null);

  // The file is read by the host (a cancelled dialog gives null) and parsed here; the button stays
  // disabled meanwhile, so a second click cannot open a second dialog.
  const subir = async () => {
    if (!cuenta || en_curso.current) return;
    en_curso.current = true;
    poner_leyendo(true);
    try {
      const leido = await invocar("cuenzo_leer_texto");
      if (!leido) return;
      const [archivo, texto] = leido;
      const resultado = await analizar_extracto(cuenta.id, texto);
      poner_revision({ cuenta_banco_id: cuenta.id, moneda: cuenta.moneda, archivo, texto, resultado });
    } catch (e) {
      avisar(error(e, "conciliacion"), "error");
    } finally {
      en_curso.current = false;
      poner_leyendo(false);
    }
  };

  if (cuentas.datos && lista_cuentas.length === 0) {
    return (
      <div class="tarjeta">
        <EstadoVacio icono="bank" titulo={t("cuentas.vacioTitulo")} texto={t("conciliacion.sinCuentas")} />
      </div>
    );
  }
  return (
    <div class="vista-conciliacion">
      <CajaAviso clase="info" titulo={t("conciliacion.queEs")} texto={t("conciliacion.queEsTexto")} />
      <FallaCarga falla={cuentas.falla} />
      <div class="filtros">
        <Campo etiqueta={t("movimientos.cuenta")}>
          <select name="conciliacion-cuenta" value={cuenta?.id ?? ""} onChange={(e) => poner_cuenta(valor(e))}>
            {lista_cuentas.map((c) => (
              <option key={c.id} value={c.id}>
                {c.nombre}
              </option>
            ))}
          </select>
        </Campo>
        <Campo etiqueta={t("comun.estado")}>
          <select name="conciliacion-estado" value={estado} onChange={(e) => poner_estado(valor(e) as EstadoLinea | "")}>
            {ESTADOS_LINEA.map((s) => (
              <option key={s} value={s}>
                {t(`estados.${s}`)}
              </option>
            ))}
            <option value="">{t("comun.todas")}</option>
          </select>
        </Campo>
        <Boton tipo="primario" icono="upload" deshabilitado={!cuenta || leyendo} accion={() => void subir()}>
          {t("conciliacion.subir")}
        </Boton>
      </div>
      <FallaCarga falla={lineas.falla ?? por_estado.falla} />
      {lineas.total === 0 && cuentas_lineas ? (
        <div class="tarjeta">
          {guardadas === 0 ? (
            <EstadoVacio icono="list-check" titulo={t("conciliacion.vacioTitulo")} texto={t("conciliacion.vacioTexto")} />
          ) : estado === "pendiente" ? (
            <EstadoVacio icono="check-circle" titulo={t("conciliacion.todoConciliadoTitulo")} texto={t("conciliacion.todoConciliadoTexto")} />
          ) : (
            <EstadoVacio icono="list-check" titulo={t("conciliacion.ningunaEnEstado")} />
          )}
        </div>
      ) : null}
      {cuenta && lineas.filas && lineas.total !== 0 ? (
        <div class="lineas-extracto">
          <TablaLarga
            filas={lineas.filas}
            clave={(l) => l.id}
            etiqueta={t("bancos.conciliacion")}
            columnas={columnas_lineas(
              cuenta.moneda,
              fecha,
              (l) => {
                lineas.actuar_en(l);
                poner_buscando(l);
              },
              lineas.actuar_en,
            )}
          />
        </div>
      ) : null}
      {buscando && cuenta ? <BuscarCoincidencia linea={buscando} moneda={cuenta.moneda} alCerrar={() => poner_buscando(null)} /> : null}
      {revision ? (
        <RevisionExtracto
          cuenta_banco_id={revision.cuenta_banco_id}
          moneda={revision.moneda}
          archivo={revision.archivo}
          texto={revision.texto}
          inicial={revision.resultado}
          alCerrar={() => poner_revision(null)}
        />
      ) : null}
    </div>
  );
}
