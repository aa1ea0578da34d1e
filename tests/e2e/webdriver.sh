#!/bin/bash
# The real program driven by WebKitWebDriver (package webkit2gtk-driver): build/ardel-cuenzo in test
# mode with --automation (shown, the page starts as for a user, data in the test folder), a click on
# the real interface's menu and the text it then shows (with a host-only build: the minimal page).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

programa="$construccion/ardel-cuenzo"
exigir_construccion "$programa"
exigir_webdriver
# A host-only build walks its minimal page in a developer's own run; the whole test run walks the real
# interface.
if ! hay_interfaz; then
  omitir "la interfaz real" "$construccion se construyó sin la interfaz (make build la incluye)" || { resumen; exit 1; }
fi

entrar_en_prueba webdriver
iniciar_webdriver
mkdir -p "$construccion/e2e"
correr_recorrido "recorrido con WebDriver" 120 \
  node "$raiz/tests/e2e/lib/webdriver.mjs" "$puerto_webdriver" "$programa" "$construccion/e2e/webdriver.png"
[[ -d $ARDEL_CUENZO_PRUEBA/datos && ! -e $XDG_DATA_HOME/com.velnor.ardelCuenzo ]] &&
  bien "con --automation los datos quedan en la carpeta de prueba" ||
  mal "con --automation los datos quedan en la carpeta de prueba"

resumen
