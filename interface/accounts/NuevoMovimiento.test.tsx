// @vitest-environment happy-dom
// The new-movement dialog over a host that answers from fixed rows: an amount typed with a minus sign
// says at the field why it cannot be saved, instead of greying out "Guardar" without a word.
import { cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { anfitrion_falso, ConAjustes } from "../shell/prueba_dom";
import { NuevoMovimiento } from "./NuevoMovimiento";

afterEach(cleanup);

const CUENTA = {
  id: "b1", nombre: "BCR", tipo: "banco", moneda: "CRC", banco: null, ultimos4: null, saldo_inicial_c: 0, fecha_inicial: null,
  cuenta_contable_id: "cc-x", alerta_minimo_c: null, activa: 1, creado: "2026-01-01",
};
const CATEGORIA = { id: "cat-comisiones", nombre: "Comisiones", tipo: "egreso", cuenta_contable_id: "cc-5.3.01", activa: 1, sistema: 1 };

describe("NuevoMovimiento", () => {
  it.each([
    ["-50", "Escribí el monto sin signo: siempre es positivo, y el tipo (Ingreso o Gasto) dice si entra o sale."],
    ["50", null],
  ])("for the amount %j says %j at the field", async (monto, texto) => {
    anfitrion_falso({
      cuenzo_consultar: (args: { sql: string }) => {
        if (args.sql.includes("FROM cuenzo_cuentas_banco")) return [CUENTA];
        if (args.sql.includes("FROM cuenzo_categorias")) return [CATEGORIA];
        return [];
      },
    });
    render(
      <ConAjustes>
        <NuevoMovimiento alCerrar={() => {}} />
      </ConAjustes>,
    );
    const campo = (await screen.findByLabelText("Monto")) as HTMLInputElement;
    fireEvent.input(campo, { target: { value: monto } });
    const guardar = screen.getByRole("button", { name: "Guardar" }) as HTMLButtonElement;
    if (texto === null) {
      expect(screen.queryByText(/sin signo/)).toBeNull();
      expect(guardar.disabled).toBe(false);
    } else {
      expect(await screen.findByText(texto)).toBeTruthy();
      expect(guardar.disabled).toBe(true);
    }
  });
});
