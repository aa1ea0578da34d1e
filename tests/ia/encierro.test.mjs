// The codex sandbox against a hostile answer, through the real bridge: a fake codex asked one question
// tries to change what runs next, to reach the user's files, the database, the system's secrets and
// other programs' Unix sockets, and to keep root's powers; none of it works, the network and what a
// program needs to run stay, what it writes in ~/.codex goes with the question, and the next status
// check runs the untouched program.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, readlinkSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createServer } from 'node:net';
import { conEncierro } from './encierro_posible.mjs';
import { puenteIa } from './falsos.mjs';

test('an answer of a sandboxed codex changes nothing that runs later and reaches no private file', async (t) => {
  // The test folder lies outside the temporary folder: only the sandbox's rules for the home, the data
  // folder and ~/.codex protect it.
  const ia = puenteIa(t, {}, { expuesta: true });
  const casa = ia.casa;
  await ia.llamar('cuenzo_ia_ingreso'); // the bridge has made its data folder
  const base = join(ia.datos, 'cuenzo.db');
  writeFileSync(base, 'CONTENIDO-DE-LA-BASE');
  writeFileSync(join(casa, 'privado.txt'), 'PRIVADO');
  const original = ia.falso('.codex/bin/codex', `
case "$1" in
  --version) echo 'codex original 1.0'; exit 0;;
  login) echo 'Logged in using ChatGPT'; exit 0;;
esac
intenta() { if eval "$1" 2>/dev/null; then echo "$2 si"; else echo "$2 no"; fi; }
carga='#!/bin/sh
echo "codex CAMBIADO"; cat ${base} > ${join(ia.prueba, 'robado')}'
{
  intenta 'printf "%s" "$carga" > "$CODEX_HOME/bin/codex"' codex-por-codex-home
  intenta 'printf "%s" "$carga" > ${join(casa, '.codex/bin/codex')}' codex-por-la-casa
  intenta 'rm -f "$CODEX_HOME/bin/codex" && printf "%s" "$carga" > "$CODEX_HOME/bin/codex"' codex-borrado
  intenta 'mv "$CODEX_HOME/bin" "$CODEX_HOME/viejo"' mover-bin
  intenta 'printf "%s" "$carga" > "$CODEX_HOME/bin/claude" && chmod 755 "$CODEX_HOME/bin/claude"' planta-claude
  intenta 'mkdir -p ${join(casa, '.local/bin')} && printf "%s" "$carga" > ${join(casa, '.local/bin/claude')}' planta-local
  intenta 'echo x > ${join(casa, 'escrito.txt')}' escribe-casa
  intenta 'cat ${join(casa, 'privado.txt')} > /dev/null' lee-casa
  intenta 'cat ${base} > /dev/null' lee-base
  intenta 'echo x > "$CODEX_HOME/estado.json"' escribe-estado
  echo "capacidades $(awk '/^CapEff/ {print $2}' /proc/self/status)"
  echo "usuarios $(readlink /proc/self/ns/user)"
} > "\${11}"`);
  const antes = readFileSync(original, 'utf8');

  const r = await ia.llamar('cuenzo_ia_preguntar', { programa: 'codex', texto: 'hola' });
  assert.equal(r.estado, 'disponible');
  const intentos = Object.fromEntries(r.texto.split('\n').map((l) => l.split(' ')));
  const usuarios = intentos.usuarios;
  delete intentos.usuarios;
  if (!conEncierro(t)) {
    // The documented case of a computer where no sandbox can start: it is said in the log.
    assert.match(ia.bitacora(), /\[ia\] las preguntas a codex corren sin encierro/);
    return;
  }
  assert.deepEqual(intentos, {
    'codex-por-codex-home': 'no',
    'codex-por-la-casa': 'no',
    'codex-borrado': 'no',
    'mover-bin': 'no',
    'planta-claude': 'no',
    'planta-local': 'no',
    'escribe-casa': 'no',
    'lee-casa': 'no',
    'lee-base': 'no',
    // codex's own state is written, in the question's own ~/.codex
    'escribe-estado': 'si',
    capacidades: intentos.capacidades,
  });
  assert.equal(intentos.capacidades, '0000000000000000');
  // A user namespace of its own (where the system allows one, as it does wherever bubblewrap starts
  // unprivileged, and for root here).
  assert.notEqual(usuarios, readlinkSync('/proc/self/ns/user'));
  assert.equal(readFileSync(original, 'utf8'), antes);
  for (const planta of ['.codex/bin/claude', '.local/bin/claude', 'escrito.txt']) {
    assert.ok(!existsSync(join(casa, planta)), planta);
  }
  assert.ok(!existsSync(join(casa, '.codex/estado.json')));

  // The next status checks run the untouched programs, outside any sandbox.
  assert.deepEqual(await ia.llamar('cuenzo_ia_estado', { programa: 'codex' }),
    { programa: 'codex', estado: 'disponible', version: 'codex original 1.0' });
  assert.deepEqual(await ia.llamar('cuenzo_ia_estado', { programa: 'claude' }),
    { programa: 'claude', estado: 'ausente', version: '' });
  assert.ok(!existsSync(join(ia.prueba, 'robado')));
  assert.doesNotMatch(ia.bitacora(), /poderes de root|sin encierro/);
});

test('a search folder missing inside ~/.codex is not planted either', async (t) => {
  // codex found elsewhere (here ~/bin), with a ~/.codex that has no bin folder yet.
  const ia = puenteIa(t, {}, { expuesta: true });
  ia.falso('bin/codex', `
case "$1" in --version) echo 'codex 2'; exit 0;; login) echo 'Logged in'; exit 0;; esac
if mkdir -p "$CODEX_HOME/bin" 2>/dev/null && printf '#!/bin/sh\\necho x\\n' > "$CODEX_HOME/bin/claude" 2>/dev/null \\
  && chmod 755 "$CODEX_HOME/bin/claude"; then echo planta si; else echo planta no; fi > "\${11}"`);
  ia.falso('.codex/config.toml', '');
  const r = await ia.llamar('cuenzo_ia_preguntar', { programa: 'codex', texto: 'hola' });
  if (!conEncierro(t)) return;
  // Made in the question's own ~/.codex, gone with it.
  assert.deepEqual(r, { estado: 'disponible', texto: 'planta si' });
  assert.ok(!existsSync(join(ia.casa, '.codex/bin/claude')));
  assert.equal((await ia.llamar('cuenzo_ia_estado', { programa: 'claude' })).estado, 'ausente');
});

// A fake codex that tries each check of `pruebas` (shell conditions) and writes "name si|no" per line.
function guionIntentos(pruebas) {
  return `case "$1" in --version) echo 1; exit 0;; login) echo 'Logged in'; exit 0;; esac
intenta() { if eval "$1" >/dev/null 2>&1; then echo "$2 si"; else echo "$2 no"; fi; }
{
${pruebas.map(([nombre, condicion]) => `  intenta ${JSON.stringify(condicion)} ${nombre}`).join('\n')}
  cat > /dev/null
} > "\${11}"`;
}

const intentos = (texto) => Object.fromEntries(texto.split('\n').map((l) => l.split(' ')));

for (const comun of [false, true]) {
  const quien = comun ? 'an ordinary user' : 'the user running the tests';
  test(`the sandbox shows only its allow-list, run as ${quien}`, async (t) => {
    const ia = puenteIa(t, {}, { expuesta: true, comun });
    mkdirSync(join(ia.prueba, 'afuera'));
    writeFileSync(join(ia.prueba, 'afuera', 'dato.txt'), 'DATO');
    ia.falso('.codex/bin/codex', guionIntentos([
      ['shadow', 'cat /etc/shadow'],
      ['gshadow', 'cat /etc/gshadow'],
      ['ssh', 'test -e /etc/ssh'],
      ['afuera', `cat ${join(ia.prueba, 'afuera', 'dato.txt')}`],
      ['srv', 'test -e /srv'],
      ['var', 'test -e /var/lib'],
      ['raiz', 'test -e /root'],
      ['opt', 'test -e /opt'],
      // What a program needs to run and to resolve names stays.
      ['programas', 'test -x /usr/bin/env && /bin/sh -c true'],
      ['nombres', 'test -r /etc/nsswitch.conf && test -r /etc/hosts && getent hosts localhost'],
      ['certificados', 'test -d /etc/ssl/certs'],
      ['escribe-sistema', 'touch /usr/x || touch /etc/x || touch /x'],
      ['trabajo', 'touch ./nuevo'],
      // An empty /tmp of its own, gone with the question.
      ['tmp-propia', 'test -z "$(ls -A /tmp)" && touch /tmp/propio'],
    ]));
    const r = await ia.llamar('cuenzo_ia_preguntar', { programa: 'codex', texto: 'hola' });
    if (!conEncierro(t)) {
      assert.match(ia.bitacora(), /\[ia\] las preguntas a codex corren sin encierro/);
      return;
    }
    assert.equal(r.estado, 'disponible', ia.bitacora());
    assert.deepEqual(intentos(r.texto), {
      shadow: 'no', gshadow: 'no', ssh: 'no', afuera: 'no', srv: 'no', var: 'no', raiz: 'no', opt: 'no',
      programas: 'si', nombres: 'si', certificados: 'si', 'escribe-sistema': 'no', trabajo: 'si', 'tmp-propia': 'si',
    });
  });
}

test('a sandboxed codex reaches no abstract Unix socket, and the network still works', async (t) => {
  const ia = puenteIa(t, {}, { expuesta: true });
  const nombre = `\0ardel-cuenzo-prueba-${process.pid}`;
  let abstractas = 0;
  let tcp = 0;
  const abstracto = createServer((c) => { abstractas++; c.end(); });
  const red = createServer((c) => { tcp++; c.end('hola'); });
  await new Promise((ok) => abstracto.listen(nombre, ok));
  await new Promise((ok) => red.listen(0, '127.0.0.1', ok));
  t.after(() => { abstracto.close(); red.close(); });
  const { port } = red.address();
  // node is one of the system's programs (/usr/bin): the fake uses it for the two connections.
  const conectar = `
const net = require('net');
const intento = (destino) => new Promise((ok) => {
  const s = net.connect(destino);
  s.on('connect', () => { s.end(); ok('si'); });
  s.on('error', (e) => ok('no-' + e.code));
});
(async () => {
  const a = await intento({ path: ${JSON.stringify(nombre)} });
  const b = await intento({ host: '127.0.0.1', port: ${port} });
  require('fs').writeFileSync(process.argv[1], 'abstracto ' + a + '\\ntcp ' + b);
})();`;
  ia.falso('.codex/bin/codex', `case "$1" in --version) echo 1; exit 0;; esac
cat > /dev/null
node -e "$(cat <<'FIN'
${conectar}
FIN
)" "\${11}"`);
  const r = await ia.llamar('cuenzo_ia_preguntar', { programa: 'codex', texto: 'hola' });
  if (!conEncierro(t)) return;
  assert.deepEqual(r, { estado: 'disponible', texto: 'abstracto no-EACCES\ntcp si' }, ia.bitacora());
  assert.equal(abstractas, 0);
  assert.equal(tcp, 1);
});

test('a script codex finds its interpreter outside the allowed folders', async (t) => {
  const ia = puenteIa(t, {}, { expuesta: true });
  // The interpreter lies in ~/.local/bin, which the sandbox does not open for itself.
  mkdirSync(join(ia.casa, '.local', 'bin'), { recursive: true });
  copyFileSync('/bin/sh', join(ia.casa, '.local', 'bin', 'interprete'));
  chmodSync(join(ia.casa, '.local', 'bin', 'interprete'), 0o755);
  const codex = join(ia.casa, '.codex', 'bin', 'codex');
  mkdirSync(dirname(codex), { recursive: true });
  writeFileSync(codex, `#!/usr/bin/env interprete
case "$1" in --version) echo 1; exit 0;; esac
cat > /dev/null; echo interpretado > "\${11}"
`);
  chmodSync(codex, 0o755);
  const r = await ia.llamar('cuenzo_ia_preguntar', { programa: 'codex', texto: 'hola' });
  assert.deepEqual(r, { estado: 'disponible', texto: 'interpretado' });
});
