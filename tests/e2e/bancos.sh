#!/bin/bash
# Bancos y movimientos clicked through the real program with WebKitWebDriver (lib/bancos.mjs): accounts
# opened with their opening balances, an expense and a transfer recorded, the transfer voided, the
# balances read on the screen, screenshots of every tab. Then the books the program left in its test
# folder pass the books audit with the bank checks (each account's books equal its movements).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

recorrido_con_auditoria bancos "recorrido por Bancos" "$construccion/e2e"
sin_errores_sin_atrapar
resumen
