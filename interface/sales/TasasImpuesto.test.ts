import { describe, expect, it } from "vitest";

import { tasa_del_campo, texto_tasa } from "./TasasImpuesto";

describe("the rate dialog's text", () => {
  it.each([
    ["13", 13],
    ["13,5", 13.5],
    ["", 0],
    ["  ", 0],
    ["100", 100],
  ])("%j is the rate %d", (texto, tasa) => {
    expect(tasa_del_campo(texto)).toBe(tasa);
  });

  it.each(["13abc", "1e2", "13 %", "trece"])("%j is not a number, so the save refuses it", (texto) => {
    expect(Number.isNaN(tasa_del_campo(texto))).toBe(true);
  });

  it("shows a rate in the interface's locale followed by a percent sign", () => {
    expect(texto_tasa(13.5, "es-CR")).toBe("13,5 %");
    expect(texto_tasa(13, "en")).toBe("13 %");
  });
});
