// The attachment rows and their files through the real bridge: file first and row after, row first
// and file after, the host's refusals, and the failure of the row's insert removing the stored file.
import { mkdtempSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { falla_de } from "../accounts/prueba_cuentas";
import { abrir_libros_prueba, libros_disponibles, type LibrosPrueba } from "../ledger/prueba_libros";
import { cuenzo_adjunto_ver } from "../shell/comandos";
import { adjuntar_archivo, kilobytes, listar_adjuntos, quitar_adjunto, url_objeto } from "./adjuntos";

const listo = await libros_disponibles();

describe("attachment sizes and object URLs", () => {
  it.each([
    [0, 0],
    [1, 1],
    [1024, 1],
    [1025, 2],
    [1536, 2],
  ])("%i bytes show %i KB", (bytes, kb) => expect(kilobytes(bytes)).toBe(kb));

  it("makes an object URL of the decoded bytes", async () => {
    const url = url_objeto(btoa("%PDF-1"), "application/pdf");
    expect(url.startsWith("blob:")).toBe(true);
    URL.revokeObjectURL(url);
  });
});

describe.skipIf(!listo)("attachments of an expense", () => {
  let libros: LibrosPrueba;
  const fuera = mkdtempSync(join(tmpdir(), "cuenzo-adjuntos-"));
  const archivo = (nombre: string, contenido: string) => {
    writeFileSync(join(fuera, nombre), contenido);
    return join(fuera, nombre);
  };
  const guardados = () => {
    try {
      return readdirSync(join(libros.puente.carpeta, "datos", "adjuntos")).length;
    } catch {
      return 0;
    }
  };
  beforeAll(async () => {
    libros = await abrir_libros_prueba();
  });
  afterAll(async () => {
    await libros.cerrar();
  });

  it("attaches chosen files, lists them oldest first and removes row and file", async () => {
    await libros.puente.puente.dialogo(archivo("recibo.png", "x".repeat(1536)));
    expect(await adjuntar_archivo("gasto", "g-1")).toBe(true);
    await libros.puente.puente.dialogo(archivo("factura.pdf", "%PDF-1.4 factura"));
    expect(await adjuntar_archivo("gasto", "g-1")).toBe(true);
    const filas = await listar_adjuntos("gasto", "g-1");
    expect(filas.map((f) => [f.nombre, f.tipo, f.tamano, f.entidad, f.entidad_id])).toEqual([
      ["recibo.png", "image/png", 1536, "gasto", "g-1"],
      ["factura.pdf", "application/pdf", 16, "gasto", "g-1"],
    ]);
    expect(await cuenzo_adjunto_ver(filas[1]!.id)).toBe(btoa("%PDF-1.4 factura"));
    expect(guardados()).toBe(2);
    await quitar_adjunto(filas[0]!.id);
    expect((await listar_adjuntos("gasto", "g-1")).map((f) => f.nombre)).toEqual(["factura.pdf"]);
    expect(guardados()).toBe(1);
    await quitar_adjunto(filas[1]!.id);
  });

  it("adds nothing when the dialog is cancelled or the file is refused", async () => {
    await libros.puente.puente.dialogo(null);
    expect(await adjuntar_archivo("gasto", "g-2")).toBe(false);
    await libros.puente.puente.dialogo(archivo("foto.gif", "GIF89a"));
    expect(await falla_de(adjuntar_archivo("gasto", "g-2"))).toBe("archivo_no_valido");
    expect(await listar_adjuntos("gasto", "g-2")).toEqual([]);
    expect(guardados()).toBe(0);
  });

  it("removes the stored file again when its row cannot be written", async () => {
    await libros.puente.puente.dialogo(archivo("a.pdf", "%PDF"));
    expect(await falla_de(adjuntar_archivo("otro", "g-3"))).toMatch(/CHECK/);
    expect(guardados()).toBe(0);
  });
});
