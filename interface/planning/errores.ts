// The errors of budgets: `nombre_requerido`, `monto_invalido`, `fechas_invalidas`, `categoria_requerida`.
import { ErrorConCodigo } from "../ledger/errores";

export class ErrorPlanificacion extends ErrorConCodigo {}
