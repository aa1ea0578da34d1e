#!/bin/bash
# End-to-end checks of the update under Xvfb: the program in test mode runs the step "actualizar"
# against an update channel on a loopback port, with a key pair made here. A package signed for the
# next version installs over the program and restarts it in that version (which then finds nothing
# newer); a tampered package, one signed with another key, one whose program is another version and an
# older version are refused, and the installed program stays byte for byte what it was.
#
# The channel of a test folder is read only by a build made with ARDEL_CUENZO_ACTUALIZACION_CANAL_PRUEBA,
# so this script keeps such a build of its own in $CUENZO_BUILD/e2e-actualizacion. The "next version"
# is that same program with its version text changed, so no second build is needed.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

for orden in openssl node; do
  command -v "$orden" >/dev/null || abandonar "herramientas" "falta $orden"
done

# --- The test build with the test channel (the build itself when it was made with it).
construir_prueba_actualizacion
original="$prueba_build/ardel-cuenzo"
desde=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$prueba_build/CMakeCache.txt")
hacia=$(awk -F. -v OFS=. '{ $NF = $NF + 1; print }' <<<"$desde")
anterior=$(awk -F. -v OFS=. '{ if ($NF > 0) $NF = $NF - 1; else $(NF-1) = $(NF-1) - 1; print }' <<<"$desde")
plataforma="linux-$(uname -m)"
[[ ${#hacia} -eq ${#desde} ]] || abandonar "versiones" "$desde → $hacia no tienen el mismo largo"
entorno_privado actualizacion

# The next version: the same program with every copy of its version text changed.
servidor="$tmp/servidor"
mkdir -p "$servidor"
DESDE="$desde" HACIA="$hacia" perl -0777 -pe 's/\Q$ENV{DESDE}\E/$ENV{HACIA}/g' "$original" >"$servidor/nueva"
if cmp -s "$original" "$servidor/nueva" || ! grep -qaF "$hacia" "$servidor/nueva"; then
  abandonar "paquete de la versión $hacia" "no se encontró el texto de la versión $desde en el programa"
fi
# The same with one byte changed, in the middle of the program.
node -e 'const fs = require("fs"); const b = fs.readFileSync(process.argv[1]); b[b.length >> 1] ^= 1;
  fs.writeFileSync(process.argv[2], b);' "$servidor/nueva" "$servidor/alterada"

openssl genpkey -algorithm ed25519 -out "$tmp/clave.pem" 2>/dev/null
openssl genpkey -algorithm ed25519 -out "$tmp/otra.pem" 2>/dev/null
publica=$(openssl pkey -in "$tmp/clave.pem" -pubout -outform DER | base64 -w0)

# The signature of a package for a version: over the platform, the version and the package's bytes.
firmar() {  # KEY VERSION FILE
  { printf 'ardel-cuenzo-actualizacion\n%s\n%s\n' "$plataforma" "$2"; cat "$3"; } >"$tmp/mensaje"
  openssl pkeyutl -sign -inkey "$1" -rawin -in "$tmp/mensaje" | base64 -w0
}

# The channel: serves the files of $servidor and counts the requests of each path in pedidos.log.
servir_carpeta "$servidor"

# Offers VERSION as FILE with the signature made by KEY over SIGNED (FILE itself when not given), to a
# fresh test folder holding a fresh copy of the program; runs the step and leaves the test folder in $t
# and the installed copy in $t/instalado/ardel-cuenzo.
ofrecer() {  # NAME VERSION FILE KEY [SIGNED]
  local firma
  firma=$(firmar "$4" "$2" "$servidor/${5:-$3}")
  printf '{"version":"%s","notes":"","pub_date":"2026-01-31T12:00:00Z","platforms":{"%s":{"url":"http://127.0.0.1:%s/%s","signature":"%s"}}}\n' \
    "$2" "$plataforma" "$puerto" "$3" "$firma" >"$servidor/latest.json"
  : >"$servidor/pedidos.log"
  t=$(carpeta_de_prueba "$1")
  printf '{"endpoint":"http://127.0.0.1:%s/latest.json","clavePublica":"%s"}\n' "$puerto" "$publica" >"$t/actualizacion.json"
  mkdir -p "$t/instalado"
  cp "$original" "$t/instalado/ardel-cuenzo"
  correr_paso "$t/instalado/ardel-cuenzo" "$t" actualizar
}
pedidos() { grep -cx "$1" "$servidor/pedidos.log"; }

# --- A signed package of the next version installs and restarts the program.
ofrecer buena "$hacia" nueva "$tmp/clave.pem"
estado=$?
[[ $estado -eq 0 ]] && bien "el programa termina con estado 0 tras reiniciarse" || mal "el programa termina con estado 0 tras reiniciarse" "estado $estado"
cmp -s "$t/instalado/ardel-cuenzo" "$servidor/nueva" &&
  bien "el programa instalado es el paquete de la versión $hacia" || mal "el programa instalado es el paquete de la versión $hacia"
[[ $(stat -c %a "$t/instalado/ardel-cuenzo") == "$(stat -c %a "$original")" ]] &&
  bien "el programa nuevo conserva los permisos" || mal "el programa nuevo conserva los permisos"
[[ $(ls -A "$t/instalado") == ardel-cuenzo ]] && bien "no queda ningún archivo temporal junto al programa" ||
  mal "no queda ningún archivo temporal junto al programa" "$(ls -A "$t/instalado" | tr '\n' ' ')"
# Only the restarted program (the new version) finds nothing newer and writes the final result.
comprobar "tras el reinicio la versión $hacia no encuentra nada más nuevo" "$t/resultado-actualizar.json" '
  assert.equal(r.canal, "al_dia", JSON.stringify(r));'
[[ $(pedidos latest.json) -eq 2 && $(pedidos nueva) -eq 1 ]] &&
  bien "dos búsquedas (antes y después del reinicio) y una descarga" ||
  mal "dos búsquedas (antes y después del reinicio) y una descarga" "$(tr '\n' ' ' <"$servidor/pedidos.log")"

# --- Refusals: the installed program is unchanged.
rechazo() {  # NAME VERSION FILE KEY [SIGNED]
  ofrecer "$@"
  comprobar "$1: el paquete se rechaza por su firma" "$t/resultado-actualizar.json" '
    assert.equal(r.ok, false, JSON.stringify(r));
    assert.match(r.error, /firma/);'
  cmp -s "$t/instalado/ardel-cuenzo" "$original" && bien "$1: el programa instalado no cambió" ||
    mal "$1: el programa instalado no cambió"
}
rechazo "paquete alterado tras firmarlo" "$hacia" alterada "$tmp/clave.pem" nueva
rechazo "firmado con otra clave" "$hacia" nueva "$tmp/otra.pem"

# --- A signed package whose program is another version (the installed one, offered as the next):
# refused before the swap, and not offered again at the next start.
cp "$original" "$servidor/misma"
ofrecer "otra versión dentro" "$hacia" misma "$tmp/clave.pem"
comprobar "otra versión dentro: el paquete se rechaza por su versión" "$t/resultado-actualizar.json" "
  assert.equal(r.ok, false, JSON.stringify(r));
  assert.equal(r.error, 'version_distinta: el paquete de la versión $hacia trae el programa de la versión $desde');"
cmp -s "$t/instalado/ardel-cuenzo" "$original" && [[ $(ls -A "$t/instalado") == ardel-cuenzo ]] &&
  bien "otra versión dentro: el programa instalado no cambió" || mal "otra versión dentro: el programa instalado no cambió"
: >"$servidor/pedidos.log"
rm -f "$t/resultado-actualizar.json"
correr_paso "$t/instalado/ardel-cuenzo" "$t" actualizar
comprobar "otra versión dentro: al volver a abrir no se ofrece" "$t/resultado-actualizar.json" '
  assert.equal(r.canal, "al_dia", JSON.stringify(r));'
[[ $(pedidos latest.json) -eq 1 && $(pedidos misma) -eq 0 ]] && cmp -s "$t/instalado/ardel-cuenzo" "$original" &&
  bien "otra versión dentro: nada se descarga otra vez" ||
  mal "otra versión dentro: nada se descarga otra vez" "$(tr '\n' ' ' <"$servidor/pedidos.log")"

ofrecer "versión anterior" "$anterior" nueva "$tmp/clave.pem"
comprobar "versión anterior: no se ofrece" "$t/resultado-actualizar.json" 'assert.equal(r.canal, "al_dia", JSON.stringify(r));'
[[ $(pedidos nueva) -eq 0 ]] && cmp -s "$t/instalado/ardel-cuenzo" "$original" &&
  bien "versión anterior: nada se descarga y el programa no cambió" ||
  mal "versión anterior: nada se descarga y el programa no cambió"

# --- The same offer seen by a user: the start-up update screen of the window, through WebDriver.
if command -v WebKitWebDriver >/dev/null; then
  firma=$(firmar "$tmp/clave.pem" "$hacia" "$servidor/nueva")
  printf '{"version":"%s","platforms":{"%s":{"url":"http://127.0.0.1:%s/nueva","signature":"%s"}}}\n' \
    "$hacia" "$plataforma" "$puerto" "$firma" >"$servidor/latest.json"
  t=$(carpeta_de_prueba pantalla)
  printf '{"endpoint":"http://127.0.0.1:%s/latest.json","clavePublica":"%s"}\n' "$puerto" "$publica" >"$t/actualizacion.json"
  iniciar_webdriver ARDEL_CUENZO_PRUEBA="$t" LANGUAGE=es_CR:es LANG=es_CR.UTF-8
  mkdir -p "$construccion/e2e"
  correr_recorrido "pantalla de actualización" 120 node "$raiz/tests/e2e/lib/actualizacion.mjs" "$puerto_webdriver" \
    "$original" "$hacia" "$construccion/e2e/actualizacion.png"
  kill "$pid_webdriver" 2>/dev/null
  wait "$pid_webdriver" 2>/dev/null

  # The package of another version, installed from the screen by a copy of the program: the screen says
  # so and lets the user go on to the books.
  firma=$(firmar "$tmp/clave.pem" "$hacia" "$servidor/misma")
  printf '{"version":"%s","platforms":{"%s":{"url":"http://127.0.0.1:%s/misma","signature":"%s"}}}\n' \
    "$hacia" "$plataforma" "$puerto" "$firma" >"$servidor/latest.json"
  t=$(carpeta_de_prueba pantalla-otra)
  printf '{"endpoint":"http://127.0.0.1:%s/latest.json","clavePublica":"%s"}\n' "$puerto" "$publica" >"$t/actualizacion.json"
  mkdir -p "$t/instalado"
  cp "$original" "$t/instalado/ardel-cuenzo"
  iniciar_webdriver ARDEL_CUENZO_PRUEBA="$t" LANGUAGE=es_CR:es LANG=es_CR.UTF-8
  correr_recorrido "pantalla de actualización con otra versión dentro" 180 node "$raiz/tests/e2e/lib/actualizacion.mjs" \
    "$puerto_webdriver" "$t/instalado/ardel-cuenzo" "$hacia" "$construccion/e2e/actualizacion-otra.png" otra
  cmp -s "$t/instalado/ardel-cuenzo" "$original" && bien "pantalla con otra versión dentro: el programa no cambió" ||
    mal "pantalla con otra versión dentro: el programa no cambió"
else
  omitir "pantalla de actualización" "falta WebKitWebDriver (paquete webkit2gtk-driver)"
fi

resumen
