// @vitest-environment happy-dom
// The customers screen over a host that answers from fixed rows: the balances, the search sent to the
// store, what "Eliminar" asks and then says, and the empty list with every customer archived.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { EVENTO_CAMBIO } from "../ledger/datos";
import { anfitrion_falso, ConAjustes } from "../shell/prueba_dom";
import { PantallaClientes } from "./PantallaClientes";

afterEach(cleanup);

const cliente = (id: string, nombre: string, correo: string | null = null) => ({
  id,
  nombre,
  correo,
  identificacion: null,
  tipo_identificacion: null,
  telefono: null,
  direccion: null,
  contacto: null,
  moneda: null,
  dias_credito: 0,
  notas: null,
  archivado: 0,
});

/** A host holding `filas` as the customers' list: its count, its page and each page's balances. */
function host_de(filas: ReturnType<typeof cliente>[], hay: { activos: boolean; archivados: boolean }, con_documentos = false) {
  return anfitrion_falso({
    cuenzo_consultar: (args: { sql: string }) => {
      if (args.sql.includes("EXISTS")) return [{ activos: hay.activos ? 1 : 0, archivados: hay.archivados ? 1 : 0 }];
      const vistas = args.sql.includes("archivado = 0") ? filas.filter((c) => c.archivado === 0) : filas;
      if (args.sql.includes("count(*) AS n FROM cuenzo_clientes")) return [{ n: vistas.length }];
      if (args.sql.includes("FROM cuenzo_clientes")) return vistas;
      if (args.sql.includes("sum(total_c - aplicado_c)"))
        return [
          { cliente_id: "c1", moneda: "CRC", saldo_c: 15820 },
          { cliente_id: "c1", moneda: "USD", saldo_c: 1000 },
        ];
      if (args.sql.includes("count(*)")) return [{ n: con_documentos ? 2 : 0 }];
      return [];
    },
    cuenzo_ejecutar: [],
  });
}

const host = (con_documentos: boolean) =>
  host_de([cliente("c1", "Ana Mora", "ana@x.cr"), cliente("c2", "Beto")], { activos: true, archivados: false }, con_documentos);

describe("PantallaClientes", () => {
  it("shows each customer's balances per currency, or a dash", async () => {
    host(false);
    render(
      <ConAjustes>
        <PantallaClientes />
      </ConAjustes>,
    );
    const fila = (await screen.findByText("Ana Mora")).closest("tr")!;
    expect(fila.textContent!.replace(/\s/g, " ")).toContain("₡158,20 · USD 10,00");
    expect(screen.getByText("Beto").closest("tr")!.textContent).toContain("—");
  });

  it.each([
    [true, "Ese cliente tiene documentos, así que quedó archivado en vez de borrarse.", "aviso info", "UPDATE cuenzo_clientes SET archivado = 1 WHERE id = ?"],
    [false, "Listo, se eliminó.", "aviso ok", "DELETE FROM cuenzo_clientes WHERE id = ?"],
  ])("asks before deleting (with documents: %s), then says %j in a neutral or ok notice and reloads", async (con_documentos, texto, clase, sentencia) => {
    const h = host(con_documentos);
    let cambios = 0;
    window.addEventListener(EVENTO_CAMBIO, () => cambios++);
    render(
      <ConAjustes>
        <PantallaClientes />
      </ConAjustes>,
    );
    const fila = (await screen.findByText("Beto")).closest("tr")!;
    fireEvent.click(fila.querySelector("button[aria-label='Eliminar']")!);
    const dialogo = await screen.findByRole("dialog");
    expect(dialogo.textContent).toContain("¿Eliminar este cliente?");
    expect(dialogo.textContent).toContain("Se borra Beto.");
    expect(h.llamadas.some((l) => l.comando === "cuenzo_ejecutar")).toBe(false);
    fireEvent.click(Array.from(dialogo.querySelectorAll("button")).find((b) => b.textContent === "Eliminar")!);
    const aviso = await screen.findByText(texto);
    expect(aviso.className).toBe(clase);
    await waitFor(() => expect(cambios).toBeGreaterThan(0));
    const lote = h.llamadas.find((l) => l.comando === "cuenzo_ejecutar")!.args["lote"] as { sql: string }[];
    expect(lote.map((s) => s.sql)).toContain(sentencia);
  });

  it.each([
    [true, true],
    [false, false],
  ])("with every customer archived (%s) the switch to see them stays: %s", async (hay_archivados, con_switch) => {
    host_de(hay_archivados ? [{ ...cliente("c9", "Carla"), archivado: 1 }] : [], { activos: false, archivados: hay_archivados });
    render(
      <ConAjustes>
        <PantallaClientes />
      </ConAjustes>,
    );
    expect(await screen.findByText(hay_archivados ? "Todos tus clientes están archivados" : "Todavía no tenés clientes")).toBeTruthy();
    const ver = screen.queryByLabelText("Ver archivados");
    expect(ver !== null).toBe(con_switch);
    if (!ver) return;
    fireEvent.click(ver);
    expect(await screen.findByText("Carla")).toBeTruthy();
    expect(screen.getByRole("button", { name: /Restaurar/ })).toBeTruthy();
  });

  it("sends the search to the store and shows what it answers, and a cleared search the whole list", async () => {
    const h = host(false);
    render(
      <ConAjustes>
        <PantallaClientes />
      </ConAjustes>,
    );
    await screen.findByText("Ana Mora");
    const caja = screen.getByLabelText("Buscar");
    fireEvent.input(caja, { target: { value: "x.cr" } });
    await waitFor(() =>
      expect(h.llamadas.some((l) => String(l.args["sql"]).includes("LIKE") && (l.args["params"] as unknown[]).includes("%x.cr%"))).toBe(true),
    );
    fireEvent.input(caja, { target: { value: "" } });
    await waitFor(() => expect(screen.getByText("Beto")).toBeTruthy());
  });
});
