#!/bin/bash
# The ledger screens as a new user reads them (lib/pantallas_libros.mjs): opening balances kept across
# two saves; the entries list and the entry editor without wrapped dates, stacked buttons or cut-off
# columns at 1240x820 and 900x600, screenshots of both themes in build/e2e/. Then the languages the page
# sees under the user's locale, and a font for the Chinese screens.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

programa="$construccion/ardel-cuenzo"
exigir_pantallas "$programa"
capturas="$construccion/e2e/pantallas-libros"
mkdir -p "$capturas"

entrar_en_prueba pantallas-libros
iniciar_webdriver
correr_recorrido "pantallas de Contabilidad" 240 \
  node "$raiz/tests/e2e/lib/pantallas_libros.mjs" "$puerto_webdriver" "$programa" "$capturas"
kill "$pid_webdriver" 2>/dev/null

# The page sees the user's language from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, in that
# order); a locale without one (C) names none the page could use, so it keeps its own default.
idiomas_bajo() {  # VARIABLES... -> prints navigator.languages as JSON
  iniciar_webdriver -u LANGUAGE -u LC_ALL -u LC_MESSAGES "$@"
  timeout -k 5 60 node --input-type=module -e "
    import { SesionWebDriver } from '$raiz/tests/e2e/lib/cliente_webdriver.mjs';
    const w = new SesionWebDriver(process.argv[1]);
    try {
      await w.abrir(process.argv[2]);
      await w.uno(\"//nav//button\", 30000);
      console.log(JSON.stringify(await w.ejecutar('return navigator.languages;')));
    } finally { await w.cerrar(); }" "$puerto_webdriver" "$programa" 2>/dev/null | tail -1
  kill "$pid_webdriver" 2>/dev/null
}
for caso in 'LANG=es_CR.UTF-8|["es-CR"]' 'LANG=C.UTF-8 LC_ALL=fr_FR.UTF-8|["fr-FR"]' \
  'LANG=C.UTF-8 LC_MESSAGES=it_IT.UTF-8|["it-IT"]' 'LANG=es_CR.UTF-8 LANGUAGE=en_GB:es|["en-GB"]'; do
  variables=${caso%%|*}
  esperado=${caso#*|}
  # shellcheck disable=SC2086
  visto=$(idiomas_bajo $variables)
  [[ $visto == "$esperado" ]] && bien "bajo $variables la página ve $esperado" || mal "bajo $variables la página ve $esperado" "ve $visto"
done

if [[ -n $(fc-list :lang=zh family 2>/dev/null) ]]; then
  bien "hay una fuente con los caracteres del chino"
else
  mal "hay una fuente con los caracteres del chino" "falta fonts-noto-cjk (scripts/paquetes-debian.txt)"
fi

resumen
