// The company and invoicing tab: the company card and the numbering of documents.
import { useState } from "preact/hooks";

import { guardar_contador, leer_contadores, type FilaContador } from "../../ledger/contadores";
import { ErrorConCodigo } from "../../ledger/errores";
import type { Empresa } from "../ajustes";
import { usar_contexto } from "../contexto";
import { texto_codigo } from "../errores";
import { usar_accion, usar_carga } from "../ganchos";
import { t } from "../idioma";
import { Boton, CajaAviso, Campo } from "../kit";
import { ejemplo_numero, plazo_de_texto, PLAZO_MAXIMO, siguiente_de_texto } from "./reglas";

const valor_de = (e: Event) => (e.currentTarget as HTMLInputElement | HTMLTextAreaElement).value;

/** The five company fields as texts; a stored object may lack some (it is taken whole), they start empty. */
function cinco_campos(guardado: unknown): Empresa {
  const o = (guardado !== null && typeof guardado === "object" ? guardado : {}) as Record<string, unknown>;
  const texto = (v: unknown) => (typeof v === "string" ? v : "");
  return {
    nombre: texto(o["nombre"]),
    identificacion: texto(o["identificacion"]),
    direccion: texto(o["direccion"]),
    telefono: texto(o["telefono"]),
    correo: texto(o["correo"]),
  };
}

function TarjetaEmpresa() {
  const { ajustes, guardar } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const [empresa, poner_empresa] = useState(() => cinco_campos(ajustes.empresa));
  const [plazo, poner_plazo] = useState(() => String(ajustes.plazoPago));
  const [pie, poner_pie] = useState(() => ajustes.pieFactura);

  const campo = (clave: keyof typeof empresa, ancho = false) => (
    <Campo etiqueta={t("ajustes.empresa." + clave)} ancho={ancho}>
      <input
        type="text"
        value={empresa[clave]}
        onInput={(e) => {
          const v = valor_de(e);
          poner_empresa((previo) => ({ ...previo, [clave]: v }));
        }}
      />
    </Campo>
  );

  const enviar = () =>
    void ejecutar(async () => {
      await guardar("empresa", cinco_campos(empresa));
      const plazo_guardado = plazo_de_texto(plazo);
      await guardar("plazoPago", plazo_guardado);
      // The field shows what was kept (400 typed is saved as 365).
      poner_plazo(String(plazo_guardado));
      await guardar("pieFactura", pie);
    }, t("comun.guardado"));

  return (
    <section class="tarjeta">
      <h2>{t("ajustes.empresa.titulo")}</h2>
      <p class="muted">{t("ajustes.empresa.texto")}</p>
      <form
        class="formulario"
        onSubmit={(e) => {
          e.preventDefault();
          enviar();
        }}
      >
        {campo("nombre")}
        {campo("identificacion")}
        {campo("telefono")}
        {campo("correo")}
        {campo("direccion", true)}
        <Campo etiqueta={t("ajustes.empresa.plazo")}>
          <input type="number" min={0} max={PLAZO_MAXIMO} step={1} value={plazo} onInput={(e) => poner_plazo(valor_de(e))} />
        </Campo>
        <Campo etiqueta={t("ajustes.empresa.pie")} ancho ayuda={t("documentos.pieAyuda")}>
          <textarea rows={3} value={pie} onInput={(e) => poner_pie(valor_de(e))} />
        </Campo>
        <div class="fila">
          <Boton tipo="primario" deshabilitado={ocupado} accion={enviar}>
            {t("comun.guardar")}
          </Boton>
        </div>
      </form>
    </section>
  );
}

interface Edicion {
  prefijo?: string;
  siguiente?: string;
}

/** The field of a counter's row that each refusal of its save names. */
const CAMPO_DE_LA_FALLA: Record<string, "prefijo" | "siguiente"> = {
  prefijo_invalido: "prefijo",
  numero_ya_emitido: "prefijo",
  siguiente_invalido: "siguiente",
};

function FilaNumeracion(props: { contador: FilaContador }) {
  const { ejecutar, ocupado } = usar_accion();
  const c = props.contador;
  const [edicion, poner_edicion] = useState<Edicion>({});
  const prefijo = edicion.prefijo ?? c.prefijo;
  const texto_siguiente = edicion.siguiente ?? String(c.siguiente);
  const siguiente = siguiente_de_texto(texto_siguiente, c.siguiente);
  const nombre = t("ajustes.numeracion." + c.clave, { defaultValue: c.clave });

  // A refusal of the data side marks the field it names and is written under the row (the row's
  // columns are too narrow for it), as well as in the notice.
  const id_falla = `numeracion-falla-${c.clave}`;
  const [falla, poner_falla] = useState<{ campo: "prefijo" | "siguiente"; texto: string } | null>(null);
  const guardar = async () => {
    poner_falla(null);
    const ok = await ejecutar(async () => {
      try {
        await guardar_contador(c.clave, prefijo, siguiente);
      } catch (e) {
        const codigo = texto_codigo(e);
        const campo = CAMPO_DE_LA_FALLA[codigo];
        const valores = e instanceof ErrorConCodigo ? e.valores : undefined;
        if (campo) poner_falla({ campo, texto: t("errores." + codigo, { ...valores }) });
        throw e;
      }
    }, t("comun.guardado"));
    if (ok) poner_edicion({});
  };

  return (
    <div class="numeracion-fila">
      <span class="numeracion-nombre">{nombre}</span>
      <Campo etiqueta={t("ajustes.numeracion.prefijo")}>
        <input
          type="text"
          aria-label={nombre + " · " + t("ajustes.numeracion.prefijo")}
          aria-invalid={falla?.campo === "prefijo" ? true : undefined}
          aria-describedby={falla?.campo === "prefijo" ? id_falla : undefined}
          value={prefijo}
          onInput={(e) => {
            const v = valor_de(e);
            poner_edicion((previa) => ({ ...previa, prefijo: v }));
            poner_falla(null);
          }}
        />
      </Campo>
      <Campo etiqueta={t("ajustes.numeracion.siguiente")}>
        <input
          type="number"
          min={c.siguiente}
          step={1}
          aria-label={nombre + " · " + t("ajustes.numeracion.siguiente")}
          aria-invalid={falla?.campo === "siguiente" ? true : undefined}
          aria-describedby={falla?.campo === "siguiente" ? id_falla : undefined}
          value={texto_siguiente}
          onInput={(e) => {
            const v = valor_de(e);
            poner_edicion((previa) => ({ ...previa, siguiente: v }));
            poner_falla(null);
          }}
        />
      </Campo>
      <span class="numeracion-vista muted">
        {t("ajustes.numeracion.vista", { ejemplo: ejemplo_numero(prefijo, siguiente, c.ancho) })}
      </span>
      <Boton chico deshabilitado={ocupado} accion={() => void guardar()}>
        {t("comun.guardar")}
      </Boton>
      {falla ? (
        <small id={id_falla} class="campo-error numeracion-falla" role="alert">
          {falla.texto}
        </small>
      ) : null}
    </div>
  );
}

function TarjetaNumeracion() {
  const { datos, falla } = usar_carga(leer_contadores);
  return (
    <section class="tarjeta">
      <h2>{t("ajustes.numeracion.titulo")}</h2>
      <p class="muted">{t("ajustes.numeracion.texto")}</p>
      {falla ? <CajaAviso clase="error" texto={falla} /> : null}
      {(datos ?? []).map((c) => (
        <FilaNumeracion key={c.clave} contador={c} />
      ))}
    </section>
  );
}

export function AjustesEmpresa() {
  return (
    <>
      <TarjetaEmpresa />
      <TarjetaNumeracion />
    </>
  );
}
