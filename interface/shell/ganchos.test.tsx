// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { useState } from "preact/hooks";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { anunciar_cambio, EVENTO_CAMBIO } from "../ledger/datos";
import { usar_contexto } from "./contexto";
import { usar_accion, usar_carga, usar_renglones } from "./ganchos";
import { iniciar_idioma } from "./idioma";
import { anfitrion_falso, ConAjustes } from "./prueba_dom";
import { poner_transporte } from "./puente";

beforeEach(() => {
  iniciar_idioma("es");
  anfitrion_falso({});
});
afterEach(() => {
  cleanup();
  poner_transporte(null);
  vi.useRealTimers();
});

function pendiente<T>() {
  let resolver!: (v: T) => void;
  let rechazar!: (e: unknown) => void;
  const promesa = new Promise<T>((a, b) => {
    resolver = a;
    rechazar = b;
  });
  return { promesa, resolver, rechazar };
}

describe("usar_carga", () => {
  it("ignores a load that an input change superseded, and keeps data while reloading and after a failure", async () => {
    const cargas: { entrada: string; p: ReturnType<typeof pendiente<string>> }[] = [];
    let poner: (v: string) => void = () => {};
    function Lista() {
      const [entrada, poner_entrada] = useState("a");
      poner = poner_entrada;
      const { datos, falla } = usar_carga(() => {
        const p = pendiente<string>();
        cargas.push({ entrada, p });
        return p.promesa;
      }, [entrada]);
      return <p data-testid="lista">{`${datos ?? "-"}|${falla ?? "-"}`}</p>;
    }
    render(
      <ConAjustes>
        <Lista />
      </ConAjustes>,
    );
    const texto = () => screen.getByTestId("lista").textContent;
    await waitFor(() => expect(cargas).toHaveLength(1));
    act(() => poner("b"));
    await waitFor(() => expect(cargas).toHaveLength(2));
    await act(async () => cargas[1]!.p.resolver("datos de b"));
    await act(async () => cargas[0]!.p.resolver("datos viejos de a"));
    expect(texto()).toBe("datos de b|-");
    // a change event reloads; the shown data stays until the new load settles, and a failure keeps it
    act(() => anunciar_cambio());
    await waitFor(() => expect(cargas).toHaveLength(3));
    expect(texto()).toBe("datos de b|-");
    await act(async () => cargas[2]!.p.rechazar(new Error("base_no_abierta")));
    expect(texto()).toBe("datos de b|Tus datos todavía no están abiertos. Cerrá y abrí la app.");
  });

  it("two change events load twice; a load whose screen closed changes nothing", async () => {
    const pendientes: ReturnType<typeof pendiente<number>>[] = [];
    let aplicados = 0;
    function Lista() {
      const { datos } = usar_carga(() => {
        const p = pendiente<number>();
        pendientes.push(p);
        return p.promesa;
      });
      if (datos !== null) aplicados++;
      return null;
    }
    const { unmount } = render(
      <ConAjustes>
        <Lista />
      </ConAjustes>,
    );
    await waitFor(() => expect(pendientes).toHaveLength(1));
    act(() => anunciar_cambio());
    await waitFor(() => expect(pendientes).toHaveLength(2));
    act(() => anunciar_cambio());
    await waitFor(() => expect(pendientes).toHaveLength(3));
    unmount();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await act(async () => pendientes.forEach((p, i) => p.resolver(i)));
    expect(aplicados).toBe(0);
    expect(error).not.toHaveBeenCalled();
    error.mockRestore();
  });
});

describe("usar_accion", () => {
  it("keeps its button disabled while running, refuses a second run, and announces success once", async () => {
    const operacion = pendiente<void>();
    let corridas = 0;
    const cambios = vi.fn();
    window.addEventListener(EVENTO_CAMBIO, cambios);
    function Formulario() {
      const { ejecutar, ocupado } = usar_accion();
      return (
        <button
          disabled={ocupado}
          onClick={() =>
            void ejecutar(() => {
              corridas++;
              return operacion.promesa;
            }, "Listo, quedó guardado.")
          }
        >
          Guardar
        </button>
      );
    }
    render(
      <ConAjustes>
        <Formulario />
      </ConAjustes>,
    );
    const boton = screen.getByRole("button", { name: "Guardar" }) as HTMLButtonElement;
    fireEvent.click(boton);
    await waitFor(() => expect(boton.disabled).toBe(true));
    fireEvent.click(boton);
    expect(corridas).toBe(1);
    await act(async () => operacion.resolver());
    expect(boton.disabled).toBe(false);
    expect(screen.getByText("Listo, quedó guardado.")).toBeTruthy();
    expect(cambios).toHaveBeenCalledTimes(1);
    window.removeEventListener(EVENTO_CAMBIO, cambios);
  });

  it("a failing operation shows one error notice, dispatches no change and resolves false", async () => {
    const cambios = vi.fn();
    window.addEventListener(EVENTO_CAMBIO, cambios);
    let resultado: boolean | null = null;
    function Formulario() {
      const { ejecutar } = usar_accion();
      return (
        <button
          onClick={async () => {
            resultado = await ejecutar(async () => {
              await Promise.resolve();
              throw new Error("sentencia 3: asiento_descuadrado");
            }, "no se muestra");
          }}
        >
          Mayorizar
        </button>
      );
    }
    render(
      <ConAjustes>
        <Formulario />
      </ConAjustes>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Mayorizar" }));
    await waitFor(() => expect(resultado).toBe(false));
    expect(screen.getAllByText("El asiento no cuadra: el debe y el haber tienen que ser iguales.")).toHaveLength(1);
    expect(screen.queryByText("no se muestra")).toBeNull();
    expect(cambios).not.toHaveBeenCalled();
    window.removeEventListener(EVENTO_CAMBIO, cambios);
  });
});

describe("ProveedorApp", () => {
  it("shows two notices raised in the same millisecond and removes each 4,500 ms after it was raised", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 2, 14, 10, 0, 0));
    let avisar: (t: string) => void = () => {};
    function Espia() {
      avisar = usar_contexto().avisar;
      return null;
    }
    render(
      <ConAjustes>
        <Espia />
      </ConAjustes>,
    );
    act(() => {
      avisar("uno");
      avisar("dos");
    });
    expect(screen.getByText("uno")).toBeTruthy();
    expect(screen.getByText("dos")).toBeTruthy();
    act(() => {
      vi.advanceTimersByTime(4499);
    });
    expect(screen.queryByText("uno")).toBeTruthy();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(screen.queryByText("uno")).toBeNull();
    expect(screen.queryByText("dos")).toBeNull();
  });

  it("after saving moneda USD, amounts format in USD and a loaded list reloads once", async () => {
    const filas: Record<string, unknown>[] = [];
    const h = anfitrion_falso({
      cuenzo_ejecutar: (args: { lote: { params: unknown[] }[] }) => {
        const [clave, valor] = args.lote[0]!.params as string[];
        filas.splice(0, filas.length, { clave, valor });
        return [{ filas: 1, ultimoId: 1 }];
      },
      cuenzo_consultar: () => filas,
    });
    void h;
    let cargas = 0;
    let guardar: ((c: "moneda", v: string) => Promise<void>) | null = null;
    function Pantalla() {
      const ctx = usar_contexto();
      guardar = ctx.guardar;
      usar_carga(async () => ++cargas);
      return <p data-testid="monto">{ctx.dinero(123456)}</p>;
    }
    render(
      <ConAjustes>
        <Pantalla />
      </ConAjustes>,
    );
    await waitFor(() => expect(cargas).toBe(1));
    expect(screen.getByTestId("monto").textContent).toContain("₡");
    await act(async () => guardar!("moneda", "USD"));
    await waitFor(() => expect(screen.getByTestId("monto").textContent).toMatch(/US\$|USD|\$/));
    await waitFor(() => expect(cargas).toBe(2));
    await new Promise((r) => setTimeout(r, 50));
    expect(cargas).toBe(2);
  });

  it("turns an unhandled rejection into an error notice and logs it under sin_atrapar", async () => {
    const h = anfitrion_falso({});
    render(
      <ConAjustes>
        <p>pantalla</p>
      </ConAjustes>,
    );
    const evento = new Event("unhandledrejection", { cancelable: true }) as Event & { reason: unknown };
    evento.reason = new Error("sentencia 1: documento_emitido");
    act(() => {
      window.dispatchEvent(evento);
    });
    expect(evento.defaultPrevented).toBe(true);
    expect(
      await screen.findByText(
        "Ese documento ya fue emitido y no se puede cambiar. Si algo quedó mal, anulalo o hacé una nota de crédito.",
      ),
    ).toBeTruthy();
    expect(h.llamadas).toContainEqual({
      comando: "cuenzo_bitacora_anotar",
      args: { area: "sin_atrapar", mensaje: "sentencia 1: documento_emitido" },
    });
  });

  it("turns an uncaught error into a notice, but not the browser's notice of deferred size notifications", async () => {
    const h = anfitrion_falso({});
    render(
      <ConAjustes>
        <p>pantalla</p>
      </ConAjustes>,
    );
    const anotados = () =>
      h.llamadas.filter((l) => l.comando === "cuenzo_bitacora_anotar" && l.args.area === "sin_atrapar");
    act(() => {
      window.dispatchEvent(
        new ErrorEvent("error", { message: "ResizeObserver loop completed with undelivered notifications." }),
      );
    });
    await new Promise((r) => setTimeout(r, 20));
    expect(anotados()).toEqual([]);
    act(() => {
      window.dispatchEvent(new ErrorEvent("error", { message: "x", error: new Error("se rompió algo") }));
    });
    await waitFor(() => expect(anotados().map((l) => l.args.mensaje)).toEqual(["se rompió algo"]));
  });
});

describe("usar_renglones", () => {
  it("changes, adds and drops rows by key, never below the minimum", () => {
    let clave = 0;
    const nuevo = () => ({ clave: ++clave, texto: "" });
    function Tabla() {
      const { renglones, cambiar, agregar, quitar, puede_quitar } = usar_renglones(() => [nuevo()], nuevo, 1);
      return (
        <div>
          <p data-testid="filas">{renglones.map((r) => `${r.clave}:${r.texto}`).join(",")}</p>
          <button onClick={agregar}>agregar</button>
          <button onClick={() => cambiar(1, { texto: "a" })}>parcial</button>
          <button onClick={() => cambiar(2, (r) => ({ ...r, texto: r.texto + "b" }))}>funcion</button>
          <button disabled={!puede_quitar} onClick={() => quitar(1)}>
            quitar
          </button>
        </div>
      );
    }
    render(<Tabla />);
    const filas = () => screen.getByTestId("filas").textContent;
    const quitar = screen.getByText("quitar") as HTMLButtonElement;
    expect(quitar.disabled).toBe(true);
    fireEvent.click(screen.getByText("agregar"));
    fireEvent.click(screen.getByText("parcial"));
    fireEvent.click(screen.getByText("funcion"));
    expect(filas()).toBe("1:a,2:b");
    expect(quitar.disabled).toBe(false);
    fireEvent.click(quitar);
    expect(filas()).toBe("2:b");
    expect(quitar.disabled).toBe(true);
  });
});
