#!/bin/bash
# Contabilidad clicked through the real program with WebKitWebDriver (lib/contabilidad.mjs): an entry
# typed, posted, seen in the general ledger and reversed, an unbalanced draft refused. Then the books
# the program left in its test folder pass the books audit, read through the headless bridge.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

recorrido_con_auditoria contabilidad "recorrido por Contabilidad" "$construccion/e2e/contabilidad.png"
resumen
