#!/bin/bash
# The overview and planning of a new user in the real window (lib/panorama.mjs): profile choice, first
# steps, then figures, stages, chart, a budget, the forecast, the alerts and last month's IVA, overdue
# once due; screenshots of both themes and both sizes in build/e2e/panorama/.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

programa="$construccion/ardel-cuenzo"
exigir_pantallas "$programa"
capturas="$construccion/e2e/panorama"
mkdir -p "$capturas"

entrar_en_prueba panorama
iniciar_webdriver
correr_recorrido "recorrido por el Panorama" 240 \
  node "$raiz/tests/e2e/lib/panorama.mjs" "$puerto_webdriver" "$programa" "$capturas"
resumen
