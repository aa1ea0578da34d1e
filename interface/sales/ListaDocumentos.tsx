// The list of one document type with its filters and the actions each document offers in its state,
// read from the store a page at a time (its filters and search answered there) and drawn by the long
// table; the row acted on stays in view after its action.
import { useState } from "preact/hooks";

import { hoy } from "../ledger/fechas";
import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import {
  ancho_acciones,
  ancho_textos,
  ancho_etiquetas,
  ancho_fechas,
  ANCHO_MONTO,
  Boton,
  BotonEliminar,
  Campo,
  ConfirmarConMotivo,
  EstadoVacio,
  Etiqueta,
  FallaCarga,
  TablaLarga,
  usar_lista_paginada,
  type Columna,
} from "../shell/kit";
import { estado_visible, type FilaDocumento, type TipoDocumento } from "./documento_fila";
import {
  anular_factura,
  anular_nota_credito,
  borrar_documento,
  cambiar_estado_cotizacion,
  convertir_cotizacion,
  emitir_factura,
  emitir_nota_credito,
} from "./documentos";
import { AplicarSaldo } from "./AplicarSaldo";
import { DocumentoImpreso } from "./DocumentoImpreso";
import { EditorDocumento } from "./EditorDocumento";
import { RegistrarCobro } from "./RegistrarCobro";
import { abre_editor, acciones_documento, COLORES_ESTADO, FILTROS_ESTADO } from "./editor_documento";
import { consulta_documentos, hay_documentos } from "./lista_documentos";
import { saldo_documento } from "./saldo_factura";

/** The most row buttons a document of each type shows at once (a draft quote's six). */
const BOTONES: Record<TipoDocumento, number> = { factura: 4, cotizacion: 6, nota_credito: 4 };

interface Editor {
  tipo: TipoDocumento;
  id?: string;
  referencia?: FilaDocumento;
  convertida?: boolean;
}

const SIN_FILAS: FilaDocumento[] = [];

export function ListaDocumentos(props: { tipo: TipoDocumento }) {
  const { dinero, fecha } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const hay = usar_carga(() => hay_documentos(props.tipo), [props.tipo]);
  const [estado, poner_estado] = useState("todas");
  const [buscar, poner_buscar] = useState("");
  const dia = hoy();
  const lista = usar_lista_paginada<FilaDocumento>(consulta_documentos(props.tipo, estado, buscar, dia));
  const [editor, poner_editor] = useState<Editor | null>(null);
  const [anulando, poner_anulando] = useState<FilaDocumento | null>(null);
  const [viendo, poner_viendo] = useState<string | null>(null);
  const [cobrando, poner_cobrando] = useState<FilaDocumento | null>(null);
  const [aplicando, poner_aplicando] = useState<FilaDocumento | null>(null);
  const nuevo = (
    <Boton tipo="primario" icono="plus-lg" accion={() => poner_editor({ tipo: props.tipo })}>
      {t(`documentos.${props.tipo}.nuevo`)}
    </Boton>
  );

  const acciones = (d: FilaDocumento) => {
    const a = acciones_documento(d);
    return (
      // Any button of the row marks it as the one acted on, so it stays in view after the books change.
      <div class="fila" onClickCapture={() => lista.actuar_en(d)}>
        {a.ver ? (
          <Boton tipo="fantasma" chico icono="printer" etiqueta={t("documentos.ver")} accion={() => poner_viendo(d.id)} />
        ) : null}
        {a.editar ? (
          <Boton tipo="fantasma" chico icono="pencil" etiqueta={t("comun.editar")} accion={() => poner_editor({ tipo: d.tipo, id: d.id })} />
        ) : null}
        {a.emitir ? (
          <Boton
            tipo="primario"
            chico
            icono="send"
            deshabilitado={ocupado}
            accion={() =>
              void ejecutar(
                () => (d.tipo === "factura" ? emitir_factura(d.id) : emitir_nota_credito(d.id)),
                t("documentos.emitida"),
              )
            }
          >
            {t("documentos.emitir")}
          </Boton>
        ) : null}
        {a.cobrar ? (
          <Boton tipo="primario" chico icono="cash-coin" accion={() => poner_cobrando(d)}>
            {t("cobros.cobrar")}
          </Boton>
        ) : null}
        {a.aplicarSaldo ? (
          <Boton chico icono="wallet2" accion={() => poner_aplicando(d)}>
            {t("documentos.aplicarSaldo")}
          </Boton>
        ) : null}
        {a.notaCredito ? (
          <Boton chico icono="arrow-down-left" accion={() => poner_editor({ tipo: "nota_credito", referencia: d })}>
            {t("documentos.notaCredito")}
          </Boton>
        ) : null}
        {a.marcarEnviada ? (
          <Boton
            chico
            icono="send"
            deshabilitado={ocupado}
            accion={() => void ejecutar(() => cambiar_estado_cotizacion(d.id, "enviada"), t("comun.guardado"))}
          >
            {t("documentos.marcarEnviada")}
          </Boton>
        ) : null}
        {a.aceptarRechazar ? (
          <>
            <Boton
              chico
              icono="check-lg"
              deshabilitado={ocupado}
              accion={() => void ejecutar(() => cambiar_estado_cotizacion(d.id, "aceptada"), t("comun.guardado"))}
            >
              {t("documentos.aceptar")}
            </Boton>
            <Boton
              chico
              icono="x-lg"
              deshabilitado={ocupado}
              accion={() => void ejecutar(() => cambiar_estado_cotizacion(d.id, "rechazada"), t("comun.guardado"))}
            >
              {t("documentos.rechazar")}
            </Boton>
          </>
        ) : null}
        {a.convertir ? (
          <Boton
            tipo="primario"
            chico
            icono="receipt"
            deshabilitado={ocupado}
            accion={() => {
              let nueva = "";
              void ejecutar(async () => {
                nueva = await convertir_cotizacion(d.id);
              }, t("documentos.convertida")).then((hecho) => hecho && poner_editor({ tipo: "factura", id: nueva, convertida: true }));
            }}
          >
            {t("documentos.convertir")}
          </Boton>
        ) : null}
        {a.eliminar ? (
          <BotonEliminar
            deshabilitado={ocupado}
            accion={() => void ejecutar(() => borrar_documento(d.id), t("comun.eliminado"))}
          />
        ) : null}
        {a.anular ? (
          <Boton tipo="fantasma" chico icono="x-circle" deshabilitado={ocupado} accion={() => poner_anulando(d)}>
            {t("documentos.anular")}
          </Boton>
        ) : null}
      </div>
    );
  };

  const columnas: Columna<FilaDocumento>[] = [
    {
      titulo: t("documentos.numero"),
      fecha: true,
      ancho: ancho_textos([t("documentos.numero"), t("documentos.borrador"), "FAC-00000"], 14),
      celda: (d) => d.numero ?? <span class="muted">{t("documentos.borrador")}</span>,
    },
    { titulo: t("documentos.cliente"), celda: (d) => d.cliente },
    {
      titulo: t("comun.estado"),
      ancho: ancho_etiquetas(FILTROS_ESTADO[props.tipo].filter((e) => e !== "todas").map((e) => t(`estados.${e}`))),
      celda: (d) => {
        const e = estado_visible(d, dia);
        return <Etiqueta color={COLORES_ESTADO[e] ?? "gris"}>{t(`estados.${e}`)}</Etiqueta>;
      },
    },
    { titulo: t("documentos.fecha"), fecha: true, ancho: ancho_fechas(fecha), celda: (d) => fecha(d.fecha) },
  ];
  if (props.tipo !== "nota_credito") {
    columnas.push({
      titulo: t(props.tipo === "cotizacion" ? "documentos.validaHasta" : "documentos.vence"),
      fecha: true,
      ancho: ancho_fechas(fecha),
      celda: (d) => fecha(d.vence),
    });
  }
  columnas.push({ titulo: t("documentos.total"), num: true, ancho: ANCHO_MONTO, celda: (d) => dinero(d.total_c, d.moneda) });
  if (props.tipo === "factura") {
    columnas.push({
      titulo: t("documentos.saldo"),
      num: true,
      ancho: ANCHO_MONTO,
      celda: (d) => (d.estado === "anulada" ? "—" : dinero(saldo_documento(d), d.moneda)),
    });
  }
  if (props.tipo === "nota_credito") {
    columnas.push({
      titulo: t("documentos.disponible"),
      num: true,
      ancho: ANCHO_MONTO,
      celda: (d) => (d.estado === "emitida" ? dinero(saldo_documento(d), d.moneda) : "—"),
    });
  }
  columnas.push({ titulo: "", acciones: true, ancho: ancho_acciones(BOTONES[props.tipo]), celda: acciones });

  return (
    <div>
      <FallaCarga falla={hay.falla ?? lista.falla} />
      {hay.datos === false ? (
        <div class="tarjeta">
          <EstadoVacio
            icono="receipt"
            titulo={t(`documentos.${props.tipo}.vacioTitulo`)}
            texto={t(`documentos.${props.tipo}.vacioTexto`)}
            accion={nuevo}
          />
        </div>
      ) : null}
      {hay.datos === true ? (
        <>
          <div class="filtros">
            <Campo etiqueta={t("comun.estado")}>
              <select value={estado} onChange={(e) => poner_estado((e.currentTarget as HTMLSelectElement).value)}>
                {FILTROS_ESTADO[props.tipo].map((o) => (
                  <option key={o} value={o}>
                    {t(`estados.${o}`)}
                  </option>
                ))}
              </select>
            </Campo>
            <Campo etiqueta={t("comun.buscar")}>
              <input type="search" value={buscar} onInput={(e) => poner_buscar((e.currentTarget as HTMLInputElement).value)} />
            </Campo>
            <span class="espacio" />
            {nuevo}
          </div>
          <TablaLarga
            filas={lista.filas ?? SIN_FILAS}
            clave={(d) => d.id}
            etiqueta={t(`ajustes.numeracion.${props.tipo}`)}
            alAbrir={(d) => (abre_editor(d) ? poner_editor({ tipo: d.tipo, id: d.id }) : poner_viendo(d.id))}
            columnas={columnas}
          />
        </>
      ) : null}
      {editor ? (
        <EditorDocumento
          tipo={editor.tipo}
          id={editor.id}
          referencia={editor.referencia}
          convertida={editor.convertida}
          alCerrar={() => poner_editor(null)}
        />
      ) : null}
      {viendo ? <DocumentoImpreso id={viendo} alCerrar={() => poner_viendo(null)} /> : null}
      {cobrando ? <RegistrarCobro factura={cobrando} alCerrar={() => poner_cobrando(null)} /> : null}
      {aplicando ? <AplicarSaldo nota={aplicando} alCerrar={() => poner_aplicando(null)} /> : null}
      {anulando ? (
        <ConfirmarConMotivo
          peligro
          titulo={t("documentos.anularTitulo", { numero: anulando.numero ?? "" })}
          texto={t(anulando.aplicado_c > 0 && anulando.tipo === "factura" ? "documentos.anularConCobros" : "documentos.anularTexto")}
          boton={t("documentos.anular")}
          pideMotivo={{ etiqueta: t("documentos.motivoAnulacion"), minimo: 5 }}
          alConfirmar={(motivo) =>
            void ejecutar(
              () => (anulando.tipo === "factura" ? anular_factura(anulando.id, motivo) : anular_nota_credito(anulando.id, motivo)),
              t("documentos.anulada"),
            )
          }
          alCerrar={() => poner_anulando(null)}
        />
      ) : null}
    </div>
  );
}
