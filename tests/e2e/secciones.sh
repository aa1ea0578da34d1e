#!/bin/bash
# Every section and tab of the frame at 1240x820 and 900x600, in the real window over the books of a
# first day of work (lib/secciones.mjs): each section and Help reachable from the frame, nothing
# scrolling sideways, notices clear of a dialog's buttons, each "Nuevo…" dialog closed at once by Escape
# while untouched and asking first once typed in; screenshots of both themes in build/e2e/secciones/.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

programa="$construccion/ardel-cuenzo"
exigir_pantallas "$programa"
capturas="$construccion/e2e/secciones"
mkdir -p "$capturas"

entrar_en_prueba secciones
# A first day of work (an account, a customer, a product, an invoice, receipts, an expense), so that
# the lists have rows to lay out.
if correr_paso "$programa" "$ARDEL_CUENZO_PRUEBA" primer-uso; then
  bien "los libros de un primer día de trabajo"
else
  mal "los libros de un primer día de trabajo" "$(tail -3 "$ARDEL_CUENZO_PRUEBA/salida.log")"
fi
iniciar_webdriver
correr_recorrido "recorrido por las secciones" 900 \
  node "$raiz/tests/e2e/lib/secciones.mjs" "$puerto_webdriver" "$programa" "$capturas"
resumen
