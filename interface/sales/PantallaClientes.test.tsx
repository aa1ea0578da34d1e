// @vitest-environment happy-dom
// The customers screen over a host that answers from fixed rows: the search, the balances, and what
// "Eliminar" asks and then says, and the empty list with every customer archived.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { EVENTO_CAMBIO } from "../ledger/datos";
import { anfitrion_falso, ConAjustes } from "../shell/prueba_dom";
import { cliente_coincide, PantallaClientes } from "./PantallaClientes";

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

function host(con_documentos: boolean) {
  return anfitrion_falso({
    cuenzo_consultar: (args: { sql: string }) => {
      if (args.sql.includes("FROM cuenzo_clientes")) return [cliente("c1", "Ana Mora", "ana@x.cr"), cliente("c2", "Beto")];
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
    anfitrion_falso({
      cuenzo_consultar: (args: { sql: string; params: unknown[] }) => {
        if (args.sql.includes("EXISTS")) return [{ hay: hay_archivados ? 1 : 0 }];
        if (args.sql.includes("FROM cuenzo_clientes")) return args.params[0] === 1 && hay_archivados ? [{ ...cliente("c9", "Carla"), archivado: 1 }] : [];
        return [];
      },
      cuenzo_ejecutar: [],
    });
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

  it.each([
    ["ANA", true],
    ["x.cr", true],
    ["beto", false],
  ])("a search for %j finds Ana Mora (ana@x.cr): %s", (buscar, sale) => {
    expect(cliente_coincide({ nombre: "Ana Mora", correo: "ana@x.cr", identificacion: null }, buscar)).toBe(sale);
  });
});
