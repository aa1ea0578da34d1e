import { afterAll, describe, expect, it } from "vitest";

import {
  dia_habil,
  dias_entre,
  fecha_local,
  fin_mes,
  formato_fecha,
  hoy,
  inicio_mes,
  mes_anterior,
  mes_siguiente,
  sumar_dias,
  texto_fecha,
} from "./fechas";

const zona_original = process.env["TZ"];
afterAll(() => {
  if (zona_original === undefined) delete process.env["TZ"];
  else process.env["TZ"] = zona_original;
});

// Costa Rica has no daylight saving; the other two change their clocks in March and in October or November.
describe.each(["America/Costa_Rica", "America/New_York", "Europe/Madrid"])("dates in %s", (zona) => {
  it("do day and month arithmetic on calendar days", () => {
    process.env["TZ"] = zona;
    expect(dia_habil("2026-03-14")).toBe("2026-03-16");
    expect(dia_habil("2026-03-15")).toBe("2026-03-16");
    expect(dia_habil("2026-03-16")).toBe("2026-03-16");
    expect(fin_mes("2024-02-10")).toBe("2024-02-29");
    expect(fin_mes("2026-12-05")).toBe("2026-12-31");
    expect(mes_anterior("2026-01-15")).toBe("2025-12-01");
    expect(mes_siguiente("2026-12-31")).toBe("2027-01-01");
    expect(mes_siguiente("2026-01-31")).toBe("2026-02-01");
    expect(inicio_mes("2026-03-29")).toBe("2026-03-01");
    expect(sumar_dias("2026-03-01", -1)).toBe("2026-02-28");
    expect(dias_entre("2026-03-01", "2026-02-27")).toBe(-2);
    expect(dias_entre("2026-02-27", "2026-03-01")).toBe(2);
  });

  it("count whole days across a daylight-saving change", () => {
    process.env["TZ"] = zona;
    for (const [desde, hasta] of [
      ["2026-03-07", "2026-03-09"],
      ["2026-03-28", "2026-03-30"],
      ["2026-10-24", "2026-10-26"],
      ["2026-10-31", "2026-11-02"],
    ] as const) {
      expect(dias_entre(desde, hasta)).toBe(2);
      expect(sumar_dias(desde, 2)).toBe(hasta);
      expect(sumar_dias(hasta, -2)).toBe(desde);
    }
    let dia = "2026-01-01";
    for (let i = 0; i < 365; i++) dia = sumar_dias(dia, 1);
    expect(dia).toBe("2027-01-01");
  });

  it("read partial and out-of-range dates as a calendar does", () => {
    process.env["TZ"] = zona;
    expect(texto_fecha(fecha_local("2026-05"))).toBe("2026-05-01");
    expect(texto_fecha(fecha_local("2026-00-00"))).toBe("2026-01-01");
    expect(texto_fecha(fecha_local("2026-02-30"))).toBe("2026-03-02");
    expect(texto_fecha(fecha_local("0099-07-04"))).toBe("0099-07-04");
    expect(fecha_local("2026-03-08").getHours()).toBe(0);
    expect(hoy()).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });
});

describe("formato_fecha", () => {
  it("shows a two-digit day, the short month and the full year", () => {
    process.env["TZ"] = "America/Costa_Rica";
    expect(formato_fecha("")).toBe("");
    expect(formato_fecha(null)).toBe("");
    const es = formato_fecha("2026-03-14T10:00:00.000Z");
    expect(es).toContain("14");
    expect(es).toMatch(/mar/i);
    expect(es).toContain("2026");
    expect(formato_fecha("2026-03-04", "en-US")).toMatch(/Mar 04, 2026/);
    expect(formato_fecha("2026-03-04", "zh-CN")).toContain("2026");
  });

  it("shows a text that is not a date as it is", () => {
    expect(formato_fecha("sin fecha del todo")).toBe("sin fecha ");
  });
});
