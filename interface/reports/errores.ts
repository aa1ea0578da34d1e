// The errors of the tax functions: `tasa_invalida` (an exchange rate that cannot be kept) and
// `datos_invalidos` (a fiscal record that cannot be kept). The code is also the message.
import { ErrorConCodigo } from "../ledger/errores";

export class ErrorImpuesto extends ErrorConCodigo {}
