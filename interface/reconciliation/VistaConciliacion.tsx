// The tab Conciliación of Bancos y movimientos: upload the statement of one account, review how its
// columns were read and store its lines, then go through the lines one by one.
import { useRef, useState } from "preact/hooks";

import "./conciliacion.css";

import { leer_cuentas_banco } from "../accounts";
import { usar_contexto } from "../shell/contexto";
import { usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { invocar } from "../shell/puente";
import { Boton, CajaAviso, Campo, EstadoVacio, FallaCarga } from "../shell/kit";
import { analizar_extracto, type ExtractoLeido } from "./analizar_extracto";
import { contar_lineas_banco, ESTADOS_LINEA, leer_lineas_banco, type EstadoLinea } from "./lineas_banco";
import { LineaExtracto } from "./LineaExtracto";
import { RevisionExtracto } from "./RevisionExtracto";

interface Revision {
  cuenta_banco_id: string;
  archivo: string;
  texto: string;
  resultado: ExtractoLeido;
}

const valor = (e: Event) => (e.currentTarget as HTMLSelectElement).value;

export function VistaConciliacion() {
  const { avisar, error } = usar_contexto();
  const cuentas = usar_carga(() => leer_cuentas_banco());
  const [cuenta_id, poner_cuenta] = useState("");
  const [estado, poner_estado] = useState<EstadoLinea | "">("pendiente");
  const [revision, poner_revision] = useState<Revision | null>(null);
  const [leyendo, poner_leyendo] = useState(false);
  const en_curso = useRef(false);
  const lista_cuentas = cuentas.datos ?? [];
  const cuenta = lista_cuentas.find((c) => c.id === cuenta_id) ?? lista_cuentas[0] ?? null;
  const lineas = usar_carga(
    async () => {
      if (!cuenta) return { lista: [], cuentas: null };
      const [lista, cuentas] = await Promise.all([leer_lineas_banco(cuenta.id, estado || undefined), contar_lineas_banco(cuenta.id)]);
      return { lista, cuentas };
    },
    [cuenta?.id, estado],
  );
  const lista_lineas = lineas.datos?.lista ?? null;
  const cuentas_lineas = lineas.datos?.cuentas;
  const guardadas = cuentas_lineas ? cuentas_lineas.pendiente + cuentas_lineas.conciliada + cuentas_lineas.ignorada : 0;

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
      poner_revision({ cuenta_banco_id: cuenta.id, archivo, texto, resultado });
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
      <FallaCarga falla={lineas.falla} />
      {lista_lineas && lista_lineas.length === 0 ? (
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
      {cuenta && lista_lineas && lista_lineas.length > 0 ? (
        <div class="lineas-extracto">
          {lista_lineas.map((l) => (
            <LineaExtracto key={l.id} linea={l} moneda={cuenta.moneda} />
          ))}
        </div>
      ) : null}
      {revision ? (
        <RevisionExtracto
          cuenta_banco_id={revision.cuenta_banco_id}
          archivo={revision.archivo}
          texto={revision.texto}
          inicial={revision.resultado}
          alCerrar={() => poner_revision(null)}
        />
      ) : null}
    </div>
  );
}
