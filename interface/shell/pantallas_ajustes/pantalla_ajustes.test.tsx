// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { PanelIa } from "../../assistant/PanelIa";
import { hoy } from "../../ledger/fechas";
import { olvidar_ajustes, type Ajustes } from "../ajustes";
import { usar_contexto } from "../contexto";
import { iniciar_idioma } from "../idioma";
import { anfitrion_falso, ConAjustes, type AnfitrionFalso } from "../prueba_dom";
import { poner_transporte } from "../puente";
import { ESPERA_RECARGA_MS } from "./ajustes_copia";
import { PantallaAjustes } from "./pantalla_ajustes";
import { poner_recarga } from "./recarga";

let recargas: number[] = [];
beforeEach(() => {
  iniciar_idioma("es");
  olvidar_ajustes();
  recargas = [];
  poner_recarga(() => recargas.push(Date.now()));
});
afterEach(() => {
  cleanup();
  poner_transporte(null);
  poner_recarga(null);
});

/** The settings screen opened on a tab. */
function abrir(vista: string | null, tienda = false) {
  const Ir = () => {
    const { irA, vista: actual } = usar_contexto();
    if (actual !== vista && vista !== null) irA("ajustes", vista);
    return null;
  };
  return render(
    <ConAjustes tienda={tienda}>
      <Ir />
      <PantallaAjustes PanelIa={PanelIa} />
    </ConAjustes>,
  );
}

/** The field whose label begins with the text (a label also holds its help and error texts). */
const entrada = (nombre: string, cual = 0) =>
  screen.getAllByLabelText(new RegExp("^" + nombre.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")))[cual] as HTMLInputElement;
const escribir = (nombre: string, valor: string, cual = 0) =>
  fireEvent.input(entrada(nombre, cual), { target: { value: valor } });
const boton = (nombre: string) => screen.getByRole("button", { name: nombre }) as HTMLButtonElement;
const lotes = (a: AnfitrionFalso) =>
  a.llamadas.filter((l) => l.comando === "cuenzo_ejecutar").map((l) => l.args["lote"] as { sql: string; params: unknown[] }[]);

describe("PantallaAjustes", () => {
  it("opens on empresa for an unknown view, lists the tabs and hides ia in the store build", () => {
    anfitrion_falso({ cuenzo_consultar: [] });
    abrir("nada");
    expect(screen.getByRole("heading", { name: "Empresa y facturación", level: 2 })).toBeTruthy();
    const pestanas = () => Array.from(document.querySelectorAll(".ajustes-menu button")).map((b) => b.textContent);
    expect(pestanas()).toEqual(["Empresa y facturación", "Monedas", "Tu IA", "Copia de mis datos", "Idioma y apariencia", "Acerca de"]);
    cleanup();
    abrir(null, true);
    expect(pestanas()).not.toContain("Tu IA");
  });

  it("saves the company in three writes with the term clamped, and the currencies cleaned", async () => {
    const a = anfitrion_falso({ cuenzo_consultar: [], cuenzo_ejecutar: [] });
    abrir("empresa");
    escribir("Nombre o razón social", "Café La Esquina");
    escribir("Días para pagar (predeterminado)", "400");
    fireEvent.click(boton("Guardar"));
    await screen.findByText("Listo, quedó guardado.");
    const escritos = lotes(a).map((l) => l[0]!.params);
    expect(escritos.map((p) => p[0])).toEqual(["empresa", "plazoPago", "pieFactura"]);
    expect(JSON.parse(String(escritos[0]![1])).nombre).toBe("Café La Esquina");
    expect(escritos[1]![1]).toBe("365");
    expect(entrada("Días para pagar (predeterminado)").value).toBe("365");
    cleanup();

    const b = anfitrion_falso({ cuenzo_consultar: [], cuenzo_ejecutar: [] });
    abrir("monedas");
    escribir("Monedas que usás", "usd, eur; crc  usd");
    expect(entrada("Monedas que usás").value).toBe("USD, EUR; CRC  USD");
    fireEvent.click(boton("Guardar"));
    await screen.findByText("Listo, quedó guardado.");
    // The main currency first: the list is then checked to hold it.
    expect(lotes(b).map((l) => l[0]!.params)).toEqual([
      ["moneda", JSON.stringify("CRC")],
      ["monedas", JSON.stringify(["USD", "EUR", "CRC"])],
    ]);
  });

  it("saves the company as its five fields even when the stored object lacks some", async () => {
    const a = anfitrion_falso({ cuenzo_consultar: [], cuenzo_ejecutar: [] });
    render(
      <ConAjustes ajustes={{ empresa: { nombre: "Taller Mora", otra: 1 } as unknown as Ajustes["empresa"] }}>
        <PantallaAjustes PanelIa={PanelIa} />
      </ConAjustes>,
    );
    expect(entrada("Teléfono").value).toBe("");
    escribir("Correo", "taller@example.com");
    fireEvent.click(boton("Guardar"));
    await screen.findByText("Listo, quedó guardado.");
    expect(JSON.parse(String(lotes(a)[0]![0]!.params[1]))).toEqual({
      nombre: "Taller Mora",
      identificacion: "",
      direccion: "",
      telefono: "",
      correo: "taller@example.com",
    });
  });

  it("shows each counter with its preview and saves its prefix and next number", async () => {
    const a = anfitrion_falso({
      cuenzo_consultar: (args: { sql: string }) =>
        args.sql.startsWith("SELECT clave")
          ? [
              { clave: "cotizacion", prefijo: "COT-", siguiente: 3, ancho: 5 },
              { clave: "factura", prefijo: "FAC-", siguiente: 41, ancho: 5 },
            ]
          : [],
      cuenzo_ejecutar: [],
    });
    abrir("empresa");
    expect(await screen.findByText("Así se verá: FAC-00041")).toBeTruthy();
    expect(screen.getByText("Cotizaciones")).toBeTruthy();
    escribir("Facturas · Prefijo", "F2026-");
    escribir("Facturas · Próximo número", "12");
    expect(screen.getByText("Así se verá: F2026-00041")).toBeTruthy();
    escribir("Facturas · Próximo número", "120");
    expect(screen.getByText("Así se verá: F2026-00120")).toBeTruthy();
    const guardar = screen.getAllByRole("button", { name: "Guardar" }).filter((b) => b.classList.contains("chico"));
    fireEvent.click(guardar[1]!);
    await screen.findByText("Listo, quedó guardado.");
    expect(lotes(a).at(-1)![0]!.params).toEqual(["F2026-", 120, "factura"]);
  });

  it("shows a counter's refusal at the field it names", async () => {
    const a = anfitrion_falso({
      cuenzo_consultar: (args: { sql: string }) =>
        args.sql.startsWith("SELECT clave")
          ? [{ clave: "factura", prefijo: "F2026-", siguiente: 41, ancho: 5 }]
          : args.sql.includes("FROM cuenzo_documentos")
            ? [{ numero: "FAC-00041" }]
            : [],
      cuenzo_ejecutar: [],
    });
    abrir("empresa");
    await screen.findByText("Así se verá: F2026-00041");
    escribir("Facturas · Prefijo", "FAC-");
    fireEvent.click(screen.getAllByRole("button", { name: "Guardar" }).filter((b) => b.classList.contains("chico"))[0]!);
    const texto =
      "Con ese prefijo y ese próximo número saldría el FAC-00041, que ya se emitió: elegí un número mayor u otro prefijo.";
    const alerta = (await screen.findAllByText(texto)).find((n) => n.classList.contains("campo-error"))!;
    const prefijo = entrada("Facturas · Prefijo");
    expect([prefijo.getAttribute("aria-invalid"), prefijo.getAttribute("aria-describedby")]).toEqual(["true", alerta.id]);
    expect(entrada("Facturas · Próximo número").getAttribute("aria-invalid")).toBeNull();
    expect(lotes(a)).toEqual([]);
    escribir("Facturas · Prefijo", "FAC2-");
    expect(screen.queryAllByText(texto).filter((n) => n.classList.contains("campo-error"))).toEqual([]);
    expect(entrada("Facturas · Prefijo").getAttribute("aria-invalid")).toBeNull();
  });
});

describe("AjustesCopia", () => {
  it("enables the backup at 8 equal characters, sends today's name, and empties the fields when cancelled", async () => {
    let respuesta: unknown = false;
    const a = anfitrion_falso({ cuenzo_copia_guardar: () => respuesta });
    abrir("copia");
    escribir("Contraseña de la copia", "1234567");
    escribir("Repetila", "1234567");
    expect(boton("Guardar copia").disabled).toBe(true);
    escribir("Contraseña de la copia", "12345678");
    expect(screen.getByText("Las contraseñas no coinciden.")).toBeTruthy();
    escribir("Repetila", "12345678");
    expect(boton("Guardar copia").disabled).toBe(false);
    fireEvent.click(boton("Guardar copia"));
    await waitFor(() => expect(entrada("Repetila").value).toBe(""));
    expect(a.llamadas.find((l) => l.comando === "cuenzo_copia_guardar")!.args).toEqual({
      contrasena: "12345678",
      nombre: "ardel-cuenzo-" + hoy(),
    });
    expect(screen.queryByText("Listo: la copia quedó guardada.")).toBeNull();

    respuesta = true;
    escribir("Contraseña de la copia", "otra clave");
    escribir("Repetila", "otra clave");
    fireEvent.click(boton("Guardar copia"));
    await screen.findByText("Listo: la copia quedó guardada.");
    expect(entrada("Contraseña de la copia").value).toBe("");

    respuesta = () => {
      throw new Error("copia_clave_corta");
    };
    a.respuestas["cuenzo_copia_guardar"] = () => {
      throw new Error("copia_clave_corta");
    };
    escribir("Contraseña de la copia", "otra clave");
    escribir("Repetila", "otra clave");
    fireEvent.click(boton("Guardar copia"));
    await screen.findByText("La contraseña de la copia necesita al menos 8 caracteres.");
    expect(entrada("Contraseña de la copia").value).toBe("otra clave");
  });

  it("restores after the confirmation and reloads 800 ms after the notice; a wrong password reloads nothing", async () => {
    const a = anfitrion_falso({
      cuenzo_copia_restaurar: () => {
        throw new Error("copia_invalida");
      },
    });
    abrir("copia");
    escribir("Contraseña de la copia", "12345678", 1);
    fireEvent.click(boton("Restaurar copia"));
    fireEvent.click(screen.getAllByRole("button", { name: "Restaurar copia" }).at(-1)!);
    await screen.findByText(/La contraseña no es la de esa copia/);
    expect(recargas).toEqual([]);

    let responder: (v: unknown) => void = () => {};
    a.respuestas["cuenzo_copia_restaurar"] = () => new Promise((ok) => (responder = ok));
    fireEvent.click(boton("Restaurar copia"));
    fireEvent.click(screen.getAllByRole("button", { name: "Restaurar copia" }).at(-1)!);
    await waitFor(() => expect(a.llamadas.filter((l) => l.comando === "cuenzo_copia_restaurar")).toHaveLength(2));
    // From the answer on the timeouts run on the test's own clock, so the wait is counted in its
    // milliseconds whatever the machine's speed; other callbacks run on a real turn of the loop.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      responder(true);
      const aviso = "Listo: tus datos se restauraron. La app se va a recargar.";
      for (let i = 0; i < 100 && screen.queryByText(aviso) === null; i++) await new Promise((listo) => setImmediate(listo));
      expect(screen.getByText(aviso)).toBeTruthy();
      await vi.advanceTimersByTimeAsync(ESPERA_RECARGA_MS - 1);
      expect(recargas).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(recargas).toHaveLength(1);
    } finally {
      vi.useRealTimers();
    }
    expect(a.llamadas.find((l) => l.comando === "cuenzo_copia_restaurar")!.args).toEqual({ contrasena: "12345678" });
  });

  it("shows a long restore's and a long backup's phase over the bar only after a second, and nothing once done", async () => {
    const fases = [
      { operacion: "restaurar", fase: "leyendo", hechos: 25, total: 100 },
      { operacion: "restaurar", fase: "revisando", hechos: 0, total: 0 },
      { operacion: "restaurar", fase: "reemplazando", hechos: 0, total: 0 },
    ];
    let fase = 0;
    let terminar: (v: unknown) => void = () => {};
    const a = anfitrion_falso({
      cuenzo_sistema: () => ({ plataforma: "linux", version: "0.1.6", trabajo: fases[fase] }),
      cuenzo_copia_restaurar: () => new Promise((ok) => (terminar = ok)),
    });
    abrir("copia");
    escribir("Contraseña de la copia", "12345678", 1);
    fireEvent.click(boton("Restaurar copia"));
    fireEvent.click(screen.getAllByRole("button", { name: "Restaurar copia" }).at(-1)!);
    const inicio = Date.now();
    await screen.findByText("Leyendo la copia…", undefined, { timeout: 2500 });
    expect(Date.now() - inicio).toBeGreaterThanOrEqual(950);
    const barra = screen.getByRole("progressbar", { name: "Leyendo la copia…" });
    expect(barra.getAttribute("aria-valuenow")).toBe("25");
    fase = 1;
    await screen.findByText("Revisando que la copia esté completa y en orden…", undefined, { timeout: 1500 });
    // A phase that counts nothing shows a bar that moves without a figure.
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBeNull();
    fase = 2;
    await screen.findByText("Poniendo los datos de la copia en su lugar…", undefined, { timeout: 1500 });
    terminar(true);
    await screen.findByText("Listo: tus datos se restauraron. La app se va a recargar.");
    await waitFor(() => expect(screen.queryByRole("progressbar")).toBeNull());
    // Another operation's report is not this card's.
    fases[0] = { operacion: "guardar", fase: "exportando", hechos: 0, total: 0 };
    fase = 0;
    a.respuestas["cuenzo_copia_guardar"] = () => new Promise((ok) => (terminar = ok));
    escribir("Contraseña de la copia", "12345678", 0);
    escribir("Repetila", "12345678");
    fireEvent.click(boton("Guardar copia"));
    await screen.findByText("Guardando la copia…", undefined, { timeout: 2500 });
    expect(screen.getAllByRole("progressbar")).toHaveLength(1);
    terminar(true);
    await screen.findByText("Listo: la copia quedó guardada.");
    await waitFor(() => expect(screen.queryByRole("progressbar")).toBeNull());
  });

  it("shows no progress for a restore that ends within a second", async () => {
    const a = anfitrion_falso({
      cuenzo_sistema: () => ({ trabajo: { operacion: "restaurar", fase: "revisando", hechos: 0, total: 0 } }),
      cuenzo_copia_restaurar: () => new Promise((ok) => setTimeout(() => ok(true), 600)),
    });
    abrir("copia");
    escribir("Contraseña de la copia", "12345678", 1);
    fireEvent.click(boton("Restaurar copia"));
    fireEvent.click(screen.getAllByRole("button", { name: "Restaurar copia" }).at(-1)!);
    await screen.findByText("Listo: tus datos se restauraron. La app se va a recargar.");
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect(a.llamadas.filter((l) => l.comando === "cuenzo_sistema")).toEqual([]);
  });

  it("deletes everything only after BORRAR and the last confirmation, then reloads at once", async () => {
    const a = anfitrion_falso({
      cuenzo_borrar_todo: () => {
        throw new Error("confirmacion");
      },
    });
    abrir("copia");
    escribir("Para confirmar, escribí BORRAR", "borrar");
    expect(boton("Borrar todo").disabled).toBe(true);
    escribir("Para confirmar, escribí BORRAR", "  BORRAR ");
    fireEvent.click(boton("Borrar todo"));
    expect(screen.getByText(/Esta es la última confirmación/)).toBeTruthy();
    fireEvent.click(screen.getAllByRole("button", { name: "Borrar todo" }).at(-1)!);
    await screen.findByText("Escribí BORRAR para confirmar.");
    expect(recargas).toEqual([]);

    a.respuestas["cuenzo_borrar_todo"] = null;
    fireEvent.click(boton("Borrar todo"));
    fireEvent.click(screen.getAllByRole("button", { name: "Borrar todo" }).at(-1)!);
    await waitFor(() => expect(recargas).toHaveLength(1));
    expect(a.llamadas.filter((l) => l.comando === "cuenzo_borrar_todo").at(-1)!.args).toEqual({ confirmacion: "BORRAR" });
  });
});

describe("AcercaDe", () => {
  it("names the real platform, and shows no line when the system call fails", async () => {
    anfitrion_falso({ cuenzo_sistema: { plataforma: "linux", arquitectura: "x86_64", version: "0.1.6", tienda: false } });
    abrir("acerca");
    expect(await screen.findByText("Linux · 64 bits")).toBeTruthy();
    expect(screen.getByText("Versión 0.1.6")).toBeTruthy();
    expect(screen.getByText("ver. 1310261719")).toBeTruthy();
    expect(screen.getByText(/Tus datos se guardan cifrados en tu computadora/)).toBeTruthy();
    cleanup();
    anfitrion_falso({});
    abrir("acerca");
    await new Promise((r) => setTimeout(r, 20));
    expect(screen.queryByText(/·/)).toBeNull();
  });
});
