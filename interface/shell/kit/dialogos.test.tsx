// @vitest-environment happy-dom
// The kit's dialogs: the focus, Escape and Tab, their foot, and the confirmation that asks for a reason.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { useState } from "preact/hooks";
import { describe, expect, it, vi } from "vitest";

import {
  Boton,
  ConfirmarConMotivo,
  Dialogo,
  PieDialogo,
} from "./index";
import { iniciar_idioma, t } from "../idioma";
import { preparar_pruebas_kit } from "./prueba_kit";

preparar_pruebas_kit();

describe("Dialogo", () => {
  const tecla = (key: string, shiftKey = false) => fireEvent.keyDown(document, { key, shiftKey });

  it("focuses the first field, keeps Tab inside, closes on Escape and gives the focus back", () => {
    const cerrar = vi.fn();
    function Prueba() {
      const [abierto, poner] = useState(false);
      return (
        <>
          <button onClick={() => poner(true)}>abrir</button>
          {abierto ? (
            <Dialogo
              titulo="Nuevo"
              alCerrar={() => {
                cerrar();
                poner(false);
              }}
              pie={<button>Guardar</button>}
            >
              <input aria-label="nombre" />
              <button disabled>inactivo</button>
            </Dialogo>
          ) : null}
        </>
      );
    }
    render(<Prueba />);
    const abrir = screen.getByRole("button", { name: "abrir" });
    abrir.focus();
    fireEvent.click(abrir);
    const nombre = screen.getByLabelText("nombre");
    expect(document.activeElement).toBe(nombre);
    const guardar = screen.getByRole("button", { name: "Guardar" });
    guardar.focus();
    tecla("Tab");
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cerrar" }));
    tecla("Tab", true);
    expect(document.activeElement).toBe(guardar);
    tecla("Escape");
    expect(cerrar).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(abrir);
  });

  it.each([
    ["the first field once it appears", false],
    ["nowhere new when the user has moved it meanwhile", true],
  ])("a form drawn after its data loads: the focus goes to %s", async (_caso, movido) => {
    let cargar: () => void = () => {};
    function Cargando() {
      const [listo, poner] = useState(false);
      cargar = () => poner(true);
      return (
        <Dialogo titulo="Nuevo" alCerrar={() => {}} pie={<button>Cancelar</button>}>
          {listo ? <input aria-label="nombre" /> : <p>Cargando</p>}
          <button>Guardar</button>
        </Dialogo>
      );
    }
    render(<Cargando />);
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Guardar" }));
    const cancelar = screen.getByRole("button", { name: "Cancelar" });
    if (movido) cancelar.focus();
    await act(() => cargar());
    // The observer's records are delivered in a microtask after the drawing.
    await new Promise((r) => setTimeout(r, 0));
    expect(document.activeElement).toBe(movido ? cancelar : screen.getByLabelText("nombre"));
  });

  it("with nested dialogs only the top one hears Escape and a press; the one under it is inert until the top closes", () => {
    const exterior = vi.fn();
    function Anidados() {
      const [interior, poner] = useState(true);
      return (
        <Dialogo titulo="Exterior" alCerrar={exterior}>
          <button onClick={() => poner(true)}>abrir interior</button>
          {interior ? (
            <Dialogo titulo="Interior" alCerrar={() => poner(false)}>
              <p>dentro</p>
            </Dialogo>
          ) : null}
        </Dialogo>
      );
    }
    render(<Anidados />);
    const [velo_exterior, velo_interior] = document.querySelectorAll<HTMLElement>(".velo");
    const abrir = screen.getByText("abrir interior");
    expect(abrir.closest("[inert]")).not.toBeNull();
    expect(velo_interior!.closest("[inert]")).toBeNull();
    // A press inside the top dialog does not close it; one on the veil under it reaches nothing.
    fireEvent.mouseDown(screen.getByText("dentro"));
    fireEvent.mouseDown(velo_exterior!);
    expect(exterior).not.toHaveBeenCalled();
    expect(screen.getByText("dentro")).toBeTruthy();
    tecla("Escape");
    expect(screen.queryByText("dentro")).toBeNull();
    expect(exterior).not.toHaveBeenCalled();
    expect(abrir.closest("[inert]")).toBeNull();
    fireEvent.mouseDown(velo_exterior!);
    expect(exterior).toHaveBeenCalledTimes(1);
  });

  it("with one focusable element Tab and Shift+Tab stay on it", () => {
    render(
      <Dialogo titulo="Solo" alCerrar={() => {}}>
        <p>texto</p>
      </Dialogo>,
    );
    const cerrar = screen.getByRole("button", { name: "Cerrar" });
    cerrar.focus();
    tecla("Tab");
    expect(document.activeElement).toBe(cerrar);
    tecla("Tab", true);
    expect(document.activeElement).toBe(cerrar);
  });
});

describe("ConfirmarConMotivo", () => {
  it("stays disabled for a short reason and hands over the trimmed reason", () => {
    const confirmar = vi.fn();
    const cerrar = vi.fn();
    render(
      <ConfirmarConMotivo
        titulo="Anular"
        boton="Anular factura"
        peligro
        pideMotivo={{ etiqueta: "Motivo", minimo: 5 }}
        alConfirmar={confirmar}
        alCerrar={cerrar}
      />,
    );
    const boton = screen.getByRole("button", { name: "Anular factura" }) as HTMLButtonElement;
    const motivo = screen.getByRole("textbox");
    expect(screen.getByText("Al menos 5 letras.")).toBeTruthy();
    fireEvent.input(motivo, { target: { value: "  abc   " } });
    expect(boton.disabled).toBe(true);
    fireEvent.input(motivo, { target: { value: "  error  " } });
    expect(boton.disabled).toBe(false);
    expect(boton.classList.contains("peligro")).toBe(true);
    fireEvent.click(boton);
    expect(confirmar).toHaveBeenCalledWith("error");
    expect(cerrar).toHaveBeenCalledTimes(1);
  });
});

describe("PieDialogo", () => {
  it("closes first, keeps extra buttons between and does the work last, disabled when told", () => {
    const cerrar = vi.fn();
    const hacer = vi.fn();
    const { container } = render(
      <PieDialogo alCerrar={cerrar} accion={hacer} texto="Registrar" icono="check-lg" deshabilitado>
        <Boton>Borrador</Boton>
      </PieDialogo>,
    );
    const botones = [...container.querySelectorAll("button")] as HTMLButtonElement[];
    expect(botones.map((b) => b.textContent)).toEqual(["Cancelar", "Borrador", "Registrar"]);
    expect(botones[2]!.classList.contains("primario")).toBe(true);
    expect(botones[2]!.disabled).toBe(true);
    fireEvent.click(botones[0]!);
    expect(cerrar).toHaveBeenCalledTimes(1);
    expect(hacer).not.toHaveBeenCalled();
  });

  it("says Cerrar and shows no primary button when there is nothing to do", () => {
    const { container } = render(<PieDialogo alCerrar={() => {}} cerrar="cerrar" texto="Guardar" />);
    expect([...container.querySelectorAll("button")].map((b) => b.textContent)).toEqual(["Cerrar"]);
  });
});

/**
 * Tab as the engine does it, over what the page leaves focusable: the key goes to the focused element
 * (or the body); unless a listener kept it, the focus moves to the next element in document order
 * that takes it (never one that is inert, hidden or disabled), and past the last one it leaves the
 * page. A date field is three parts the key moves through first, as WebKitGTK's is; a focus given
 * by the page lands on its first part.
 */
const PARTES_FECHA = 3;
const parte_fecha = new WeakMap<Element, number>();
function tabular(atras = false) {
  const activo = document.activeElement instanceof HTMLElement ? document.activeElement : document.body;
  // WebKitGTK names Shift+Tab's key (GTK's ISO_Left_Tab) "Unidentified"; its code says Tab.
  const siguio = fireEvent.keyDown(activo, { key: atras ? "Unidentified" : "Tab", code: "Tab", keyCode: 9, shiftKey: atras });
  if (!siguio) return;
  if (activo instanceof HTMLInputElement && activo.type === "date") {
    const parte = (parte_fecha.get(activo) ?? 0) + (atras ? -1 : 1);
    if (parte >= 0 && parte < PARTES_FECHA) {
      parte_fecha.set(activo, parte);
      return;
    }
  }
  const todos = Array.from(document.body.querySelectorAll<HTMLElement>("button, a[href], input, select, textarea, [tabindex]")).filter(
    (el) =>
      el.tabIndex >= 0 &&
      !el.matches(":disabled") &&
      !(el instanceof HTMLInputElement && el.type === "hidden") &&
      !el.closest("[inert], [hidden]"),
  );
  const i = todos.indexOf(activo);
  const destino = atras ? (i < 0 ? todos[todos.length - 1] : todos[i - 1]) : todos[i + 1];
  if (!destino) {
    activo.blur();
    return;
  }
  if (destino instanceof HTMLInputElement && destino.type === "date") parte_fecha.set(destino, atras ? PARTES_FECHA - 1 : 0);
  destino.focus();
}

/** A dialog over a page, drawn inside the page as the screens draw theirs, with every kind of element
 * that takes the focus; "Agregar" adds one more button at its end after opening. */
function Formulario(props: { alCerrar?: () => void; alGuardar?: () => void }) {
  const [extra, poner_extra] = useState(false);
  return (
    <Dialogo
      titulo="Nuevo asiento"
      alCerrar={props.alCerrar ?? (() => {})}
      pie={
        <>
          <button onClick={() => {}}>Cancelar</button>
          <button disabled>Mayorizar</button>
          {extra ? <button>Añadido</button> : null}
        </>
      }
    >
      <div class="formulario">
        <input type="date" aria-label="Fecha" defaultValue="2025-01-31" />
        <select aria-label="Moneda">
          <option>CRC</option>
          <option>USD</option>
        </select>
      </div>
      <table>
        <tbody>
          <tr>
            <td>
              <input type="text" aria-label="Detalle" />
            </td>
            <td>
              <input type="checkbox" aria-label="Marcar" />
            </td>
          </tr>
        </tbody>
      </table>
      <textarea aria-label="Notas" />
      <input type="hidden" value="x" />
      <button type="submit" hidden />
      <button onClick={() => poner_extra(true)}>Agregar</button>
    </Dialogo>
  );
}

function Pagina(props: { abierto: boolean; alCerrar?: () => void; detras?: () => void }) {
  return (
    <div>
      <nav>
        <button onClick={props.detras} onKeyDown={props.detras}>
          Revertir
        </button>
      </nav>
      <main>{props.abierto ? <Formulario alCerrar={props.alCerrar} /> : null}</main>
      <footer>
        <a href="#ayuda">Ayuda</a>
      </footer>
    </div>
  );
}

describe("Dialogo keeps the focus and the page behind it", () => {
  const dialogo = () => screen.getByRole("dialog");
  const nombre = (el: Element | null) => (el ? (el.getAttribute("aria-label") ?? el.textContent ?? "") : "");
  /** What has the focus after each of `n` presses: its name, or "FUERA" when it is not in the dialog. */
  const recorrido = (n: number, atras = false) =>
    Array.from({ length: n }, () => {
      tabular(atras);
      return dialogo().contains(document.activeElement) ? nombre(document.activeElement) : "FUERA";
    });
  // The dialog's stops in order once "Agregar" has added "Añadido": the date's three parts, the field
  // inside the table of lines, never the disabled, hidden or page elements.
  const ORDEN = ["Cerrar", "Fecha", "Fecha", "Fecha", "Moneda", "Detalle", "Marcar", "Notas", "Agregar", "Cancelar", "Añadido"];
  const abrir_con_todo = (detras?: () => void) => {
    render(<Pagina abierto detras={detras} />);
    fireEvent.click(screen.getByText("Agregar"));
  };
  const elemento = (n: string) =>
    Array.from(dialogo().querySelectorAll<HTMLElement>("button, input, select, textarea")).find((el) => nombre(el) === n)!;

  it.each([
    ["Tab", false],
    ["Shift+Tab", true],
  ])("%s goes round the dialog from each of its elements and never leaves it", (_tecla, atras) => {
    abrir_con_todo();
    const esperado = atras ? [...ORDEN].reverse() : [...ORDEN.slice(1), ORDEN[0]!];
    elemento("Cerrar").focus();
    expect(recorrido(ORDEN.length, atras)).toEqual(esperado);
    for (const n of new Set(ORDEN)) {
      const el = elemento(n);
      parte_fecha.delete(el);
      el.focus();
      const visto = recorrido(ORDEN.length, atras);
      expect(visto, `desde ${n}`).not.toContain("FUERA");
      expect(visto[visto.length - 1], `desde ${n}`).toBe(n);
    }
  });

  it("Shift+Tab twice from the date and Enter reach nothing behind; a click there neither", () => {
    const detras = vi.fn();
    abrir_con_todo(detras);
    const fecha = elemento("Fecha");
    expect(document.activeElement).toBe(fecha);
    parte_fecha.delete(fecha);
    expect(recorrido(2, true)).toEqual(["Cerrar", "Añadido"]);
    fireEvent.keyDown(document.activeElement!, { key: "Enter" });
    const revertir = screen.getByText("Revertir");
    fireEvent.keyDown(revertir, { key: "Enter" });
    fireEvent.click(revertir);
    fireEvent.mouseDown(screen.getByText("Ayuda"));
    expect(detras).not.toHaveBeenCalled();
    // The page behind is inert: no pointer, key or focus reaches it, nor assistive technology.
    expect(revertir.closest("[inert]")).not.toBeNull();
    expect(screen.getByText("Ayuda").closest("[inert]")).not.toBeNull();
    expect(dialogo().closest("[inert]")).toBeNull();
  });

  it("a focus sent behind the dialog comes back to where it was, and the body's Tab goes in", () => {
    abrir_con_todo();
    const notas = elemento("Notas");
    notas.focus();
    screen.getByText("Revertir").focus();
    expect(document.activeElement).toBe(notas);
    notas.blur();
    expect(dialogo().contains(document.activeElement)).toBe(false);
    expect(recorrido(1)).toEqual(["Cerrar"]);
    notas.blur();
    expect(recorrido(1, true)).toEqual(["Añadido"]);
  });

  it("closing gives the page back: nothing left inert, a click reaches it again", () => {
    const detras = vi.fn();
    function Abrible() {
      const [abierto, poner] = useState(true);
      return <Pagina abierto={abierto} alCerrar={() => poner(false)} detras={detras} />;
    }
    const { container } = render(<Abrible />);
    tecla_en(document.activeElement!, "Escape");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(container.querySelectorAll("[inert]")).toHaveLength(0);
    fireEvent.click(screen.getByText("Revertir"));
    expect(detras).toHaveBeenCalledTimes(1);
  });

  it("the passing notices stay live over an open dialog", () => {
    render(
      <>
        <Pagina abierto />
        <div class="avisos" role="status">
          Listo
        </div>
      </>,
    );
    expect(screen.getByText("Listo").closest("[inert]")).toBeNull();
    expect(screen.getByText("Revertir").closest("[inert]")).not.toBeNull();
  });

  it("is named by its title for assistive technology", () => {
    render(<Pagina abierto />);
    const d = dialogo();
    expect(d.getAttribute("aria-modal")).toBe("true");
    expect(document.getElementById(d.getAttribute("aria-labelledby")!)?.textContent).toBe("Nuevo asiento");
    expect(screen.getByRole("dialog", { name: "Nuevo asiento" })).toBe(d);
  });
});

const tecla_en = (el: Element, key: string) => fireEvent.keyDown(el, { key });

describe("Dialogo asks before it throws away a changed form", () => {
  /** A form whose data loads after opening (its fields filled by the program), with a line added by a
   * button; `cerrado` counts the closes. */
  function Factura(props: { cerrado: () => void; cargar?: (fn: () => void) => void }) {
    const [abierto, poner_abierto] = useState(true);
    const [cliente, poner_cliente] = useState("");
    const [lineas, poner_lineas] = useState(["Diseño"]);
    const [cargado, poner_cargado] = useState(!props.cargar);
    props.cargar?.(() => {
      poner_cargado(true);
      poner_cliente("c2");
    });
    if (!abierto) return null;
    const cerrar = () => {
      props.cerrado();
      poner_abierto(false);
    };
    return (
      <Dialogo titulo="Nueva factura" alCerrar={cerrar} pie={<Boton accion={cerrar}>Cancelar</Boton>}>
        <select aria-label="Cliente" value={cliente} onChange={(e) => poner_cliente((e.currentTarget as HTMLSelectElement).value)}>
          <option value="">Elegí</option>
          {cargado ? <option value="c2">Ana</option> : null}
        </select>
        {lineas.map((l, i) => (
          <input
            key={i}
            aria-label={`Línea ${i + 1}`}
            value={l}
            onInput={(e) => {
              const v = (e.currentTarget as HTMLInputElement).value;
              poner_lineas((ls) => ls.map((x, j) => (j === i ? v : x)));
            }}
          />
        ))}
        <Boton accion={() => poner_lineas((ls) => [...ls, ""])}>Agregar renglón</Boton>
      </Dialogo>
    );
  }
  const escribir = (etiqueta: string, texto: string) => {
    const campo = screen.getByLabelText(etiqueta);
    campo.focus();
    fireEvent.keyDown(campo, { key: "a" });
    fireEvent.input(campo, { target: { value: texto } });
  };
  const pregunta = () => screen.queryByRole("dialog", { name: "¿Descartar lo que escribiste?" });
  const CIERRES: [string, () => void][] = [
    ["Escape", () => fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" })],
    ["the veil", () => fireEvent.mouseDown(document.querySelector(".velo")!)],
    ["the close button", () => fireEvent.click(screen.getAllByRole("button", { name: "Cerrar" })[0]!)],
  ];

  it.each(CIERRES)("%s on a changed form asks first; Seguir editando keeps it, Descartar closes it", (_como, cerrar_por) => {
    const cerrado = vi.fn();
    render(<Factura cerrado={cerrado} />);
    escribir("Línea 1", "Diseño de logo");
    const linea = screen.getByLabelText("Línea 1");
    cerrar_por();
    expect(cerrado).not.toHaveBeenCalled();
    const p = pregunta()!;
    expect(p).toBeTruthy();
    const descartar = screen.getByRole("button", { name: "Descartar" });
    expect(descartar.classList.contains("peligro")).toBe(true);
    // Enter on the focused button keeps the work.
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Seguir editando" }));
    fireEvent.click(screen.getByRole("button", { name: "Seguir editando" }));
    expect(pregunta()).toBeNull();
    expect((screen.getByLabelText("Línea 1") as HTMLInputElement).value).toBe("Diseño de logo");
    expect(document.activeElement).toBe(linea);
    cerrar_por();
    fireEvent.click(screen.getByRole("button", { name: "Descartar" }));
    expect(cerrado).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each(CIERRES)("%s on an unchanged form closes at once", (_como, cerrar_por) => {
    const cerrado = vi.fn();
    render(<Factura cerrado={cerrado} />);
    cerrar_por();
    expect(pregunta()).toBeNull();
    expect(cerrado).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["typed and put back as it was", "closes at once", () => {
      escribir("Línea 1", "Diseño de logo");
      escribir("Línea 1", "Diseño");
    }],
    ["filled by the program after its data loaded", "closes at once", () => {}],
    ["with a line added", "asks first", () => fireEvent.click(screen.getByRole("button", { name: "Agregar renglón" }))],
    ["with a choice changed among what loaded", "asks first", () => {
      const cliente = screen.getByLabelText("Cliente");
      fireEvent.mouseDown(cliente);
      fireEvent.change(cliente, { target: { value: "" } });
    }],
  ])("a form %s %s", async (_caso, resultado, hacer) => {
    const pregunta_esperada = resultado === "asks first";
    let cargar = () => {};
    const cerrado = vi.fn();
    render(<Factura cerrado={cerrado} cargar={(fn) => (cargar = fn)} />);
    await act(() => cargar());
    await new Promise((r) => setTimeout(r, 0));
    expect((screen.getByLabelText("Cliente") as HTMLSelectElement).value).toBe("c2");
    await act(() => hacer());
    await new Promise((r) => setTimeout(r, 0));
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(pregunta() !== null).toBe(pregunta_esperada);
    expect(cerrado).toHaveBeenCalledTimes(pregunta_esperada ? 0 : 1);
  });

  it("the footer's Cancelar and a confirmation with its reason typed close at once", () => {
    const cerrado = vi.fn();
    render(<Factura cerrado={cerrado} />);
    escribir("Línea 1", "Otra cosa");
    fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    expect(cerrado).toHaveBeenCalledTimes(1);
    cleanup();
    const cerrar = vi.fn();
    render(
      <ConfirmarConMotivo titulo="Anular" boton="Anular" pideMotivo={{ etiqueta: "Motivo", minimo: 5 }} alConfirmar={() => {}} alCerrar={cerrar} />,
    );
    const motivo = screen.getByRole("textbox");
    motivo.focus();
    fireEvent.input(motivo, { target: { value: "error de digitación" } });
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(cerrar).toHaveBeenCalledTimes(1);
    expect(pregunta()).toBeNull();
  });

  it("the question and its buttons are in every language", () => {
    for (const idioma of ["es", "es-ES", "en", "fr", "it", "zh"] as const) {
      iniciar_idioma(idioma);
      for (const clave of ["comun.descartarTitulo", "comun.descartar", "comun.seguirEditando"]) expect(t(clave), `${idioma} ${clave}`).not.toBe(clave);
    }
  });
});
