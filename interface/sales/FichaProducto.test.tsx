// @vitest-environment happy-dom
// A new catalogue item's starting rate: 13 % while it is active, else the first active rate.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { anfitrion_falso, ConAjustes } from "../shell/prueba_dom";
import { FichaProducto } from "./FichaProducto";

afterEach(cleanup);

const tasa = (id: string, nombre: string, valor: number) => ({ id, nombre, tasa: valor, codigo: null, por_defecto: 0, activo: 1 });

describe("FichaProducto", () => {
  it.each([
    ["13 % active", [tasa("imp-13", "IVA 13 %", 13), tasa("imp-4", "Reducida 4 %", 4)], "imp-13"],
    ["13 % deactivated", [tasa("imp-4", "Reducida 4 %", 4), tasa("imp-0", "Exento", 0)], "imp-4"],
  ])("with %s a new item starts with and keeps %s", async (_caso, activas, esperada) => {
    const h = anfitrion_falso({
      cuenzo_consultar: (args: { sql: string }) => (args.sql.includes("FROM cuenzo_impuestos") ? activas : []),
      cuenzo_ejecutar: [],
    });
    render(
      <ConAjustes>
        <FichaProducto alCerrar={() => undefined} />
      </ConAjustes>,
    );
    const impuesto = (await screen.findByLabelText("Impuesto")) as HTMLSelectElement;
    await waitFor(() => expect(impuesto.value).toBe(esperada));
    fireEvent.input(screen.getByLabelText("Nombre"), { target: { value: "Silla" } });
    fireEvent.input(screen.getByLabelText(/^Precio/), { target: { value: "100" } });
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    await waitFor(() => expect(h.llamadas.some((l) => l.comando === "cuenzo_ejecutar")).toBe(true));
    const lote = h.llamadas.find((l) => l.comando === "cuenzo_ejecutar")!.args["lote"] as { sql: string; params: unknown[] }[];
    expect(lote.find((s) => s.sql.startsWith("INSERT INTO cuenzo_productos"))!.params[8]).toBe(esperada);
  });
});
