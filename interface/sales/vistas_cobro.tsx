// The bodies of the tabs "Cobros" and "Cuentas por cobrar". Receipts and receivables come later: each
// name here is the one place to put its screen in place of the shell's placeholder.
import { PantallaEnConstruccion } from "../shell/marco";

export const VistaCobros = PantallaEnConstruccion;
export const VistaPorCobrar = PantallaEnConstruccion;
