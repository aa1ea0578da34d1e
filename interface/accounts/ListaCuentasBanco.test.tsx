// @vitest-environment happy-dom
// The tab Cuentas over a host that answers reads from fixed rows: inactive accounts on request, and
// their reactivation.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { ConAjustes, anfitrion_falso } from "../shell/prueba_dom";
import type { Args } from "../shell/puente";
import { ListaCuentasBanco } from "./ListaCuentasBanco";

afterEach(cleanup);

const cuenta = (id: string, nombre: string, activa: number) => ({
  id, nombre, tipo: "banco", moneda: "CRC", banco: null, ultimos4: null, saldo_inicial_c: 0, fecha_inicial: null,
  cuenta_contable_id: "cc-" + id, alerta_minimo_c: null, activa, creado: "2026-01-01", saldo_c: 0, por_conciliar: activa ? 0 : 3,
});

describe("the accounts tab", () => {
  it("lists inactive accounts only on request, and reactivates one", async () => {
    const host = anfitrion_falso({
      cuenzo_consultar: (args: Args) =>
        String(args["sql"]).includes("FROM cuenzo_cuentas_banco") ? [cuenta("a", "Caja chica", 1), cuenta("b", "Banco viejo", 0)] : [],
      cuenzo_ejecutar: [],
    });
    render(<ConAjustes><ListaCuentasBanco /></ConAjustes>);
    await screen.findByText("Caja chica");
    expect(screen.queryByText("Banco viejo")).toBeNull();
    fireEvent.click(screen.getByLabelText("Ver inactivas"));
    expect(await screen.findByText("Banco viejo")).toBeTruthy();
    expect(screen.getByText("Inactiva")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Reactivar" }));
    await waitFor(() => expect(host.llamadas.some((l) => l.comando === "cuenzo_ejecutar")).toBe(true));
    const lote = host.llamadas.find((l) => l.comando === "cuenzo_ejecutar")!.args["lote"] as { sql: string; params: unknown[] }[];
    expect(lote[0]).toEqual({ sql: "UPDATE cuenzo_cuentas_banco SET activa = 1 WHERE id = ? AND activa = 0", params: ["b"] });
  });

  it("has no switch while every account is active", async () => {
    anfitrion_falso({ cuenzo_consultar: (args: Args) => (String(args["sql"]).includes("FROM cuenzo_cuentas_banco") ? [cuenta("a", "Caja chica", 1)] : []) });
    render(<ConAjustes><ListaCuentasBanco /></ConAjustes>);
    await screen.findByText("Caja chica");
    expect(screen.queryByLabelText("Ver inactivas")).toBeNull();
  });
});
