#!/bin/bash
# Every test step of the real program, hidden under Xvfb, on one book: "primer-uso" (a scripted first
# day), "reabrir", "actualizar" against a loopback update channel that offers nothing newer, "ia" with a
# fake claude, an unknown step, and only then "limpiar", which deletes the test key (after it the same
# books no longer open). Each result file is checked for the figures its step reports.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

programa="$construccion/ardel-cuenzo"
exigir_construccion "$programa"
for orden in openssl node; do
  command -v "$orden" >/dev/null || abandonar "herramientas" "falta $orden"
done
construir_prueba_actualizacion
for lugar in /usr/local/bin /usr/bin /opt/homebrew/bin; do
  [[ -e $lugar/claude || -e $lugar/codex ]] && abandonar "programas de IA" "hay un programa real en $lugar: la prueba usa uno falso"
done

entrar_en_prueba pasos
t=$ARDEL_CUENZO_PRUEBA

# --- The first day, through the real operations.
correr_paso "$programa" "$t" primer-uso
comprobar "primer-uso: ok con las cifras del primer día" "$t/resultado-primer-uso.json" '
  assert.equal(r.ok, true, JSON.stringify(r));
  assert.deepEqual(Object.keys(r), ["ok", "base", "factura", "iva", "cifras", "version", "cuando"]);
  assert.equal(r.base.ok, true);
  assert.equal(r.base.nueva, true);
  assert.deepEqual(r.factura, { numero: "FAC-00001", estado: "pagada", total_c: 20340000 });
  assert.equal(r.iva.debito_c, 2340000);
  assert.equal(r.iva.credito_c, 260000);
  assert.equal(r.iva.a_pagar_c, 2080000);
  const c = r.cifras;
  assert.deepEqual(Object.keys(c), ["ingresos_c", "gastos_c", "resultado_c", "activos_c", "balance_cuadra",
    "caja_cierre_c", "por_cobrar", "saldo_banco_c", "clientes", "documentos", "cobros", "gastos", "asientos"]);
  assert.equal(c.saldo_banco_c, 23080000);
  assert.equal(c.ingresos_c, 18000000);
  assert.equal(c.gastos_c, 2000000);
  assert.equal(c.resultado_c, 16000000);
  assert.equal(c.balance_cuadra, true);
  assert.equal(c.caja_cierre_c, 23080000);
  assert.equal(c.por_cobrar, 0);
  assert.deepEqual([c.clientes, c.documentos, c.cobros, c.gastos], [1, 1, 2, 1]);
  assert.match(r.cuando, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);'

# --- The same books in a second start.
correr_paso "$programa" "$t" reabrir
comprobar "reabrir: ok, los datos del primer día siguen ahí" "$t/resultado-reabrir.json" '
  assert.equal(r.ok, true, JSON.stringify(r));
  assert.equal(r.base.nueva, false);
  assert.deepEqual(r.factura, { numero: "FAC-00001", estado: "pagada" });
  assert.equal(r.cifras.documentos, 1);
  assert.equal(r.cifras.cobros, 2);
  assert.equal(r.cifras.ingresos_c, 18000000);'
# The books the first day left, audited with the program closed.
auditar_prueba

# --- The update check of the test build against a loopback channel that offers this same version.
servidor="$tmp/canal"
mkdir -p "$servidor"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$prueba_build/CMakeCache.txt")
openssl genpkey -algorithm ed25519 -out "$tmp/clave.pem" 2>/dev/null
publica=$(openssl pkey -in "$tmp/clave.pem" -pubout -outform DER | base64 -w0)
servir_carpeta "$servidor"
printf '{"version":"%s","platforms":{"linux-%s":{"url":"http://127.0.0.1:%s/nada","signature":"x"}}}\n' \
  "$version" "$(uname -m)" "$puerto" >"$servidor/latest.json"
printf '{"endpoint":"http://127.0.0.1:%s/latest.json","clavePublica":"%s"}\n' "$puerto" "$publica" >"$t/actualizacion.json"
correr_paso "$prueba_build/ardel-cuenzo" "$t" actualizar
comprobar "actualizar: al día, con el resultado de reabrir" "$t/resultado-actualizar.json" '
  assert.equal(r.canal, "al_dia", JSON.stringify(r));
  assert.equal(r.ok, true, JSON.stringify(r));
  assert.equal(r.base.nueva, false);
  assert.equal(r.factura.estado, "pagada");
  assert.equal(r.cifras.ingresos_c, 18000000);'
[[ $(grep -cx latest.json "$servidor/pedidos.log" 2>/dev/null) -eq 1 ]] &&
  bien "actualizar: una búsqueda en el canal y ninguna descarga" ||
  mal "actualizar: una búsqueda en el canal y ninguna descarga" "$(tr '\n' ' ' <"$servidor/pedidos.log" 2>/dev/null)"
rm -f "$t/actualizacion.json"

# --- The AI step with a fake claude that answers the word it is asked for.
mkdir -p "$HOME/.local/bin"
cat >"$HOME/.local/bin/claude" <<'FALSO'
#!/bin/sh
case "$1" in
  --version) echo "2.1.14 (Claude Code)" ;;
  auth) echo '{"loggedIn":true}' ;;
  -p) cat >/dev/null; echo "LISTO" ;;
esac
FALSO
chmod 755 "$HOME/.local/bin/claude"
correr_paso "$programa" "$t" ia
comprobar "ia: pregunta a Claude y cuenta el largo de la respuesta" "$t/resultado-ia.json" '
  assert.deepEqual({ ...r, version: undefined, cuando: undefined }, { ok: true, claude: "disponible",
    chatgpt: "ausente", pregunto_a: "claude", respuesta: { estado: "disponible", largo: 5 },
    version: undefined, cuando: undefined });'

# --- An unknown step, and the name in capitals is unknown too.
correr_paso "$programa" "$t" PRIMER-USO
comprobar "un paso desconocido se informa con su nombre" "$t/resultado-PRIMER-USO.json" '
  assert.equal(r.ok, false);
  assert.equal(r.error, "paso desconocido: PRIMER-USO");'

# --- Cleaning up deletes the test key: the same books then no longer open.
correr_paso "$programa" "$t" limpiar
comprobar "limpiar: ok" "$t/resultado-limpiar.json" 'assert.equal(r.ok, true, JSON.stringify(r));'
correr_paso "$programa" "$t" reabrir
comprobar "tras limpiar, los mismos datos ya no abren" "$t/resultado-reabrir.json" '
  assert.equal(r.ok, false, JSON.stringify(r));
  assert.equal(r.donde, "abrir base");
  assert.equal(typeof r.error, "string");'
correr_paso "$programa" "$t" limpiar

resumen
