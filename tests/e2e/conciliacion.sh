#!/bin/bash
# Conciliación clicked through the real program with WebKitWebDriver (lib/conciliacion.mjs): a bank
# statement uploaded through the scripted file dialog, reviewed, stored, caught as duplicates on a
# second upload, its lines matched, created and ignored, screenshots at both sizes and both themes.
# Then the books the program left in its test folder pass the books audit.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

recorrido_con_auditoria conciliacion "recorrido por Conciliación" "$construccion/e2e"
resumen
