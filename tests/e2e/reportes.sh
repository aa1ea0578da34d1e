#!/bin/bash
# Reportes and Impuestos read through the real program (lib/reportes.mjs) on a month of books made
# beforehand through the program's own operations over the headless bridge: the statements, a CSV
# saved through the scripted dialog and read back, the IVA and the income tax; screenshots of both
# sizes and themes in build/e2e/reportes/. Then the books audit of what the walk left.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

programa="$construccion/ardel-cuenzo"
exigir_construccion "$construccion/ardel-cuenzo-puente"
exigir_pantallas "$programa"
capturas="$construccion/e2e/reportes"
mkdir -p "$capturas"

entrar_en_prueba reportes
if vitest_en_prueba ARDEL_CUENZO_SEMBRAR reports/sembrar_carpeta.test.ts siembra; then
  bien "los libros del mes se hacen con las operaciones del programa"
else
  abandonar "los libros del mes se hacen con las operaciones del programa" "$(grep -m3 -E 'Error|expected' "$tmp/siembra.log")"
fi
iniciar_webdriver
correr_recorrido "recorrido por Reportes e Impuestos" 300 \
  node "$raiz/tests/e2e/lib/reportes.mjs" "$puerto_webdriver" "$programa" "$capturas"
kill "$pid_webdriver" 2>/dev/null
auditar_prueba
resumen
