// Budgets through the real bridge: what counts as spent, the shares with exact rounding, the refusals
// that write nothing, and the dates a period gives.
import { describe, expect, it } from "vitest";

import { anular_movimiento, registrar_traslado } from "../accounts";
import { cuentas_de_filas, usar_bancos_prueba } from "../accounts/prueba_cuentas";
import { leer_fila } from "../ledger/datos";
import { sumar_dias } from "../ledger/fechas";
import { libros_disponibles } from "../ledger/prueba_libros";
import { insertar_gasto } from "../reports/prueba_reportes";
import { iniciar_idioma, t } from "../shell/idioma";
import { ErrorPlanificacion } from "./errores";
import {
  borrar_presupuesto,
  guardar_presupuesto,
  hasta_de_periodo,
  leer_presupuestos,
  pct_presupuesto,
  presupuesto_nuevo,
  type DatosPresupuesto,
} from "./presupuestos";
import { cuenta, HOY, movimiento } from "./prueba_planificacion";

const listo = await libros_disponibles();

describe("hasta_de_periodo", () => {
  it.each<[DatosPresupuesto["periodo"], string, string]>([
    ["trimestral", "2026-11-15", "2027-01-31"],
    ["anual", "2026-03-01", "2026-12-31"],
    ["mensual", "2028-02-10", "2028-02-29"],
    ["mensual", "2026-12-01", "2026-12-31"],
    ["trimestral", "2026-01-31", "2026-03-31"],
    ["personalizado", "2026-01-31", "2026-05-05"],
  ])("%s from %s gives %s", (periodo, desde, hasta) => {
    expect(hasta_de_periodo(periodo, desde, "2026-05-05")).toBe(hasta);
  });

  it("starts from the first of this month when desde is empty, and a new budget covers this month", () => {
    expect(hasta_de_periodo("trimestral", "", "", "2026-06-30")).toBe("2026-08-31");
    expect(presupuesto_nuevo("USD", "2026-06-30")).toEqual({
      nombre: "", periodo: "mensual", desde: "2026-06-01", hasta: "2026-06-30", monto_c: 0, moneda: "USD", categoria_id: null,
    });
  });
});

describe.skipIf(!listo)("budgets", () => {
  // The fixtures write expense rows as these reads need them, without their entries.
  usar_bancos_prueba({ omitir: ["gastos"] });

  const base: DatosPresupuesto = {
    nombre: "Gastos de junio",
    periodo: "mensual",
    desde: "2026-06-01",
    hasta: "2026-06-30",
    monto_c: 10000000,
    moneda: "CRC",
    categoria_id: null,
  };

  it("refuses a blank name, an amount not above 0 and an end before its start, writing nothing", async () => {
    iniciar_idioma("es");
    const antes = await cuentas_de_filas();
    const casos: [Partial<DatosPresupuesto>, string][] = [
      [{ nombre: "   " }, "nombre_requerido"],
      [{ monto_c: 0 }, "monto_invalido"],
      [{ monto_c: -5 }, "monto_invalido"],
      [{ monto_c: Number.NaN }, "monto_invalido"],
      [{ monto_c: 10.5 }, "monto_invalido"],
      [{ hasta: "2026-05-31" }, "fechas_invalidas"],
    ];
    for (const [cambio, codigo] of casos) {
      let error: unknown = null;
      await guardar_presupuesto({ ...base, ...cambio }).catch((e: unknown) => (error = e));
      expect((error as ErrorPlanificacion).codigo).toBe(codigo);
    }
    expect(t("errores.nombre_requerido")).toBe("Escribí el nombre.");
    expect(t("errores.fechas_invalidas")).toBe("La fecha final tiene que ser igual o posterior a la inicial.");
    expect(await cuentas_de_filas()).toEqual(antes);
    expect(await leer_presupuestos()).toEqual([]);
  });

  it("counts manual outflows and payments of its currency and period, with its category when it has one", async () => {
    const banco = await cuenta("Banco", { saldo_inicial_c: 50000000 });
    const otra = await cuenta("Ahorro", { tipo: "ahorro" });
    const dolares = await cuenta("Dólares", { moneda: "USD", saldo_inicial_c: 100000 });
    const todo = await guardar_presupuesto(base);
    const alquiler = await guardar_presupuesto({ ...base, nombre: "Alquiler", categoria_id: "cat-alquiler", desde: "2026-05-01" });
    await movimiento(banco, 10, -9100000); // 2026-06-20, otros gastos
    await movimiento(banco, 40, -700000, "cat-alquiler"); // 2026-05-21: only in the second budget
    await movimiento(banco, 5, -300000, "cat-alquiler");
    const anulado = await movimiento(banco, 4, -123400);
    await anular_movimiento(anulado, HOY);
    await registrar_traslado({ desde: banco, hacia: otra, monto_c: 777700, fecha: sumar_dias(HOY, -3) });
    await movimiento(dolares, 3, -5000);
    await movimiento(banco, 2, 888800); // income
    await insertar_gasto({ fecha: HOY, subtotal_c: 450000 }); // pending, unpaid
    await movimiento(banco, -1, -1); // 2026-07-01: after the period

    const lista = await leer_presupuestos();
    // Newest start first.
    expect(lista.map((p) => [p.id, p.nombre, p.categoria, p.gastado_c])).toEqual([
      [todo, "Gastos de junio", null, 9400000],
      [alquiler, "Alquiler", "Alquiler", 1000000],
    ]);
    expect(lista.map(pct_presupuesto)).toEqual([94, 10]);
  });

  it("keeps the id and creation time on an update, and deletes", async () => {
    const id = await guardar_presupuesto({ ...base, nombre: "  Con espacios  " });
    const antes = await leer_fila<{ nombre: string; creado: string }>("SELECT nombre, creado FROM cuenzo_presupuestos WHERE id = ?", [id]);
    expect(antes!.nombre).toBe("Con espacios");
    expect(await guardar_presupuesto({ ...base, id, nombre: "Otro", monto_c: 5, moneda: "USD", categoria_id: "cat-alquiler" })).toBe(id);
    const despues = (await leer_presupuestos()).find((p) => p.id === id)!;
    expect(despues).toMatchObject({ nombre: "Otro", monto_c: 5, moneda: "USD", categoria_id: "cat-alquiler", creado: antes!.creado });
    await borrar_presupuesto(id);
    expect((await leer_presupuestos()).some((p) => p.id === id)).toBe(false);
  });
});
