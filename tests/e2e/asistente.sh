#!/bin/bash
# The assistant end to end through the real program with WebKitWebDriver (lib/asistente.mjs): a fake
# claude in a private home is connected from Ajustes › Tu IA (sign-in with a code, "Usar esta"), then a
# question asked on the assistant screen gets its answer; the prompt the program received holds the
# summary and the question. Screenshots of the cards and the chat go to build/e2e.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

exigir_pantallas
programa="$construccion/ardel-cuenzo"
for lugar in /usr/local/bin /usr/bin /opt/homebrew/bin; do
  [[ -e $lugar/claude || -e $lugar/codex ]] && abandonar "programas de IA" "hay un programa real en $lugar: la prueba usa uno falso"
done

entrar_en_prueba asistente
mkdir -p "$HOME/.local/bin"
# The fake claude: signed in once its login got the code ABC123; records the prompt of a question.
cat >"$HOME/.local/bin/claude" <<'FALSO'
#!/bin/sh
sesion="$HOME/.claude-falso-sesion"
case "$1" in
  --version) echo "2.1.14 (Claude Code)" ;;
  auth)
    case "$2" in
      status) if [ -f "$sesion" ]; then echo '{"loggedIn":true}'; else echo '{"loggedIn":false}'; fi ;;
      login)
        echo "Abrí https://claude.ai/oauth/authorize?code=true para entrar."
        read -r codigo
        [ "$codigo" = ABC123 ] && : >"$sesion" ;;
    esac ;;
  -p)
    cat >"$HOME/ultima-pregunta.txt"
    echo "Te deben 20.340.000 colones, todo de Cliente de prueba." ;;
  *) exit 2 ;;
esac
FALSO
chmod 755 "$HOME/.local/bin/claude"

capturas="$construccion/e2e"
mkdir -p "$capturas"
iniciar_webdriver LANGUAGE=es_CR:es LANG=es_CR.UTF-8
correr_recorrido "recorrido del asistente" 300 node "$raiz/tests/e2e/lib/asistente.mjs" "$puerto_webdriver" "$programa" \
  "$HOME" "$capturas"

# The login and the question left no process of the fake behind.
if pgrep -f "$HOME/.local/bin/claude" >/dev/null; then
  mal "no queda ningún proceso del programa falso" "$(pgrep -af "$HOME/.local/bin/claude")"
else
  bien "no queda ningún proceso del programa falso"
fi
resumen
