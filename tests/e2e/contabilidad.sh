#!/bin/bash
# Contabilidad clicked through the real program with WebKitWebDriver (lib/contabilidad.mjs): an entry
# typed, posted, seen in the general ledger and reversed, an unbalanced draft refused. Then the books
# the program left in its test folder pass the books audit, read through the headless bridge.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

programa="$construccion/ardel-cuenzo"
exigir_construccion "$programa" "$construccion/ardel-cuenzo-puente"
exigir_webdriver
if ! hay_interfaz; then
  echo "# la construcción no lleva la interfaz: no hay pantallas que recorrer"
  resumen
  exit 0
fi

entrar_en_prueba contabilidad
iniciar_webdriver
mkdir -p "$construccion/e2e"
correr_recorrido "recorrido por Contabilidad" 180 \
  node "$raiz/tests/e2e/lib/contabilidad.mjs" "$puerto_webdriver" "$programa" "$construccion/e2e/contabilidad.png"

# The session has closed the program: the bridge opens the same books under the same key.
if ARDEL_CUENZO_AUDITAR=$ARDEL_CUENZO_PRUEBA CUENZO_BUILD=$construccion timeout -k 5 120 \
  npm --prefix "$raiz/interface" exec --silent -- vitest run ledger/auditar_carpeta.test.ts >"$tmp/auditoria.log" 2>&1; then
  bien "los libros que dejó el recorrido pasan la auditoría"
else
  mal "los libros que dejó el recorrido pasan la auditoría" "$(grep -m3 -E 'AssertionError|Error|expected' "$tmp/auditoria.log")"
fi

resumen
