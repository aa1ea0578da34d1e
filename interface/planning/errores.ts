// The errors of budgets: `nombre_requerido`, `monto_invalido`, `fechas_invalidas`.
import { ErrorConCodigo } from "../ledger/errores";

export class ErrorPlanificacion extends ErrorConCodigo {}
