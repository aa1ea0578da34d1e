// @vitest-environment happy-dom
// The budget dialog over a host that answers reads from fixed rows.
import { cleanup, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { ConAjustes, anfitrion_falso } from "../shell/prueba_dom";
import type { Args } from "../shell/puente";
import { FichaPresupuesto } from "./ListaPresupuestos";

afterEach(cleanup);

const categoria = (id: string, nombre: string) => ({ id, nombre, tipo: "egreso", cuenta_contable_id: "cc-" + id, sistema: 0, activa: 1 });

describe("the budget dialog", () => {
  it("shows a budget's archived category as it is stored, beside the active ones", async () => {
    anfitrion_falso({
      cuenzo_consultar: (args: Args) => (String(args["sql"]).includes("FROM cuenzo_categorias") ? [categoria("cat-luz", "Luz y agua")] : []),
    });
    const inicial = {
      id: "p1", nombre: "Viajes", periodo: "mensual" as const, desde: "2026-12-01", hasta: "2026-12-31",
      monto_c: 100_000, moneda: "CRC", categoria_id: "cat-viajes",
    };
    render(<ConAjustes><FichaPresupuesto inicial={inicial} categoria="Viajes de trabajo" alCerrar={() => {}} /></ConAjustes>);
    await screen.findByRole("option", { name: "Luz y agua" });
    const select = screen.getByRole("option", { name: "Luz y agua" }).closest("select")!;
    await waitFor(() => expect(select.selectedOptions[0]?.textContent).toBe("Viajes de trabajo"));
    expect(select.value).toBe("cat-viajes");
    expect([...select.options].map((o) => o.textContent)).toEqual(["Todos los gastos", "Viajes de trabajo", "Luz y agua"]);
  });
});
