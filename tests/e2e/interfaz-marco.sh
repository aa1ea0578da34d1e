#!/bin/bash
# End-to-end checks of the interface shell under Xvfb, through WebKitWebDriver: the real program
# starts into the shell with its menu in Spanish; light and dark screenshots; switching theme and
# language works and survives a restart; each start-up error screen appears for its code (keyring
# unreachable, books whose key is not in the keyring, data of a newer version, books with a second
# name on the disk, a damaged database, the page outside the program).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

programa="$construccion/ardel-cuenzo"
puente="$construccion/ardel-cuenzo-puente"
exigir_construccion "$programa" "$puente"
exigir_webdriver
hay_interfaz || abandonar "construcción" "$construccion se construyó sin la interfaz (make build la incluye)"
capturas="$construccion/e2e"
mkdir -p "$capturas"

# Runs one scenario of interfaz-marco.mjs with the program in test folder T; the WebDriver server
# (and so the program) gets the environment of the array entorno_extra. Prints the driver's output;
# run in a subshell, the caller counts its "ok"/"FALLO" lines.
escenario() {  # T SCENARIO [URL] [BINARY]
  local t=$1 nombre=$2 url=${3:-} binario=${4:-$programa}
  iniciar_webdriver ARDEL_CUENZO_PRUEBA="$t" "${entorno_extra[@]}"
  correr_recorrido "escenario $nombre" 120 \
    node "$raiz/tests/e2e/interfaz-marco.mjs" "$puerto_webdriver" "$binario" "$capturas" "$nombre" $url
  kill "$pid_webdriver" 2>/dev/null
  wait "$pid_webdriver" 2>/dev/null
}

# Runs a scenario in this shell and counts its checks.
recorrido() {  # T SCENARIO
  local salida
  salida=$(escenario "$@")
  echo "$salida"
  contar "$salida"
}

# The heading of the start-up error screen of one scenario must be the given one; its screenshot is
# kept as interfaz-portada-SUFFIX.png.
portada() {  # NAME T EXPECTED URL BINARY SUFFIX
  local nombre=$1 t=$2 esperado=$3 salida
  salida=$(escenario "$t" portada "$4" "$5")
  echo "$salida" | grep '^# \|^FALLO - '
  contar "$salida"
  if grep -qxF "# portada: $esperado" <<<"$salida"; then
    bien "$nombre"
    [[ -f $capturas/interfaz-portada.png ]] && mv "$capturas/interfaz-portada.png" "$capturas/interfaz-portada-$6.png"
    local f
    for f in "$capturas"/interfaz-portada-[0-9]*x[0-9]*-*.png; do
      [[ -f $f ]] && mv "$f" "$capturas/interfaz-portada-$6-${f#"$capturas"/interfaz-portada-}"
    done
  else
    mal "$nombre" "$(grep -m1 '^# portada\|^FALLO' <<<"$salida")"
  fi
}

# --- The shell, in Spanish; theme and language switched, and kept across a restart.
entorno_privado marco
entorno_extra=(LANGUAGE=es_CR:es LANG=es_CR.UTF-8)
t=$(carpeta_de_prueba marco)
recorrido "$t" marco
recorrido "$t" reinicio

# --- Start-up error screens by code.
entorno_extra=(LANGUAGE=es_CR:es LANG=es_CR.UTF-8 DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus)
t=$(carpeta_de_prueba llavero)
portada "sin llavero: «No pudimos abrir tus datos de forma segura»" "$t" \
  "No pudimos abrir tus datos de forma segura" "" "" llavero

entorno_extra=(LANGUAGE=es_CR:es LANG=es_CR.UTF-8)
t=$(carpeta_de_prueba mas-nueva)
respuesta=$(printf '%s\n' '{"id":1,"comando":"cuenzo_abrir_base","args":{}}' \
  '{"id":2,"comando":"cuenzo_ejecutar","args":{"lote":[{"sql":"INSERT INTO cuenzo_migraciones (version, nombre) VALUES (999, ?)","params":["de una versión futura"]}]}}' |
  ARDEL_CUENZO_PRUEBA="$t" timeout 30 "$puente" 2>/dev/null)
if grep -q '"id":2,"ok"' <<<"$respuesta"; then
  portada "datos de una versión más nueva: «Tus datos son de una versión más nueva»" "$t" \
    "Tus datos son de una versión más nueva" "" "" mas-nueva
else
  mal "preparar datos de una versión más nueva" "$respuesta"
fi

# Books whose key is not in the keyring: no key is made for them, and the screen says what to do.
t=$(carpeta_de_prueba sin-clave)
mkdir -p "$t/datos" && chmod 700 "$t/datos"
head -c 8192 /dev/urandom >"$t/datos/cuenzo.db"
cuenta="clave-prueba-$(printf '%s' "$t" | sha256sum | cut -c1-12)"
portada "libros sin su llave: «La llave de tus datos no está en el llavero»" "$t" \
  "La llave de tus datos no está en el llavero" "" "" sin-clave
if secret-tool lookup service com.velnor.ardelCuenzo account "$cuenta" >/dev/null; then
  mal "no se crea una llave para libros que existen" "$cuenta"
else
  bien "no se crea una llave para libros que existen"
fi

# Books that also bear another name on the disk (a hard link to somewhere else): refused, and neither
# file changes.
t=$(carpeta_de_prueba enlazada)
respuesta=$(printf '%s\n' '{"id":1,"comando":"cuenzo_abrir_base","args":{}}' | ARDEL_CUENZO_PRUEBA="$t" timeout 30 "$puente" 2>/dev/null)
if grep -q '"id":1,"ok"' <<<"$respuesta" && ln "$t/datos/cuenzo.db" "$tmp/otro-nombre.db"; then
  cp "$t/datos/cuenzo.db" "$tmp/libros-antes.db"
  portada "libros con otro nombre en el disco: «Tus datos tienen otro nombre en el disco»" "$t" \
    "Tus datos tienen otro nombre en el disco" "" "" enlazada
  cmp -s "$tmp/otro-nombre.db" "$tmp/libros-antes.db" && bien "los libros con otro nombre quedan intactos" ||
    mal "los libros con otro nombre quedan intactos"
else
  mal "preparar libros con otro nombre" "$respuesta"
fi

# A damaged database under its key.
t=$(carpeta_de_prueba base)
mkdir -p "$t/datos" && chmod 700 "$t/datos"
head -c 8192 /dev/urandom >"$t/datos/cuenzo.db"
cp "$t/datos/cuenzo.db" "$tmp/danada.db"
printf '%s' "$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')" |
  secret-tool store --label=prueba service com.velnor.ardelCuenzo account "clave-prueba-$(printf '%s' "$t" | sha256sum | cut -c1-12)"
portada "base dañada: «No pudimos abrir tus datos»" "$t" "No pudimos abrir tus datos" "" "" base
cmp -s "$t/datos/cuenzo.db" "$tmp/danada.db" && bien "la base dañada queda intacta" || mal "la base dañada queda intacta"

# --- The built page outside the program (a plain web view of the same engine).
navegador=$(ls /usr/lib/*/webkit2gtk-4.1/MiniBrowser 2>/dev/null | head -1)
if [[ -n $navegador ]]; then
  t=$(carpeta_de_prueba sin-nativo)
  puerto_web=$(puerto_libre)
  node -e '
    const http = require("http"), fs = require("fs"), path = require("path");
    const raiz = process.argv[1];
    const tipos = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png" };
    http.createServer((q, r) => {
      const f = path.join(raiz, path.normalize(decodeURIComponent(q.url.split("?")[0])).replace(/^([.][.][\/\\])+/, ""));
      fs.readFile(f, (e, d) => { if (e) { r.writeHead(404); r.end(); return; }
        r.writeHead(200, { "content-type": tipos[path.extname(f)] || "application/octet-stream" }); r.end(d); });
    }).listen(Number(process.argv[2]), "127.0.0.1");' "$raiz/interface/dist" "$puerto_web" &
  procesos+=("$!")
  esperar_que 10 "el servidor de la página escucha" puerto_escucha "$puerto_web"
  portada "fuera del programa: «Abrí Ardel Cuenzo desde la app»" "$t" "Abrí Ardel Cuenzo desde la app" \
    "http://127.0.0.1:$puerto_web/index.html" "$navegador" sin-nativo
else
  omitir "fuera del programa" "falta MiniBrowser (paquete libwebkit2gtk-4.1-0)"
fi

resumen
