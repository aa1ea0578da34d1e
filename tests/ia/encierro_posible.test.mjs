// The guard of the sandbox's tests over stand-ins for bubblewrap: a bubblewrap that is missing or cannot
// start fails the whole test run, naming why and the kernel's settings on user namespaces, and a
// partial run is told so and skips.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { encierroPosible, porQueNoArranca, pruebaCompleta } from './encierro_posible.mjs';

// A folder every user may enter, with a stand-in bubblewrap for each script of `guiones`.
function carpetaConFalsos(t, guiones) {
  const carpeta = mkdtempSync(join(tmpdir(), 'cuenzo-bwrap-'));
  chmodSync(carpeta, 0o755);
  t.after(() => rmSync(carpeta, { recursive: true, force: true }));
  for (const [nombre, guion] of Object.entries(guiones)) {
    writeFileSync(join(carpeta, nombre), `#!/bin/sh\n${guion}\n`);
    chmodSync(join(carpeta, nombre), 0o755);
  }
  return carpeta;
}

const NUCLEO = existsSync('/proc/sys/user/max_user_namespaces') ? /user\.max_user_namespaces = \d+/ : /ajustes/;

test('the reason a bubblewrap cannot start names it, and the kernel settings when it is there', (t) => {
  const carpeta = carpetaConFalsos(t, {
    arranca: 'exit 0',
    prohibido: 'echo "bwrap: setting up uid map: Permission denied" >&2; exit 1',
    // As the ordinary user the tests run the bridge as (when they run as root) it cannot start.
    'solo-root': '[ "$(id -u)" = 0 ] && exit 0; echo "bwrap: No permissions to creating new namespace" >&2; exit 1',
  });
  assert.equal(porQueNoArranca(join(carpeta, 'arranca')), null);
  assert.match(porQueNoArranca(join(carpeta, 'falta')), /^bubblewrap no está instalado o no se ejecuta \(.*falta: ENOENT; paquete bubblewrap\)$/);
  const prohibido = porQueNoArranca(join(carpeta, 'prohibido'));
  assert.match(prohibido, /^bubblewrap no arranca como \S+.*\(bwrap: setting up uid map: Permission denied\); los espacios de usuarios sin privilegios deben estar permitidos: /);
  assert.match(prohibido, NUCLEO);
  const soloRoot = porQueNoArranca(join(carpeta, 'solo-root'));
  if (process.geteuid() === 0) assert.match(soloRoot, /^bubblewrap no arranca como un usuario común \(bwrap: No permissions/);
  else assert.equal(soloRoot, null);
});

test('a sandbox that cannot start fails the whole test run and is said in a partial one', (t) => {
  const carpeta = carpetaConFalsos(t, { arranca: 'exit 0', prohibido: 'exit 1' });
  for (const entorno of [{ CUENZO_PRUEBA_COMPLETA: '1' }, { CI: 'true' }]) {
    assert.equal(pruebaCompleta(entorno), true);
    assert.throws(() => encierroPosible(entorno, join(carpeta, 'prohibido')),
      /el encierro de codex no arranca aquí: bubblewrap no arranca .*\(bajo make test el asistente necesita el encierro\)/);
    assert.equal(encierroPosible(entorno, join(carpeta, 'arranca')), true);
  }
  const avisos = [];
  t.mock.method(console, 'warn', (texto) => avisos.push(texto));
  assert.equal(pruebaCompleta({ CI: 'false' }), false);
  assert.equal(encierroPosible({}, join(carpeta, 'prohibido')), false);
  assert.match(avisos.join('\n'), /^# el encierro de codex no arranca aquí: .*\(fuera de make test: lo que necesita el encierro se omite\)$/);
});
