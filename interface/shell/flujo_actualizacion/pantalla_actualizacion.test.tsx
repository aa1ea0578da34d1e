// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { poner_transporte, type Args } from "../puente";
import { EVENTO_ACTUALIZACION } from "./cliente_actualizacion";
import { PantallaActualizacion } from "./pantalla_actualizacion";

type Respuestas = Record<string, (args: Args) => unknown>;

function anfitrion(respuestas: Respuestas) {
  const llamadas: { comando: string; args: Args }[] = [];
  poner_transporte(async (comando, args) => {
    llamadas.push({ comando, args });
    const r = respuestas[comando];
    if (!r) return null;
    return await r(args);
  });
  return llamadas;
}

const emitir = (detail: unknown) => window.dispatchEvent(new CustomEvent(EVENTO_ACTUALIZACION, { detail }));
const boton = (nombre: string) => screen.getByRole("button", { name: nombre });
const actualizacion = { version: "0.1.7" };

afterEach(() => {
  cleanup();
  poner_transporte(null);
});

describe("PantallaActualizacion", () => {
  it("offers the installer from the start when this copy cannot replace itself", async () => {
    const llamadas = anfitrion({
      cuenzo_actualizacion_aptitud: () => ({ integradaPosible: false, motivo: "bundle_no_escribible" }),
      cuenzo_sistema: () => ({ plataforma: "linux", arquitectura: "x86_64", version: "0.1.6", tienda: false }),
    });
    render(<PantallaActualizacion actualizacion={actualizacion} />);
    await screen.findByText(/no puede actualizarse sola/);
    expect(screen.getByText("0.1.7")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Actualizar y reiniciar" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Más tarde" })).toBeNull();
    fireEvent.click(boton("Descargar el paquete para Linux"));
    await waitFor(() => expect(llamadas.some((l) => l.comando === "cuenzo_abrir_enlace")).toBe(true));
    const enlace = llamadas.find((l) => l.comando === "cuenzo_abrir_enlace")!;
    expect(String(enlace.args["url"])).toMatch(/\/downloads\/apps\/linux\/ardel_cuenzo\/Ardel_Cuenzo_latest_x86_64\.tar\.gz$/);
  });

  it("retries after a failure and switches to the installer after the third", async () => {
    let intentos = 0;
    anfitrion({
      "plugin:updater|download_and_install": () => {
        intentos++;
        throw new Error("firma: la firma no corresponde al paquete");
      },
    });
    const cerrado: boolean[] = [];
    render(<PantallaActualizacion actualizacion={actualizacion} alCerrar={() => cerrado.push(true)} />);
    fireEvent.click(boton("Actualizar y reiniciar"));
    await screen.findByText(/no se pudo completar todavía/);
    fireEvent.click(boton("Reintentar"));
    await waitFor(() => expect(intentos).toBe(2));
    await screen.findByRole("button", { name: "Reintentar" });
    fireEvent.click(boton("Reintentar"));
    await screen.findByText(/falló tres veces/);
    expect(intentos).toBe(3);
    expect(screen.queryByText(/no se pudo completar todavía/)).toBeNull();
    expect(screen.queryByRole("button", { name: "Reintentar" })).toBeNull();
    expect(boton("Descargar el paquete para Linux")).toBeTruthy();
    fireEvent.click(boton("Más tarde"));
    expect(cerrado).toEqual([true]);
  });

  it("says a package of another version is not installed nor offered again, and lets the user go on", async () => {
    let intentos = 0;
    anfitrion({
      "plugin:updater|download_and_install": () => {
        intentos++;
        throw new Error("version_distinta: el paquete de la versión 0.1.7 trae el programa de la versión 0.1.6");
      },
    });
    const seguidos: string[] = [];
    const { unmount } = render(
      <PantallaActualizacion actualizacion={actualizacion} alSeguir={() => seguidos.push("seguir")} />,
    );
    fireEvent.click(boton("Actualizar y reiniciar"));
    await screen.findByText(/El paquete de la versión 0\.1\.7 no trae esa versión de Ardel Cuenzo/);
    expect(screen.getByText(/no se va a volver a ofrecer/)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Reintentar" })).toBeNull();
    expect(screen.queryByText(/no se pudo completar todavía/)).toBeNull();
    fireEvent.click(boton("Seguir con esta versión"));
    expect(seguidos).toEqual(["seguir"]);
    expect(intentos).toBe(1);
    unmount();

    // Opened from the running program, going on is closing the screen; "Later" is not offered twice.
    const cerrado: boolean[] = [];
    render(<PantallaActualizacion actualizacion={actualizacion} alCerrar={() => cerrado.push(true)} />);
    fireEvent.click(boton("Actualizar y reiniciar"));
    fireEvent.click(await screen.findByRole("button", { name: "Seguir con esta versión" }));
    expect(cerrado).toEqual([true]);
    expect(screen.queryByRole("button", { name: "Más tarde" })).toBeNull();
  });

  it("keeps an indeterminate bar without a length, and shows the install once all bytes arrived", async () => {
    let terminar: (() => void) | null = null;
    let largo: number | null = null;
    const llamadas = anfitrion({
      "plugin:updater|download_and_install": () =>
        new Promise<null>((listo) => {
          emitir({ event: "Started", data: { contentLength: largo } });
          emitir({ event: "Progress", data: { chunkLength: 50 } });
          terminar = () => {
            emitir({ event: "Progress", data: { chunkLength: 50 } });
            emitir({ event: "Finished", data: null });
            listo(null);
          };
        }),
      "plugin:process|restart": () => new Promise(() => {}),
    });
    const reinicios = () => llamadas.filter((l) => l.comando === "plugin:process|restart").length;

    render(<PantallaActualizacion actualizacion={actualizacion} />);
    fireEvent.click(boton("Actualizar y reiniciar"));
    await waitFor(() => expect(terminar).not.toBeNull());
    expect(screen.getByRole("progressbar", { name: "Descargando…" }).getAttribute("aria-valuenow")).toBeNull();
    expect((boton("Actualizar y reiniciar") as HTMLButtonElement).disabled).toBe(true);
    terminar!();
    await waitFor(() => expect(reinicios()).toBe(1));
    expect(screen.queryByText("Instalando y preparando el reinicio…")).toBeNull();
    expect(screen.getByRole("progressbar", { name: "Descargando…" })).toBeTruthy();
    cleanup();

    largo = 100;
    terminar = null;
    render(<PantallaActualizacion actualizacion={actualizacion} />);
    fireEvent.click(boton("Actualizar y reiniciar"));
    await waitFor(() => expect(terminar).not.toBeNull());
    expect(screen.getByRole("progressbar", { name: "Descargando…" }).getAttribute("aria-valuenow")).toBe("50");
    terminar!();
    await screen.findByRole("progressbar", { name: "Instalando y preparando el reinicio…" });
    await waitFor(() => expect(reinicios()).toBe(2));
  });
});
