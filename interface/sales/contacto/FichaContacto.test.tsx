// @vitest-environment happy-dom
// The contact dialog for both classes: starting values from the settings, the blank-name refusal that
// sends nothing, and which save runs with what.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";

import { anfitrion_falso, ConAjustes } from "../../shell/prueba_dom";
import type { DatosContacto, FilaContacto } from "./datos_contacto";
import { FichaContacto } from "./FichaContacto";

afterEach(cleanup);

const campo = (etiqueta: string) => screen.getByLabelText(new RegExp("^" + etiqueta)) as HTMLInputElement;

const proveedor: FilaContacto = {
  id: "p1",
  nombre: "Ferretería Sol",
  tipo_identificacion: "juridica",
  identificacion: "3-101",
  correo: null,
  telefono: null,
  direccion: null,
  contacto: null,
  dias_credito: 8,
  notas: null,
  archivado: 1,
};

describe("FichaContacto", () => {
  it("starts a new customer with the settings' days and currency, and refuses a blank name", async () => {
    const host = anfitrion_falso({ cuenzo_ejecutar: [] });
    render(
      <ConAjustes ajustes={{ plazoPago: 21, moneda: "USD" }}>
        <FichaContacto clase="cliente" alCerrar={() => {}} />
      </ConAjustes>,
    );
    expect(screen.getByRole("heading", { name: "Nuevo cliente" })).toBeTruthy();
    expect(campo("Días para pagar").value).toBe("21");
    expect((screen.getByLabelText("Moneda") as HTMLSelectElement).value).toBe("USD");
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    expect(await screen.findByText("Escribí el nombre.")).toBeTruthy();
    expect(host.llamadas.filter((l) => l.comando === "cuenzo_ejecutar")).toEqual([]);
  });

  it("saves a customer through its own save and hands on the id", async () => {
    // The save reads the settings' list of currencies (none stored: the defaults).
    const host = anfitrion_falso({ cuenzo_consultar: [], cuenzo_ejecutar: [] });
    const al_guardar = vi.fn();
    const al_cerrar = vi.fn();
    render(
      <ConAjustes>
        <FichaContacto clase="cliente" alCerrar={al_cerrar} alGuardar={al_guardar} />
      </ConAjustes>,
    );
    fireEvent.input(campo("Nombre"), { target: { value: " Ana Mora " } });
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    await waitFor(() => expect(al_cerrar).toHaveBeenCalled());
    const lote = host.llamadas.find((l) => l.comando === "cuenzo_ejecutar")!.args["lote"] as { params: unknown[] }[];
    expect(lote).toHaveLength(1);
    expect(lote[0]!.params.slice(1, 2)).toEqual(["Ana Mora"]);
    expect(al_guardar).toHaveBeenCalledWith(lote[0]!.params[0]);
  });

  it("edits a supplier with the supplier's texts, no currency, its save and its archived mark", async () => {
    anfitrion_falso({});
    const guardar = vi.fn(async (d: DatosContacto) => d.id ?? "nuevo");
    const al_cerrar = vi.fn();
    render(
      <ConAjustes ajustes={{ plazoPago: 30 }}>
        <FichaContacto clase="proveedor" inicial={proveedor} guardar={guardar} alCerrar={al_cerrar} />
      </ConAjustes>,
    );
    expect(screen.getByRole("heading", { name: "Editar proveedor" })).toBeTruthy();
    expect(screen.queryByLabelText("Moneda")).toBeNull();
    expect(campo("Días para pagar").value).toBe("8");
    fireEvent.input(campo("Días para pagar"), { target: { value: "abc" } });
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    await waitFor(() => expect(al_cerrar).toHaveBeenCalled());
    expect(guardar).toHaveBeenCalledWith(
      expect.objectContaining({ id: "p1", nombre: "Ferretería Sol", dias_credito: 0, archivado: 1 }),
    );
    expect(guardar.mock.calls[0]![0]).not.toHaveProperty("moneda");
  });

  it("starts a new supplier at 0 days and stays open when its save fails", async () => {
    anfitrion_falso({});
    const al_cerrar = vi.fn();
    render(
      <ConAjustes ajustes={{ plazoPago: 30 }}>
        <FichaContacto
          clase="proveedor"
          guardar={async () => {
            throw Object.assign(new Error("proveedor_repetido"), { codigo: "proveedor_repetido" });
          }}
          alCerrar={al_cerrar}
        />
      </ConAjustes>,
    );
    expect(screen.getByRole("heading", { name: "Nuevo proveedor" })).toBeTruthy();
    expect(campo("Días para pagar").value).toBe("0");
    fireEvent.input(campo("Nombre"), { target: { value: "Sol" } });
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    expect(await screen.findByText("Ya tenés un proveedor con ese nombre.")).toBeTruthy();
    expect(al_cerrar).not.toHaveBeenCalled();
  });
});
