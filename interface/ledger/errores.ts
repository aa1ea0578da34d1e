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
/** A date that is not a day the books can keep: `fecha_invalida`; an act dated before what it acts on:
 * `fecha_anterior`, with the date it must follow. */
export class ErrorFecha extends ErrorConCodigo {
  /** The date the text names, when the code's text names one (`fecha_anterior`: the date to follow). */
  readonly fecha?: string;
  constructor(codigo: string, fecha?: string) {
    super(codigo);
    if (fecha !== undefined) {
      this.fecha = fecha;
      this.message = `${codigo} ${fecha}`;
    }
  }
}
/** Bank accounts, movements and reconciliation. */
export class ErrorBanco extends ErrorConCodigo {}
/** Sales and receivables. */
export class ErrorVenta extends ErrorConCodigo {}
/** Expenses and payables. */
export class ErrorGasto extends ErrorConCodigo {}
