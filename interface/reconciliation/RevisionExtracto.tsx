// The review of a statement file before its lines are stored: which column is each field (the user
// corrects it and the same text is parsed again, below the same header), how many lines above the
// header were passed over, the rows that could not be read, the lines read and,
// for a possible duplicate, the tick that keeps it anyway.
import { useState } from "preact/hooks";

import { centavos_a_texto } from "../ledger/valores";
import { usar_contexto } from "../shell/contexto";
import { usar_accion } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { CajaAviso, Campo, Dialogo, PieDialogo, TablaDatos } from "../shell/kit";
import { analizar_extracto, type CampoExtracto, type ExtractoLeido, type LineaLeida, type MapaColumnas } from "./analizar_extracto";
import { importar_lineas } from "./lineas_banco";

/** The fields the user maps by hand, in the order of the dialog. */
const CAMPOS_REVISION: readonly CampoExtracto[] = ["fecha", "descripcion", "monto", "debito", "credito", "referencia", "tipo"];
const ERRORES_A_LA_VISTA = 8;

/** The current mapping with one field changed; every field is named (-1 when it has no column), so a
 * field the user removed is not recognised again from the header. */
export function mapa_con_cambio(mapa: MapaColumnas, campo: CampoExtracto, indice: number): MapaColumnas {
  const completo: MapaColumnas = {};
  for (const c of CAMPOS_REVISION) completo[c] = mapa[c] ?? -1;
  completo[campo] = indice;
  return completo;
}

/** The first row errors as one line: "fila 2: fecha no válida · fila 5: …". */
export function resumen_errores(r: ExtractoLeido): string {
  return r.errores
    .slice(0, ERRORES_A_LA_VISTA)
    .map((e) => t("conciliacion.filaError", { fila: e.fila, motivo: t(`conciliacion.motivos.${e.motivo}`) }))
    .join(" · ");
}

export function RevisionExtracto(props: {
  cuenta_banco_id: string;
  archivo: string;
  texto: string;
  inicial: ExtractoLeido;
  alCerrar: () => void;
}) {
  const { avisar, error } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const [resultado, poner_resultado] = useState(props.inicial);
  const [marcadas, poner_marcadas] = useState<ReadonlySet<number>>(new Set());
  const [leyendo, poner_leyendo] = useState(false);

  const remapear = async (campo: CampoExtracto, indice: number) => {
    poner_leyendo(true);
    try {
      poner_resultado(await analizar_extracto(props.cuenta_banco_id, props.texto, mapa_con_cambio(resultado.mapa, campo, indice), resultado.encabezado));
    } catch (e) {
      avisar(error(e, "conciliacion"), "error");
    } finally {
      poner_leyendo(false);
    }
  };
  const marcar = (fila: number, si: boolean) =>
    poner_marcadas((m) => {
      const nuevo = new Set(m);
      if (si) nuevo.add(fila);
      else nuevo.delete(fila);
      return nuevo;
    });
  const guardar = async () => {
    const hecho = await ejecutar(async () => {
      const n = await importar_lineas(props.cuenta_banco_id, props.archivo, resultado.lineas, marcadas);
      avisar(t("conciliacion.guardadas", { n }), "ok");
    }, undefined, "conciliacion");
    if (hecho) props.alCerrar();
  };

  return (
    <Dialogo
      titulo={t("conciliacion.revisar", { archivo: props.archivo })}
      tam="ancho"
      alCerrar={props.alCerrar}
      pie={
        <PieDialogo
          alCerrar={props.alCerrar}
          icono="check-lg"
          deshabilitado={resultado.lineas.length === 0 || ocupado || leyendo}
          accion={guardar}
          texto={t("conciliacion.guardarLineas")}
        />
      }
    >
      <p>{t("conciliacion.columnas")}</p>
      {resultado.encabezado > 1 ? (
        <p class="chico muted">{t("conciliacion.lineasOmitidas", { n: resultado.encabezado - 1, fila: resultado.encabezado })}</p>
      ) : null}
      <div class="formulario">
        {CAMPOS_REVISION.map((campo) => (
          <Campo key={campo} etiqueta={t(`conciliacion.campos.${campo}`)}>
            <select
              name={`columna-${campo}`}
              value={String(resultado.mapa[campo] ?? -1)}
              disabled={leyendo}
              onChange={(e) => void remapear(campo, Number((e.currentTarget as HTMLSelectElement).value))}
            >
              <option value="-1">{t("conciliacion.omitir")}</option>
              {resultado.columnas.map((nombre, i) => (
                <option key={i} value={String(i)}>
                  {nombre}
                </option>
              ))}
            </select>
          </Campo>
        ))}
      </div>
      {resultado.errores.length > 0 ? (
        <CajaAviso
          clase="atencion"
          titulo={t("conciliacion.filasConError", { n: resultado.errores.length })}
          texto={resumen_errores(resultado)}
        />
      ) : null}
      {resultado.lineas.length > 0 ? (
        <TablaDatos<LineaLeida>
          filas={resultado.lineas}
          clave={(l) => l.fila}
          columnas={[
            { titulo: t("conciliacion.fila"), celda: (l) => l.fila, num: true },
            { titulo: t("movimientos.fecha"), celda: (l) => <span class="sin-corte">{l.fecha}</span>, fecha: true },
            { titulo: t("movimientos.descripcion"), celda: (l) => l.descripcion },
            { titulo: t("movimientos.monto"), celda: (l) => centavos_a_texto(l.monto_c), num: true },
            {
              titulo: "",
              acciones: true,
              celda: (l) =>
                l.duplicada ? (
                  <label class="fila sin-corte chico">
                    <input
                      type="checkbox"
                      name={`duplicada-${l.fila}`}
                      checked={marcadas.has(l.fila)}
                      onChange={(e) => marcar(l.fila, (e.currentTarget as HTMLInputElement).checked)}
                    />
                    <span>{t("conciliacion.posibleDuplicado")}</span>
                  </label>
                ) : null,
            },
          ]}
        />
      ) : null}
    </Dialogo>
  );
}
