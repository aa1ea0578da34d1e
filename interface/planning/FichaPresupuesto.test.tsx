// @vitest-environment happy-dom
// The budget dialog's dates: "Hasta" follows "Desde" for the period kind until it is typed by hand.
import { cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { anfitrion_falso, ConAjustes } from "../shell/prueba_dom";
import { FichaPresupuesto } from "./ListaPresupuestos";
import { presupuesto_nuevo, type Periodo } from "./presupuestos";

afterEach(cleanup);

function abrir(periodo: Periodo) {
  anfitrion_falso({ cuenzo_consultar: [], cuenzo_ejecutar: [] });
  render(
    <ConAjustes>
      <FichaPresupuesto inicial={{ ...presupuesto_nuevo("CRC", "2026-06-10"), periodo }} alCerrar={() => undefined} />
    </ConAjustes>,
  );
  return { desde: screen.getByLabelText("Desde") as HTMLInputElement, hasta: screen.getByLabelText("Hasta") as HTMLInputElement };
}

describe("the budget's dates", () => {
  it.each([
    ["mensual", "2028-02-10", "2028-02-29"],
    ["trimestral", "2026-11-15", "2027-01-31"],
    ["anual", "2026-03-01", "2026-12-31"],
    ["personalizado", "2026-03-01", "2026-06-30"],
  ] as const)("a %s budget starting on %s ends on %s", (periodo, desde, hasta) => {
    const f = abrir(periodo);
    fireEvent.input(f.desde, { target: { value: desde } });
    expect(f.hasta.value).toBe(hasta);
  });

  it("keeps an end typed by hand, and leaves it while the start is not a day", () => {
    const f = abrir("mensual");
    fireEvent.input(f.desde, { target: { value: "" } });
    expect(f.hasta.value).toBe("2026-06-30");
    fireEvent.input(f.hasta, { target: { value: "2026-07-15" } });
    fireEvent.input(f.desde, { target: { value: "2026-07-01" } });
    expect(f.hasta.value).toBe("2026-07-15");
  });
});
