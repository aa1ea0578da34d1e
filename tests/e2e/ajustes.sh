#!/bin/bash
# The settings screens clicked through the real program with WebKitWebDriver (lib/ajustes.mjs): a backup
# saved through the scripted save dialog (after one cancelled), a restore refused for a wrong password
# and then done, reloading onto the saved data, and delete-all reloading into new, empty books. The
# backup is then checked to hold the books the walk saved, read back through the headless bridge.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

programa="$construccion/ardel-cuenzo"
puente="$construccion/ardel-cuenzo-puente"
exigir_construccion "$puente"
exigir_pantallas "$programa"

entrar_en_prueba ajustes
mkdir -p "$tmp/copias"
copia="$tmp/copias/mi-copia.ardelcuenzo"
# The dialogs in order: the cancelled save, the save, the restore with a wrong password, the restore.
printf '%s\n' - "$copia" "$copia" "$copia" >"$ARDEL_CUENZO_PRUEBA/dialogos.txt"

iniciar_webdriver
mkdir -p "$construccion/e2e"
correr_recorrido "recorrido por Ajustes" 240 node "$raiz/tests/e2e/lib/ajustes.mjs" "$puerto_webdriver" "$programa" \
  "$ARDEL_CUENZO_PRUEBA" "$copia" "$construccion/e2e/ajustes.png"

# The backup restores through the bridge into another test folder: it holds the name saved before it.
archivo=$(ls "$tmp/copias"/* 2>/dev/null | head -1)
if [[ -n $archivo ]]; then
  otra=$(carpeta_de_prueba restaurar-en-otra)
  # Two runs of the bridge, so that the read starts after the restore has ended.
  respuesta=$( {
    printf '%s\n' '{"id":1,"comando":"cuenzo_abrir_base","args":{}}' "{\"id\":2,\"dialogo\":\"$archivo\"}" \
      '{"id":3,"comando":"cuenzo_copia_restaurar","args":{"contrasena":"clave de prueba 1"}}' |
      ARDEL_CUENZO_PRUEBA="$otra" timeout 60 "$puente" 2>/dev/null
    printf '%s\n' '{"id":4,"comando":"cuenzo_abrir_base","args":{}}' \
      '{"id":5,"comando":"cuenzo_consultar","args":{"sql":"SELECT valor FROM cuenzo_ajustes WHERE clave = '"'"'empresa'"'"'","params":[]}}' |
      ARDEL_CUENZO_PRUEBA="$otra" timeout 60 "$puente" 2>/dev/null
  })
  if grep -q '"id":3,"ok":true' <<<"$respuesta" && grep '"id":5' <<<"$respuesta" | grep -q 'Antes de la copia'; then
    bien "la copia guardada se restaura en otra carpeta con los datos de entonces"
  else
    mal "la copia guardada se restaura en otra carpeta con los datos de entonces" "$respuesta"
  fi
else
  mal "la copia guardada se restaura en otra carpeta con los datos de entonces" "no hay copia"
fi

resumen
