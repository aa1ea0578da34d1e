// Bank, cash and card accounts. Each account has a ledger sub-account of its own, created with it; its
// balance is never stored but summed from the posted lines of that sub-account, in the account's own
// currency (a line of an entry in another currency is never added to it).

import { armar_asiento, cuenta_por_rol, GUARDA_SIN_CAMBIOS, type Rol } from "../ledger/asientos";
import { escribir_lote, leer_fila, leer_filas, type SentenciaIn } from "../ledger/datos";
import { ErrorBanco } from "../ledger/errores";
import { nuevo_id } from "../ledger/ids";
import { moneda_requerida } from "../ledger/monedas";
import { armar_subcuenta } from "../ledger/plan_cuentas";
import { fecha_opcional, fecha_requerida, texto_o_nulo } from "../ledger/valores";
import { leer_saldos_cuentas, type FuenteSaldos } from "./saldos_cuentas";

export const TIPOS_CUENTA_BANCO = ["banco", "ahorro", "efectivo", "tarjeta", "otra"] as const;
export type TipoCuentaBanco = (typeof TIPOS_CUENTA_BANCO)[number];

/** Whether an account of this kind has a bank and a card's last digits: a cash box has neither. */
export function tiene_banco(tipo: TipoCuentaBanco): boolean {
  return tipo !== "efectivo";
}

export interface CuentaBanco {
  id: string;
  nombre: string;
  tipo: TipoCuentaBanco;
  moneda: string;
  banco: string | null;
  ultimos4: string | null;
  saldo_inicial_c: number;
  fecha_inicial: string | null;
  cuenta_contable_id: string;
  alerta_minimo_c: number | null;
  activa: number;
  creado: string;
  /** Debit minus credit of the posted lines on the sub-account, in the account's currency. */
  saldo_c: number;
  /** Statement lines of the account still waiting for reconciliation. */
  por_conciliar: number;
  [columna: string]: unknown;
}

// Named columns only: two columns of the same name in one row would keep the later value. The balance
// comes from the grouped read of the accounts' sums (saldos_cuentas.ts).
const LECTURA_CUENTAS =
  "SELECT b.id, b.nombre, b.tipo, b.moneda, b.banco, b.ultimos4, b.saldo_inicial_c, b.fecha_inicial, " +
  "b.cuenta_contable_id, b.alerta_minimo_c, b.activa, b.creado, " +
  "(SELECT count(*) FROM cuenzo_lineas_banco lb WHERE lb.cuenta_banco_id = b.id AND lb.estado = 'pendiente') " +
  "AS por_conciliar " +
  "FROM cuenzo_cuentas_banco b JOIN cuenzo_cuentas_contables cc ON cc.id = b.cuenta_contable_id";

/** An account as a choice of account names it (a list's filter). */
export interface NombreCuentaBanco {
  id: string;
  nombre: string;
  moneda: string;
  [columna: string]: unknown;
}

/** The active accounts by name without regard to case, as `leer_cuentas_banco` orders them, with no
 * balance: a choice of account reads what the accounts are, not their lines. */
export function leer_nombres_cuentas_banco(): Promise<NombreCuentaBanco[]> {
  return leer_filas<NombreCuentaBanco>("SELECT b.id, b.nombre, b.moneda FROM cuenzo_cuentas_banco b WHERE b.activa = 1 ORDER BY b.nombre COLLATE NOCASE");
}

/** The accounts by name without regard to case: only the active ones unless `todas`. Each balance is the
 * account's sub-account in the account's own currency, from `saldos` (a screen that shows other balances
 * too passes the source it shares with them). */
export async function leer_cuentas_banco(todas = false, saldos: FuenteSaldos = () => leer_saldos_cuentas()): Promise<CuentaBanco[]> {
  const [filas, sumas] = await Promise.all([
    leer_filas<CuentaBanco>(
      todas
        ? `${LECTURA_CUENTAS} ORDER BY b.nombre COLLATE NOCASE`
        : `${LECTURA_CUENTAS} WHERE b.activa = 1 ORDER BY b.nombre COLLATE NOCASE`,
    ),
    saldos(),
  ]);
  return filas.map((b) => ({ ...b, saldo_c: sumas.de(b.cuenta_contable_id, b.moneda) }));
}

/** The role of the parent account and the subtype of the sub-account of each kind of account. */
function padre_de(tipo: TipoCuentaBanco): { rol: Rol; subtipo: string } {
  if (tipo === "efectivo") return { rol: "efectivo", subtipo: "cash" };
  if (tipo === "tarjeta") return { rol: "tarjetas", subtipo: "credit_card" };
  return { rol: "bancos", subtipo: "bank" };
}

/** The sub-account's name: the account's name, followed by " ••" and the last digits when there are any. */
export function nombre_subcuenta(nombre: string, ultimos4: string | null | undefined): string {
  const digitos = texto_o_nulo(ultimos4);
  return digitos === null ? nombre.trim() : `${nombre.trim()} ••${digitos}`;
}

/** A minimum of the alert: an integer of cents, or null when absent; anything else is `monto_invalido`. */
function minimo_o_nulo(m: number | null | undefined): number | null {
  if (m === null || m === undefined) return null;
  if (!Number.isSafeInteger(m)) throw new ErrorBanco("monto_invalido");
  return m;
}

export interface DatosCuentaBanco {
  nombre: string;
  tipo: TipoCuentaBanco;
  moneda: string;
  banco?: string | null;
  ultimos4?: string | null;
  /** Integer cents; may be 0 or negative (for a card, the amount owed, positive). */
  saldo_inicial_c: number;
  /** The day of the opening balance; may be blank (kept as null) only when the balance is 0. */
  fecha_inicial: string | null;
  alerta_minimo_c?: number | null;
}

/**
 * Creates an account with its sub-account and, when its opening balance is not 0, the posted opening
 * entry against capital and the opening movement (reconciled: it is never offered for reconciliation).
 * One batch; gives the new account's id.
 */
export async function crear_cuenta_banco(datos: DatosCuentaBanco): Promise<string> {
  const nombre = datos.nombre.trim();
  if (nombre === "") throw new ErrorBanco("nombre_requerido");
  if (!Number.isSafeInteger(datos.saldo_inicial_c)) throw new ErrorBanco("monto_invalido");
  const moneda = await moneda_requerida(datos.moneda);
  const fecha = datos.saldo_inicial_c === 0 ? fecha_opcional(datos.fecha_inicial) : fecha_requerida(datos.fecha_inicial);
  const { rol, subtipo } = padre_de(datos.tipo);
  const banco = tiene_banco(datos.tipo) ? texto_o_nulo(datos.banco) : null;
  const ultimos4 = tiene_banco(datos.tipo) ? texto_o_nulo(datos.ultimos4) : null;
  const padre = await cuenta_por_rol(rol);
  const subcuenta = await armar_subcuenta(padre, nombre_subcuenta(nombre, ultimos4), subtipo);
  const id = nuevo_id();
  const lote: SentenciaIn[] = [
    ...subcuenta.sentencias,
    {
      sql:
        "INSERT INTO cuenzo_cuentas_banco (id, nombre, tipo, moneda, banco, ultimos4, saldo_inicial_c, " +
        "fecha_inicial, cuenta_contable_id, alerta_minimo_c) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      params: [
        id,
        nombre,
        datos.tipo,
        moneda,
        banco,
        ultimos4,
        datos.saldo_inicial_c,
        fecha,
        subcuenta.id,
        minimo_o_nulo(datos.alerta_minimo_c),
      ],
    },
  ];
  if (datos.saldo_inicial_c !== 0) {
    // A card's opening balance is what is owed: it lowers the account like an expense.
    const m = datos.tipo === "tarjeta" ? -datos.saldo_inicial_c : datos.saldo_inicial_c;
    const f = Math.abs(m);
    const capital = await cuenta_por_rol("capital");
    const asiento = armar_asiento({
      fecha: fecha_requerida(fecha),
      descripcion: `Saldo inicial · ${nombre}`,
      origen: "apertura",
      origen_id: id,
      moneda,
      lineas:
        m > 0
          ? [
              { cuenta_id: subcuenta.id, debe_c: f, haber_c: 0 },
              { cuenta_id: capital, debe_c: 0, haber_c: f },
            ]
          : [
              { cuenta_id: capital, debe_c: f, haber_c: 0 },
              { cuenta_id: subcuenta.id, debe_c: 0, haber_c: f },
            ],
    });
    lote.push(...asiento.sentencias, {
      sql:
        "INSERT INTO cuenzo_movimientos (id, cuenta_banco_id, fecha, tipo, monto_c, descripcion, origen, " +
        "origen_id, asiento_id, conciliado) VALUES (?, ?, ?, ?, ?, 'Saldo inicial', 'apertura', ?, ?, 1)",
      params: [nuevo_id(), id, fecha, m > 0 ? "ingreso" : "egreso", f, id, asiento.id],
    });
  }
  await escribir_lote(lote);
  return id;
}

export interface CambiosCuentaBanco {
  nombre: string;
  banco?: string | null;
  ultimos4?: string | null;
  alerta_minimo_c?: number | null;
  /** false deactivates, true reactivates; absent leaves the account as it is. */
  activa?: boolean;
}

/**
 * Changes the name, bank, last digits, minimum and active flag of an account and renames its
 * sub-account to match. Type, currency and the opening balance with its date never change; editing an
 * inactive account leaves it inactive.
 */
export async function editar_cuenta_banco(id: string, datos: CambiosCuentaBanco): Promise<void> {
  const nombre = datos.nombre.trim();
  if (nombre === "") throw new ErrorBanco("nombre_requerido");
  const actual = await leer_fila<{ tipo: TipoCuentaBanco }>("SELECT tipo FROM cuenzo_cuentas_banco WHERE id = ?", [id]);
  const con_banco = !actual || tiene_banco(actual.tipo);
  const ultimos4 = con_banco ? texto_o_nulo(datos.ultimos4) : null;
  await escribir_lote([
    {
      sql:
        "UPDATE cuenzo_cuentas_banco SET nombre = ?, banco = ?, ultimos4 = ?, alerta_minimo_c = ?, " +
        "activa = coalesce(?, activa) WHERE id = ?",
      params: [
        nombre,
        con_banco ? texto_o_nulo(datos.banco) : null,
        ultimos4,
        minimo_o_nulo(datos.alerta_minimo_c),
        datos.activa === undefined ? null : datos.activa ? 1 : 0,
        id,
      ],
    },
    {
      sql:
        "UPDATE cuenzo_cuentas_contables SET nombre = ? " +
        "WHERE id = (SELECT cuenta_contable_id FROM cuenzo_cuentas_banco WHERE id = ?)",
      params: [nombre_subcuenta(nombre, ultimos4), id],
    },
  ]);
}

/**
 * Puts an inactive account back in the lists, with its balance, history and pending statement lines as
 * they were. Refused with dato_cambiado when the account is not (or no longer) inactive.
 */
export async function reactivar_cuenta_banco(id: string): Promise<void> {
  await escribir_lote([
    { sql: "UPDATE cuenzo_cuentas_banco SET activa = 1 WHERE id = ? AND activa = 0", params: [id] },
    GUARDA_SIN_CAMBIOS,
  ]);
}
