// The currencies tab: the main currency and the list of currencies in use.
import { useState } from "preact/hooks";

import { usar_contexto } from "../contexto";
import { usar_accion } from "../ganchos";
import { t } from "../idioma";
import { Boton, Campo } from "../kit";
import { monedas_de_texto } from "./reglas";

export function AjustesMonedas() {
  const { ajustes, guardar, irA } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const [principal, poner_principal] = useState(ajustes.moneda);
  const [texto, poner_texto] = useState(() => ajustes.monedas.join(", "));
  const opciones = ajustes.monedas.includes(ajustes.moneda) ? ajustes.monedas : [ajustes.moneda, ...ajustes.monedas];

  const enviar = () =>
    void ejecutar(async () => {
      const lista = monedas_de_texto(texto, principal);
      // The main currency first: the list is refused unless it holds the main currency, so a new main
      // currency must be in place before a list that leaves the old one out.
      await guardar("moneda", principal);
      await guardar("monedas", lista);
      poner_texto(lista.join(", "));
    }, t("comun.guardado"));

  return (
    <section class="tarjeta">
      <h2>{t("ajustes.monedas.titulo")}</h2>
      <p class="muted">{t("ajustes.monedas.texto")}</p>
      <form
        class="formulario"
        onSubmit={(e) => {
          e.preventDefault();
          enviar();
        }}
      >
        <Campo etiqueta={t("ajustes.monedas.principal")}>
          <select value={principal} onChange={(e) => poner_principal((e.currentTarget as HTMLSelectElement).value)}>
            {opciones.map((m) => (
              <option key={m} value={m}>
                {m}
              </option>
            ))}
          </select>
        </Campo>
        <Campo etiqueta={t("ajustes.monedas.usadas")} ayuda={t("ajustes.monedas.usadasAyuda")}>
          <input
            type="text"
            value={texto}
            onInput={(e) => poner_texto((e.currentTarget as HTMLInputElement).value.toUpperCase())}
          />
        </Campo>
        {/* The buttons on one line across the form, at its left (a "campo" alone stacks them). */}
        <div class="campo ancho">
          <div class="fila">
            <Boton tipo="primario" deshabilitado={ocupado} accion={enviar}>
              {t("comun.guardar")}
            </Boton>
            <Boton tipo="fantasma" icono="arrow-left-right" accion={() => irA("impuestos", "cambio")}>
              {t("ajustes.monedas.tiposCambio")}
            </Boton>
          </div>
        </div>
      </form>
    </section>
  );
}
