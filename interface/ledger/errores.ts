// The error types of the bookkeeping code: each carries a short code in `codigo`, which is also its
// message, so the error mapper shows the catalogue text `errores.<codigo>`, with the error's `valores`.

export class ErrorConCodigo extends Error {
  readonly codigo: string;
  /** The values the catalogue text shows (an amount still allowed, say), already written out. */
  readonly valores: Readonly<Record<string, string>> | undefined;
  constructor(codigo: string, valores?: Record<string, string>) {
    super(codigo);
    this.codigo = codigo;
    this.valores = valores;
    this.name = new.target.name;
  }
}

/** The journal's errors: `monto_invalido`, `asiento_vacio`, `asiento_descuadrado`, `revertir_desde_documento`. */
export class ErrorContable extends ErrorConCodigo {}
/** A date that is not a day the books can keep: `fecha_invalida`. */
export class ErrorFecha extends ErrorConCodigo {}
/** Bank accounts, movements and reconciliation. */
export class ErrorBanco extends ErrorConCodigo {}
/** Sales and receivables. */
export class ErrorVenta extends ErrorConCodigo {}
/** Expenses and payables. */
export class ErrorGasto extends ErrorConCodigo {}
