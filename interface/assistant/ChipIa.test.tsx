// @vitest-environment happy-dom
// The top bar's AI chip: answers applied in order of asking, so a slow answer never overwrites a newer.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, beforeEach, expect, it } from "vitest";

import { anunciar_cambio } from "../ledger/datos";
import { usar_contexto } from "../shell/contexto";
import { iniciar_idioma } from "../shell/idioma";
import { anfitrion_falso, ConAjustes } from "../shell/prueba_dom";
import { poner_transporte } from "../shell/puente";
import { ChipIa } from "./ChipIa";

beforeEach(() => iniciar_idioma("es"));
afterEach(() => {
  cleanup();
  poner_transporte(null);
});

it("a slow answer to an older question never overwrites the answer to a newer one", async () => {
  const pendientes: ((estado: string) => void)[] = [];
  anfitrion_falso({
    cuenzo_ia_estado: () => new Promise((ok) => pendientes.push((estado) => ok({ programa: "claude", estado, version: "" }))),
  });
  let ir: ((s: string, v?: string | null) => void) | null = null;
  let vista: string | null = null;
  const Espia = () => {
    const c = usar_contexto();
    ir = c.irA;
    vista = c.seccion + "/" + c.vista;
    return null;
  };
  render(
    <ConAjustes ajustes={{ ia: "claude" }}>
      <Espia />
      <ChipIa />
    </ConAjustes>,
  );
  // "sin_elegir" until the first answer
  expect(screen.getByText("Conectá tu IA")).toBeTruthy();
  expect(pendientes).toHaveLength(1);
  await act(async () => anunciar_cambio()); // a change event asks again
  expect(pendientes).toHaveLength(2);
  await act(async () => pendientes[1]!("disponible"));
  expect((await screen.findByText("Claude conectado")).closest("button")?.className).toBe("indicador chip-ia ok");
  await act(async () => pendientes[0]!("sin_sesion"));
  await new Promise((ok) => setTimeout(ok, 20));
  expect(screen.getByText("Claude conectado")).toBeTruthy();

  // The newer answer may also be the bad one: it wins over an older good one.
  await act(async () => anunciar_cambio());
  await act(async () => anunciar_cambio());
  await act(async () => pendientes[3]!("vencido"));
  expect(await screen.findByText("Revisá tu IA")).toBeTruthy();
  await act(async () => pendientes[2]!("disponible"));
  await new Promise((ok) => setTimeout(ok, 20));
  expect(screen.getByText("Revisá tu IA").closest("button")?.className).toBe("indicador chip-ia aviso");

  fireEvent.click(screen.getByRole("button"));
  expect(vista).toBe("ajustes/ia");
  expect(ir).not.toBeNull();
});

it("with no program chosen it says «Conectá tu IA» and asks nothing", () => {
  const a = anfitrion_falso({});
  render(
    <ConAjustes>
      <ChipIa />
    </ConAjustes>,
  );
  expect(screen.getByText("Conectá tu IA").closest("button")?.className).toBe("indicador chip-ia");
  expect(a.llamadas.filter((l) => l.comando === "cuenzo_ia_estado")).toHaveLength(0);
});
