// The printable view of a sales document, in a dialog. "Imprimir o guardar en PDF" asks the web view to
// print: a copy of the document hangs directly under the page's body while the dialog is open, and the
// print rules print only that copy.
import type { ComponentChildren } from "preact";
import { createPortal } from "preact/compat";
import { useLayoutEffect } from "preact/hooks";

import { usar_contexto } from "../shell/contexto";
import { usar_carga } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Dialogo, FallaCarga, PieDialogo } from "../shell/kit";
import { leer_documento, leer_lineas_documento, type FilaDocumento, type FilaLineaDocumento } from "./documento_fila";
import { leer_cliente_impreso, unir_partes, type ClienteImpreso } from "./documento_impreso";
import { saldo_documento } from "./saldo_factura";
import "./documento_impreso.css";

const CLASE_IMPRESION = "imprime-documento";

/** The print copy: its children under the page's body, marked so that the print rules print only it. */
function HojaImpresion(props: { children?: ComponentChildren }) {
  // Marked as soon as it is drawn (not after the next frame): a print may come right away.
  useLayoutEffect(() => {
    document.body.classList.add(CLASE_IMPRESION);
    return () => document.body.classList.remove(CLASE_IMPRESION);
  }, []);
  return createPortal(<div class="hoja-impresion">{props.children}</div>, document.body);
}

function Documento(props: { d: FilaDocumento; lineas: FilaLineaDocumento[]; cliente: ClienteImpreso | null }) {
  const { ajustes, dinero, fecha } = usar_contexto();
  const { d, lineas, cliente } = props;
  const empresa = ajustes.empresa;
  const numero = d.numero ?? t("documentos.borrador");
  const monto = (c: number) => dinero(c, d.moneda);
  // No line with a discount: no empty discount column.
  const con_descuento = lineas.some((l) => Boolean(l.descuento_pct));
  const total = (etiqueta: string, c: number) => (
    <tr>
      <td colSpan={con_descuento ? 5 : 4} class="derecha">
        {etiqueta}
      </td>
      <td class="num">{monto(c)}</td>
    </tr>
  );
  return (
    <div class="documento-impreso">
      <div class="cabecera">
        <div>
          <h1>{empresa?.nombre ?? ""}</h1>
          <div class="muted">{unir_partes([empresa?.identificacion, empresa?.direccion, empresa?.telefono, empresa?.correo])}</div>
        </div>
        <div class="derecha">
          <h1>{t(`documentos.${d.tipo}.nombre`)}</h1>
          <div>
            <strong>{numero}</strong>
          </div>
          <div class="sin-corte">
            {t("documentos.fecha")}: {fecha(d.fecha)}
          </div>
          {d.vence ? (
            <div class="sin-corte">
              {t(d.tipo === "cotizacion" ? "documentos.validaHasta" : "documentos.vence")}: {fecha(d.vence)}
            </div>
          ) : null}
        </div>
      </div>
      <div class="bloque-cliente">
        <div class="chico muted">{t("documentos.cliente")}</div>
        <strong>{cliente?.nombre ?? d.cliente}</strong>
        <div>{unir_partes([cliente?.identificacion, cliente?.correo, cliente?.telefono, cliente?.direccion])}</div>
      </div>
      <table class="tabla">
        <thead>
          <tr>
            <th>{t("documentos.descripcion")}</th>
            <th class="num">{t("documentos.cantidad")}</th>
            <th class="num">{t("documentos.precio")}</th>
            {con_descuento ? <th class="num">{t("documentos.descuento")}</th> : null}
            <th class="num">{t("documentos.impuesto")}</th>
            <th class="num">{t("documentos.totalRenglon")}</th>
          </tr>
        </thead>
        <tbody>
          {lineas.map((l) => (
            <tr key={l.id}>
              <td>{l.descripcion}</td>
              <td class="num">{l.cantidad}</td>
              <td class="num">{monto(l.precio_c)}</td>
              {con_descuento ? <td class="num">{l.descuento_pct ? `${l.descuento_pct} %` : ""}</td> : null}
              <td class="num">{`${l.tasa} %`}</td>
              <td class="num">{monto(l.total_c)}</td>
            </tr>
          ))}
        </tbody>
        <tfoot class="totales-impresos">
          {total(t("documentos.subtotal"), d.subtotal_c)}
          {total(t("documentos.impuestos"), d.impuesto_c)}
          {total(t("documentos.total"), d.total_c)}
          {d.tipo === "factura" && d.aplicado_c > 0 ? total(t("documentos.saldo"), saldo_documento(d)) : null}
        </tfoot>
      </table>
      {d.notas ? <p class="texto-libre">{d.notas}</p> : null}
      {d.terminos ? <p class="chico muted texto-libre">{d.terminos}</p> : null}
    </div>
  );
}

export function DocumentoImpreso(props: { id: string; alCerrar: () => void }) {
  const carga = usar_carga(async () => {
    const [d, lineas] = await Promise.all([leer_documento(props.id), leer_lineas_documento(props.id)]);
    return { d, lineas, cliente: d ? await leer_cliente_impreso(d.cliente_id) : null };
  }, [props.id]);
  const datos = carga.datos;
  const d = datos?.d ?? null;
  const titulo = d ? `${t(`documentos.${d.tipo}.nombre`)} ${d.numero ?? t("documentos.borrador")}` : "";
  return (
    <Dialogo
      titulo={titulo}
      tam="ancho"
      alCerrar={props.alCerrar}
      pie={
        <PieDialogo
          alCerrar={props.alCerrar}
          cerrar="cerrar"
          icono="printer"
          deshabilitado={!d}
          accion={() => window.print()}
          texto={t("documentos.imprimir")}
        />
      }
    >
      <FallaCarga falla={carga.falla} />
      {d && datos ? (
        <>
          <Documento d={d} lineas={datos.lineas} cliente={datos.cliente} />
          <HojaImpresion>
            <Documento d={d} lineas={datos.lineas} cliente={datos.cliente} />
          </HojaImpresion>
        </>
      ) : null}
    </Dialogo>
  );
}
