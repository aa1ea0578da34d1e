// The errors of the tax functions: `tasa_invalida` (an exchange rate that cannot be kept) and
// `datos_invalidos` (a fiscal record that cannot be kept), `saldo_favor_repetido` (a second IVA balance in
// favour for one month). The code is also the message.
import { ErrorConCodigo } from "../ledger/errores";

export class ErrorImpuesto extends ErrorConCodigo {}
