// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";

import { catalogos } from "../catalogue";
import { antes_de_punto, cambiar_idioma, con_mayuscula_inicial, idioma_inicial, iniciar_idioma, locales_idioma, t, texto_en } from "./idioma";

afterEach(() => {
  iniciar_idioma("es");
  localStorage.clear();
});

describe("idioma_inicial", () => {
  it.each<[string | null, string[], string]>([
    ["fr", ["es-ES"], "fr"],
    ["pt", ["ES-es"], "es-ES"],
    ["pt", ["es-419"], "es"],
    [null, ["pt-BR", "fr-CA"], "fr"],
    [null, ["de-DE"], "es"],
    [null, [], "es"],
    [null, ["zh-TW"], "zh"],
    [null, ["en-GB", "it"], "en"],
    ["EN", ["it-IT"], "it"],
  ])("stored %s, preferred %j → %s", (guardado, preferidos, esperado) => {
    expect(idioma_inicial(guardado, preferidos)).toBe(esperado);
  });

  it("reads the stored choice, and a storage failure counts as none", () => {
    localStorage.setItem("ardel_cuenzo_idioma", "it");
    expect(idioma_inicial(undefined, ["en"])).toBe("it");
    const espia = vi.spyOn(localStorage, "getItem").mockImplementation(() => {
      throw new Error("bloqueado");
    });
    expect(idioma_inicial(undefined, ["en"])).toBe("en");
    espia.mockRestore();
  });
});

describe("lookup", () => {
  it("falls back es-ES → es → en, and other languages → en", () => {
    const es = catalogos["es"] as Record<string, Record<string, string>>;
    const en = catalogos["en"] as Record<string, Record<string, string>>;
    es["comun"]!["soloEs"] = "Solo en español";
    en["comun"]!["soloEn"] = "Only in English";
    try {
      expect(texto_en("es-ES", "comun.soloEs")).toBe("Solo en español");
      expect(texto_en("es-ES", "comun.soloEn")).toBe("Only in English");
      expect(texto_en("fr", "comun.soloEs")).toBe("[comun.soloEs]");
      expect(texto_en("fr", "comun.soloEn")).toBe("Only in English");
    } finally {
      delete es["comun"]!["soloEs"];
      delete en["comun"]!["soloEn"];
    }
  });

  it("fills placeholders as plain text and gives defaultValue or [key] for a missing key", () => {
    expect(texto_en("es", "barra.iaLista", { nombre: "<b>Claude</b>" })).toBe("<b>Claude</b> conectado");
    expect(texto_en("es", "comun.minimoLetras", { n: 5 })).toBe("Al menos 5 letras.");
    expect(texto_en("es", "no.existe", { defaultValue: "" })).toBe("");
    expect(texto_en("es", "no.existe")).toBe("[no.existe]");
    expect(texto_en("es", "comun")).toBe("[comun]");
  });

  it("switches at once, stores the choice and sets the document's lang", () => {
    cambiar_idioma("en");
    expect(t("comun.guardar")).toBe("Save");
    expect(document.documentElement.lang).toBe("en-US");
    expect(localStorage.getItem("ardel_cuenzo_idioma")).toBe("en");
    expect(idioma_inicial(undefined, [])).toBe("en");
  });

  it.each([
    ["persona jurídica", "Persona jurídica"],
    ["échéance", "Échéance"],
    ["法人", "法人"],
    ["𝑥 y", "𝑥 y"],
    ["", ""],
  ])("writes %j as %j at the head of a heading", (texto, cabeza) => {
    expect(con_mayuscula_inicial(texto)).toBe(cabeza);
  });

  it("gives es-CR for a language without a locale", () => {
    expect(locales_idioma("pt")).toBe("es-CR");
    expect(locales_idioma("zh")).toBe("zh-CN");
  });
});

describe("antes_de_punto", () => {
  it.each([
    ["Hotel Vista Verde S.A.", "Hotel Vista Verde S.A"],
    ["Hotel Vista Verde S.A. ", "Hotel Vista Verde S.A"],
    ["Ana Mora", "Ana Mora"],
    ["Compras varias...", "Compras varias..."],
    ["", ""],
  ])("%j before a full stop reads %j", (nombre, queda) => {
    expect(antes_de_punto(nombre)).toBe(queda);
  });

  it("gives the receipt's sentence one stop after a name that ends in one", () => {
    cambiar_idioma("es");
    expect(t("cobros.de", { numero: "F-7", cliente: antes_de_punto("Hotel Vista Verde S.A."), saldo: "₡10,00" })).toBe(
      "Factura F-7 de Hotel Vista Verde S.A. Saldo: ₡10,00.",
    );
  });
});
