import { describe, expect, it } from "vitest";

import { catalogos, type Arbol } from "./index";

function hojas(arbol: Arbol, prefijo = ""): Map<string, string> {
  const m = new Map<string, string>();
  for (const [k, v] of Object.entries(arbol)) {
    const clave = prefijo ? prefijo + "." + k : k;
    if (typeof v === "string") m.set(clave, v);
    else for (const [k2, v2] of hojas(v, clave)) m.set(k2, v2);
  }
  return m;
}

function marcadores(texto: string): string[] {
  return [...texto.matchAll(/\{\{\s*([A-Za-z0-9_]+)\s*\}\}/g)].map((m) => m[1]!).sort();
}

describe("catalogue", () => {
  const referencia = hojas(catalogos["es"]!);

  it("has the six languages", () => {
    expect(Object.keys(catalogos)).toEqual(["es", "es-ES", "en", "it", "fr", "zh"]);
  });

  it.each(["es-ES", "en", "it", "fr", "zh"])("%s has the same keys, namespaces and placeholders as es", (idioma) => {
    const otro = hojas(catalogos[idioma]!);
    expect(Object.keys(catalogos[idioma]!)).toEqual(Object.keys(catalogos["es"]!));
    expect([...otro.keys()].sort()).toEqual([...referencia.keys()].sort());
    for (const [clave, texto] of referencia) {
      expect(marcadores(otro.get(clave)!), `${idioma}: ${clave}`).toEqual(marcadores(texto));
    }
  });

  it("has no empty text and no text that looks like a missing key", () => {
    for (const idioma of Object.keys(catalogos)) {
      for (const [clave, texto] of hojas(catalogos[idioma]!)) {
        expect(texto.trim(), `${idioma}: ${clave}`).not.toBe("");
        expect(texto.startsWith("["), `${idioma}: ${clave}`).toBe(false);
      }
    }
  });

  it("keeps the shell namespaces at their sizes", () => {
    const cuenta = (ns: string) => [...referencia.keys()].filter((k) => k.startsWith(ns + ".")).length;
    expect({
      app: cuenta("app"),
      secciones: cuenta("secciones"),
      comun: cuenta("comun"),
      barra: cuenta("barra"),
      arranque: cuenta("arranque"),
      actualizacion: cuenta("actualizacion"),
      errores: cuenta("errores"),
    }).toEqual({ app: 2, secciones: 14, comun: 29, barra: 3, arranque: 17, actualizacion: 16, errores: 84 });
  });

  it("simplified Chinese uses no traditional-only characters of the shell texts", () => {
    const tradicionales = /[國們這網設載誤確認帳戶銷費預總會計幫說開關資訊選擇]/;
    for (const [clave, texto] of hojas(catalogos["zh"]!)) expect(tradicionales.test(texto), clave).toBe(false);
  });
});
