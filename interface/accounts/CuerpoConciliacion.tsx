// The body of the reconciliation tab of Bancos y movimientos. Until the reconciliation screen takes
// this place it shows the shell's placeholder notice (the section's heading is already above it).
import { AvisoEnConstruccion } from "../shell/marco";

export function CuerpoConciliacion() {
  return <AvisoEnConstruccion />;
}
