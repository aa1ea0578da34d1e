#!/bin/bash
# Ventas y cobros clicked through the real program with WebKitWebDriver (lib/ventas.mjs): a customer and
# a product, an invoice with a discount and IVA made in the editor and issued from the list, its entry in
# the journal, a quote turned into an invoice, a credit note issued, screenshots of the lists and the
# editor. Then the books the program left in its test folder pass the books audit.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

recorrido_con_auditoria ventas "recorrido por Ventas" "$construccion/e2e"
sin_errores_sin_atrapar
resumen
