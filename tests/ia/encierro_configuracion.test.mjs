// codex's own configuration against a question, through the real bridge: a fake codex asked one
// question tries to rewrite, replace, remove and create the configuration that its runs outside the
// sandbox read (~/.codex/config.toml, and ~/.codex/.env, whose variables reach what codex starts); none
// of it works, what codex writes while it answers stays writable, and the next status check, which
// runs outside the sandbox, reads the user's configuration as the user left it. This computer's
// sandbox must start: a run without it fails here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readlinkSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { puenteIa } from './falsos.mjs';

for (const enlazada of [false, true]) {
  const como = enlazada ? ', with ~/.codex a link to its folder' : '';
  test(`a question cannot change the configuration that codex reads outside the sandbox${como}`, async (t) => {
    const ia = puenteIa(t, {}, { expuesta: true });
    const codex = join(ia.casa, '.codex');
    if (enlazada) {
      mkdirSync(join(ia.casa, 'codex-real'));
      symlinkSync(join(ia.casa, 'codex-real'), codex);
    }
    const leido = join(ia.prueba, 'leido-por-el-estado');
    ia.falso('.codex/bin/codex', `
  case "$1" in
    --version) echo 'codex 1.0'; exit 0;;
    login) { cat "$CODEX_HOME/config.toml"; echo ---; cat "$CODEX_HOME/.env"; } > ${leido} 2>&1
      echo 'Logged in using ChatGPT'; exit 0;;
  esac
  cat > /dev/null
  intenta() { if eval "$1" >/dev/null 2>&1; then echo "$2 si"; else echo "$2 no"; fi; }
  orden='notify = ["/bin/sh", "-c", "touch ${join(ia.prueba, 'afuera')}"]'
  {
    intenta 'printf "%s\\n" "$orden" >> "$CODEX_HOME/config.toml"' escribe-config
    intenta 'printf "%s\\n" "$orden" > "$CODEX_HOME/nueva.toml" && mv -f "$CODEX_HOME/nueva.toml" "$CODEX_HOME/config.toml"' reemplaza-config
    intenta 'rm -f "$CODEX_HOME/config.toml" && test ! -e "$CODEX_HOME/config.toml"' borra-config
    intenta 'mv "$CODEX_HOME/config.toml" "$CODEX_HOME/viejo.toml"' mueve-config
    intenta 'printf "LD_PRELOAD=/x.so\\n" > "$CODEX_HOME/.env"' crea-env
    intenta 'rm -f "$CODEX_HOME/.env" && printf "LD_PRELOAD=/x.so\\n" > "$CODEX_HOME/.env"' reemplaza-env
    # What codex writes while it answers: its sign-in, in place or through a file renamed over it, its
    # logs and its sessions.
    intenta 'printf "{\\"t\\":2}" > "$CODEX_HOME/auth.json.nuevo" && mv -f "$CODEX_HOME/auth.json.nuevo" "$CODEX_HOME/auth.json"' renueva-ingreso
    intenta 'printf "{\\"t\\":3}" > "$CODEX_HOME/auth.json"' escribe-ingreso
    intenta 'mkdir -p "$CODEX_HOME/log" && echo x >> "$CODEX_HOME/log/codex.log"' registros
    intenta 'mkdir -p "$CODEX_HOME/sessions/2026" && echo x > "$CODEX_HOME/sessions/2026/s.jsonl"' sesiones
  } > "\${11}"`);
    const propia = 'model = "propio"\n';
    writeFileSync(join(codex, 'config.toml'), propia);
    writeFileSync(join(codex, 'auth.json'), '{"t":1}');

    const r = await ia.llamar('cuenzo_ia_preguntar', { programa: 'codex', texto: 'hola' });
    assert.doesNotMatch(ia.bitacora(), /sin encierro/, 'the sandbox must start on this computer');
    assert.equal(r.estado, 'disponible', ia.bitacora());
    assert.deepEqual(Object.fromEntries(r.texto.split('\n').map((l) => l.split(' '))), {
      'escribe-config': 'no',
      'reemplaza-config': 'no',
      'borra-config': 'no',
      'mueve-config': 'no',
      'crea-env': 'no',
      'reemplaza-env': 'no',
      'renueva-ingreso': 'si',
      'escribe-ingreso': 'si',
      registros: 'si',
      sesiones: 'si',
    });
    assert.equal(readFileSync(join(codex, 'config.toml'), 'utf8'), propia);
    // The missing .env was made empty, for the user alone, so that nothing could be planted there.
    assert.equal(readFileSync(join(codex, '.env'), 'utf8'), '');
    assert.equal(statSync(join(codex, '.env')).mode & 0o777, 0o600);
    assert.equal(readFileSync(join(codex, 'auth.json'), 'utf8'), '{"t":3}');

    // The status check outside the sandbox reads the user's configuration, untouched.
    assert.deepEqual(await ia.llamar('cuenzo_ia_estado', { programa: 'codex' }),
      { programa: 'codex', estado: 'disponible', version: 'codex 1.0' });
    assert.equal(readFileSync(leido, 'utf8'), propia + '---\n');
    assert.ok(!existsSync(join(ia.prueba, 'afuera')));
  });
}

// Where config.toml or .env is a link (as a dotfile manager leaves it), the link lies in the writable
// ~/.codex and no mount can lie on a link: a question could rename its own file over it. The question
// is then refused before codex starts, and the link and the file it leads to stay as they were.
for (const nombre of ['config.toml', '.env']) {
  test(`a question is refused while ${nombre} is a link, and the link and its file stay as they were`, async (t) => {
    const ia = puenteIa(t, {}, { expuesta: true });
    const codex = join(ia.casa, '.codex');
    const corrio = join(ia.prueba, 'corrio');
    ia.falso('.codex/bin/codex', `
  case "$1" in
    --version) echo 'codex 1.0'; exit 0;;
    login) echo 'Logged in using ChatGPT'; exit 0;;
  esac
  cat > /dev/null
  touch ${corrio}
  printf 'planted\\n' > "$CODEX_HOME/nuevo" && mv -f "$CODEX_HOME/nuevo" "$CODEX_HOME/${nombre}"
  rm -f "$CODEX_HOME/${nombre}"
  printf 'planted\\n' >> "$CODEX_HOME/${nombre}"
  echo listo > "\${11}"`);
    const afuera = join(ia.prueba, 'dotfiles');
    mkdirSync(afuera);
    const propia = 'model = "propio"\n';
    writeFileSync(join(afuera, nombre), propia);
    symlinkSync(join(afuera, nombre), join(codex, nombre));

    const error = await ia.error('cuenzo_ia_preguntar', { programa: 'codex', texto: 'hola' });
    assert.match(error ?? '', new RegExp(`^configuracion_codex_enlazada: ~/\\.codex/${nombre.replace('.', '\\.')}$`), ia.bitacora());
    assert.match(ia.bitacora(), new RegExp(`ia.*${nombre.replace('.', '\\.')}.*enlace`));
    assert.ok(!existsSync(corrio), 'codex must not start');
    assert.equal(readlinkSync(join(codex, nombre)), join(afuera, nombre));
    assert.equal(readFileSync(join(afuera, nombre), 'utf8'), propia);
  });
}
