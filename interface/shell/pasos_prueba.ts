// The test steps that drive the books and the AI programs: "primer-uso" (a scripted first day through
// the real operations), "reabrir" (the same books in a second start), the reopen half of "actualizar",
// and "ia". Each compares a few figures with fixed expected values; none writes a figure it did not read.
// Loading this module puts the steps in place.
import { crear_cuenta_banco, leer_cuentas_banco } from "../accounts/cuentas_banco";
import { estado_ia, preguntar_ia, type Programa } from "../assistant/ia";
import { registrar_gasto } from "../expenses/gastos";
import { leer_fila } from "../ledger/datos";
import { hoy, inicio_mes, sumar_dias } from "../ledger/fechas";
import { balance_general, estado_resultados, flujo_efectivo } from "../reports/estados";
import { iva_del_mes } from "../reports/iva";
import { guardar_cliente } from "../sales/clientes";
import { registrar_cobro } from "../sales/cobros";
import { emitir_factura, guardar_documento } from "../sales/documentos";
import { leer_documento } from "../sales/documento_fila";
import { cuentas_por_cobrar } from "../sales/por_cobrar";
import { guardar_producto } from "../sales/productos";
import { guardar_ajuste, leer_ajustes } from "./ajustes";
import type { AperturaBase } from "./comandos";
import { poner_resultado_reabrir } from "./flujo_actualizacion/paso_actualizar";
import { informar_prueba, registrar_paso_prueba, type ResultadoPaso } from "./prueba";
import "../sales/paso_imprimir"; // the step "imprimir"
import { invocar } from "./puente";

export interface CifrasPrueba {
  ingresos_c: number;
  gastos_c: number;
  resultado_c: number;
  activos_c: number;
  balance_cuadra: boolean;
  caja_cierre_c: number;
  por_cobrar: number;
  saldo_banco_c: number | null;
  clientes: number;
  documentos: number;
  cobros: number;
  gastos: number;
  asientos: number;
}

/** The expected figures of the scripted first day (amounts in cents of CRC). */
export const ESPERADO = {
  ingresos_c: 18_000_000,
  gastos_c: 2_000_000,
  saldo_banco_c: 23_080_000,
  factura: { estado: "pagada", numero: "FAC-00001" },
  iva: { debito_c: 2_340_000, credito_c: 260_000 },
} as const;

const TABLAS_CONTADAS = ["clientes", "documentos", "cobros", "gastos", "asientos"] as const;

async function contar(tabla: (typeof TABLAS_CONTADAS)[number]): Promise<number> {
  // The table name is one of the fixed names above, never a value from outside.
  const fila = await leer_fila<{ n: number }>(`SELECT count(*) AS n FROM cuenzo_${tabla}`);
  return Number(fila?.n ?? 0);
}

/** The figures the steps compare: this month's statements in CRC, the first bank account, row counts. */
export async function cifras_prueba(): Promise<CifrasPrueba> {
  const h = hoy();
  const primero = inicio_mes(h);
  const [resultados, balance, flujo, por_cobrar, cuentas] = await Promise.all([
    estado_resultados("CRC", primero, h),
    balance_general("CRC", h),
    flujo_efectivo("CRC", primero, h),
    cuentas_por_cobrar(h),
    leer_cuentas_banco(),
  ]);
  const cuentas_filas: Record<string, number> = {};
  for (const tabla of TABLAS_CONTADAS) cuentas_filas[tabla] = await contar(tabla);
  return {
    ingresos_c: resultados.totalIngresos_c,
    gastos_c: resultados.totalGastos_c,
    resultado_c: resultados.resultado_c,
    activos_c: balance.totalActivos_c,
    balance_cuadra: balance.diferencia_c === 0,
    caja_cierre_c: flujo.cierre_c,
    por_cobrar: por_cobrar.length,
    saldo_banco_c: cuentas[0]?.saldo_c ?? null,
    clientes: cuentas_filas["clientes"]!,
    documentos: cuentas_filas["documentos"]!,
    cobros: cuentas_filas["cobros"]!,
    gastos: cuentas_filas["gastos"]!,
    asientos: cuentas_filas["asientos"]!,
  };
}

/** Opens the books; the open failure result when they cannot be opened. */
async function abrir(): Promise<{ base: AperturaBase; fallo: ResultadoPaso | null }> {
  const base = await invocar("cuenzo_abrir_base");
  if (base.ok) return { base, fallo: null };
  return { base, fallo: { ok: false, donde: "abrir base", error: base.error ?? null } };
}

export async function prueba_primer_uso(): Promise<ResultadoPaso> {
  const { base, fallo } = await abrir();
  if (fallo) return fallo;
  const h = hoy();
  await guardar_ajuste("perfil", "empresa");
  const banco = await crear_cuenta_banco({
    nombre: "Banco de prueba",
    tipo: "banco",
    moneda: "CRC",
    saldo_inicial_c: 5_000_000,
    fecha_inicial: h,
  });
  const cliente = await guardar_cliente({ nombre: "Cliente de prueba", correo: "cliente@example.com", dias_credito: 30 });
  const producto = await guardar_producto({
    nombre: "Asesoría",
    tipo: "servicio",
    precio_c: 10_000_000,
    moneda: "CRC",
    impuesto_id: "imp-13",
  });
  const factura = await guardar_documento({
    tipo: "factura",
    cliente_id: cliente,
    fecha: h,
    vence: sumar_dias(h, 30),
    moneda: "CRC",
    lineas: [
      { producto_id: producto, descripcion: "Asesoría", cantidad: 2, precio_c: 10_000_000, descuento_pct: 10, impuesto_id: "imp-13", tasa: 13 },
    ],
  });
  await emitir_factura(factura);
  for (const [monto_c, metodo] of [
    [10_000_000, "Transferencia"],
    [10_340_000, "SINPE Móvil"],
  ] as const) {
    await registrar_cobro({ documento_id: factura, fecha: h, monto_c, cuenta_banco_id: banco, metodo, confirmado: true });
  }
  await registrar_gasto({
    descripcion: "Luz del local",
    categoria_id: "cat-servicios",
    fecha: h,
    moneda: "CRC",
    subtotal_c: 2_000_000,
    tasa: 13,
    pagado: { cuenta_banco_id: banco, metodo: "Transferencia" },
  });

  const documento = await leer_documento(factura);
  const iva = await iva_del_mes(h, await leer_ajustes());
  const cifras = await cifras_prueba();
  const ok =
    cifras.ingresos_c === ESPERADO.ingresos_c &&
    cifras.gastos_c === ESPERADO.gastos_c &&
    cifras.balance_cuadra &&
    cifras.saldo_banco_c === ESPERADO.saldo_banco_c &&
    documento?.estado === ESPERADO.factura.estado &&
    documento?.numero === ESPERADO.factura.numero &&
    iva.debito_c === ESPERADO.iva.debito_c &&
    iva.credito_c === ESPERADO.iva.credito_c;
  return {
    ok,
    base,
    factura: { numero: documento?.numero ?? null, estado: documento?.estado ?? null, total_c: documento?.total_c ?? null },
    iva: { debito_c: iva.debito_c, credito_c: iva.credito_c, a_pagar_c: iva.aPagar_c },
    cifras,
  };
}

export async function prueba_reabrir(): Promise<ResultadoPaso> {
  const { base, fallo } = await abrir();
  if (fallo) return fallo;
  const cifras = await cifras_prueba();
  const factura = await leer_fila<{ numero: string | null; estado: string }>(
    "SELECT numero, estado FROM cuenzo_documentos WHERE tipo = 'factura'",
  );
  const ok =
    base.nueva === false &&
    cifras.documentos === 1 &&
    cifras.cobros === 2 &&
    cifras.balance_cuadra &&
    cifras.ingresos_c === ESPERADO.ingresos_c &&
    factura?.estado === ESPERADO.factura.estado;
  return { ok, base, factura, cifras };
}

export const PREGUNTA_IA = "Contestá solo con la palabra: LISTO";

/** The AI step: the states of both programs, and one question to the first one available. */
export async function prueba_ia(): Promise<ResultadoPaso> {
  const claude = await estado_ia("claude");
  const codex = await estado_ia("codex");
  const programa: Programa | null =
    claude.estado === "disponible" ? "claude" : codex.estado === "disponible" ? "codex" : null;
  let respuesta: { estado: string; largo: number } | null = null;
  if (programa) {
    const r = await preguntar_ia(programa, PREGUNTA_IA);
    respuesta = { estado: r.estado, largo: [...r.texto].length };
  }
  return {
    ok: respuesta === null || respuesta.estado === "disponible",
    claude: claude.estado,
    chatgpt: codex.estado,
    pregunto_a: programa,
    respuesta,
  };
}

registrar_paso_prueba("primer-uso", async () => informar_prueba(await prueba_primer_uso()));
registrar_paso_prueba("reabrir", async () => informar_prueba(await prueba_reabrir()));
registrar_paso_prueba("ia", async () => informar_prueba(await prueba_ia()));
poner_resultado_reabrir(prueba_reabrir);
