#!/bin/bash
# Gastos y pagos clicked through the real program with WebKitWebDriver (lib/gastos.mjs): a supplier, an
# expense with a PDF attached through the scripted file dialog (stored as ciphertext only, shown, saved
# as a copy, deleted), a HEIC photo offered as a copy, the expense paid and gone from the payables,
# screenshots of every tab. Then the books the program left pass the books audit.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

recorrido_con_auditoria gastos "recorrido por Gastos y pagos" "$construccion/e2e"
sin_errores_sin_atrapar
resumen
