// The tab Libro mayor: one account's general ledger in the main currency. It opens with the account's
// first page, then reads its count of rows (for the scroll bar) and the other pages as they scroll into
// view, so the first rows show at once however long the history is; the CSV file holds the whole
// history.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";

import { cuenzo_exportar } from "../shell/comandos";
import { usar_contexto } from "../shell/contexto";
import { usar_accion, usar_carga, usar_cifras, usar_montado } from "../shell/ganchos";
import { t } from "../shell/idioma";
import { Boton, CajaAviso, Campo, FallaCarga, SelectorFilas, TablaLarga, type FilasPorPosicion } from "../shell/kit";
import { libro_mayor_csv, nombre_csv_mayor } from "./mayor_csv";
import { abrir_mayor, FILAS_POR_PAGINA, pagina_en, PaginasMayor, type FilaMayorLeida } from "./mayor_paginas";
import { cuentas_imputables, type CuentaContable } from "./plan_cuentas";

const nombre_cuenta = (c: Pick<CuentaContable, "codigo" | "nombre">) => `${c.codigo} · ${c.nombre}`;

/** The opened ledger with its first page; null without an account. */
async function abrir_paginas(cuenta: string, moneda: string): Promise<PaginasMayor | null> {
  if (cuenta === "") return null;
  const mayor = await abrir_mayor(cuenta, moneda);
  if (!mayor) return null;
  return new PaginasMayor(mayor, await pagina_en(mayor, 0, FILAS_POR_PAGINA));
}

/**
 * The pages of the account's ledger for the table. The opening goes through `usar_cifras`, so only a
 * holder read for the account and currency chosen now (and the books as they are) is ever drawn; the
 * count and each page are drawn only if they arrive for the holder still in use, so one read for an
 * account or currency left meanwhile is dropped.
 */
export function usar_paginas_mayor(cuenta: string, moneda: string) {
  const { error } = usar_contexto();
  const apertura = usar_cifras(() => abrir_paginas(cuenta, moneda), [cuenta, moneda]);
  const vigente = useRef<PaginasMayor | null>(null);
  vigente.current = apertura.datos;
  const vivo = usar_montado();
  const [, redibujar] = useState(0);
  const [falla, poner_falla] = useState<string | null>(null);
  /** Runs a read of the holder in use, and draws again after it only if that holder is still in use. */
  const leer = useCallback(
    (lectura: (paginas: PaginasMayor) => Promise<boolean>) => {
      const paginas = vigente.current;
      if (!paginas) return;
      const sigue = () => vivo.current && vigente.current === paginas;
      lectura(paginas).then(
        (hubo) => {
          if (hubo && sigue()) redibujar((n) => n + 1);
        },
        (e: unknown) => {
          if (sigue()) poner_falla(error(e, "carga"));
        },
      );
    },
    [error, vivo],
  );
  const pedir = useCallback((desde: number, hasta: number) => leer((p) => p.cubrir(desde, hasta)), [leer]);
  const paginas = apertura.datos;
  useEffect(() => {
    poner_falla(null);
    leer((p) => p.contar());
  }, [paginas, leer]);
  const filas: FilasPorPosicion<FilaMayorLeida> | null = paginas
    ? { total: paginas.total, fila: (i) => paginas.fila(i), pedir, lista: paginas }
    : null;
  return { filas, falla: apertura.falla ?? falla, cargando: apertura.cargando };
}

const SIN_FILAS: FilaMayorLeida[] = [];

export function VistaLibroMayor() {
  const { ajustes, dinero, fecha, avisar } = usar_contexto();
  const { ejecutar, ocupado } = usar_accion();
  const [cuenta, poner_cuenta] = useState("");
  const cuentas = usar_carga(() => cuentas_imputables());
  const mayor = usar_paginas_mayor(cuenta, ajustes.moneda);
  const monto = (c: number) => (c === 0 ? "" : dinero(c));
  const elegida = cuentas.datos?.find((c) => c.id === cuenta);

  const exportar = () =>
    ejecutar(
      async () => {
        const contenido = await libro_mayor_csv(cuenta, ajustes.moneda);
        if ((await cuenzo_exportar(nombre_csv_mayor(elegida?.codigo ?? cuenta, ajustes.moneda), contenido)) === true) {
          avisar(t("reportes.exportado"), "ok");
        }
      },
      undefined,
      "exportar",
    );

  return (
    <div>
      <div class="filtros">
        <Campo etiqueta={t("contabilidad.cuenta")}>
          <SelectorFilas
            filas={cuentas.datos ?? []}
            texto={(c) => nombre_cuenta(c)}
            valor={cuenta}
            alCambiar={poner_cuenta}
            vacio={t("comun.sinElegir")}
          />
        </Campo>
        {cuenta !== "" ? (
          <Boton icono="download" deshabilitado={ocupado} accion={() => void exportar()}>
            {t("reportes.exportarCsv")}
          </Boton>
        ) : null}
      </div>
      <FallaCarga falla={cuentas.falla ?? mayor.falla} />
      {cuenta === "" ? (
        <CajaAviso clase="info" titulo={t("contabilidad.elegiCuenta")} />
      ) : (
        // Every line of the account's history, read and drawn as it scrolls into view.
        <TablaLarga
          filas={mayor.filas ?? SIN_FILAS}
          clave={(_, i) => i}
          etiqueta={t("contabilidad.vistas.mayor")}
          columnas={[
            { titulo: t("contabilidad.fecha"), fecha: true, ancho: 110, celda: (f) => fecha(f.fecha) },
            { titulo: "#", num: true, ancho: 80, celda: (f) => f.numero },
            { titulo: t("contabilidad.descripcion"), celda: (f) => f.descripcion },
            { titulo: t("contabilidad.debe"), num: true, ancho: 160, celda: (f) => monto(f.debe_c) },
            { titulo: t("contabilidad.haber"), num: true, ancho: 160, celda: (f) => monto(f.haber_c) },
            { titulo: t("contabilidad.saldo"), num: true, ancho: 160, celda: (f) => dinero(f.saldo_c) },
          ]}
        />
      )}
    </div>
  );
}
