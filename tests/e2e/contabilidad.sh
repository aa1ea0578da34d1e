#!/bin/bash
# Contabilidad clicked through the real program with WebKitWebDriver (lib/contabilidad.mjs): an entry
# typed, posted, seen in the general ledger and reversed, an unbalanced draft refused. Then the books
# the program left in its test folder pass the books audit, read through the headless bridge.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

programa="$construccion/ardel-cuenzo"
for falta in "$programa" "$construccion/ardel-cuenzo-puente"; do
  if [[ ! -x $falta ]]; then
    mal "construcción" "falta $falta (make build)"
    resumen
    exit 1
  fi
done
if ! command -v WebKitWebDriver >/dev/null; then
  mal "WebKitWebDriver" "falta el paquete webkit2gtk-driver"
  resumen
  exit 1
fi
if [[ ! -f $raiz/interface/dist/index.html ]] ||
  grep -q '^CUENZO_INTERFAZ_DIST:PATH=$' "$construccion/CMakeCache.txt" 2>/dev/null; then
  echo "# la construcción no lleva la interfaz: no hay pantallas que recorrer"
  resumen
  exit 0
fi

entorno_privado contabilidad
export ARDEL_CUENZO_PRUEBA
ARDEL_CUENZO_PRUEBA=$(carpeta_de_prueba contabilidad)
puerto=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close();});')
WebKitWebDriver --port="$puerto" --host=127.0.0.1 >"$tmp/webdriver.log" 2>&1 &
procesos+=("$!")

mkdir -p "$construccion/e2e"
salida=$(timeout -k 5 180 node "$raiz/tests/e2e/lib/contabilidad.mjs" "$puerto" "$programa" "$construccion/e2e/contabilidad.png")
estado=$?
echo "$salida"
aprobadas=$((aprobadas + $(grep -c '^ok - ' <<<"$salida")))
fallidas=$((fallidas + $(grep -c '^FALLO - ' <<<"$salida")))
if [[ $estado -ne 0 && $(grep -c '^FALLO - ' <<<"$salida") -eq 0 ]]; then
  mal "recorrido por Contabilidad" "terminó con estado $estado"
fi

# The session has closed the program: the bridge opens the same books under the same key.
if ARDEL_CUENZO_AUDITAR=$ARDEL_CUENZO_PRUEBA CUENZO_BUILD=$construccion timeout -k 5 120 \
  npm --prefix "$raiz/interface" exec --silent -- vitest run ledger/auditar_carpeta.test.ts >"$tmp/auditoria.log" 2>&1; then
  bien "los libros que dejó el recorrido pasan la auditoría"
else
  mal "los libros que dejó el recorrido pasan la auditoría" "$(grep -m3 -E 'AssertionError|Error|expected' "$tmp/auditoria.log")"
fi

resumen
