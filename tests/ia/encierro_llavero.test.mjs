// The user's kernel keyrings from inside the codex sandbox, through the real bridge: the bridge runs in
// a session keyring that holds a key, as a desktop session's programs do, and a fake codex tries to
// find it, read it, ask for it, add one of its own and list the kernel's keys. None of it works (the
// lists do not open): as the user running the tests and as an ordinary user. This computer's sandbox
// must start: a run without it fails here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { puenteIa } from './falsos.mjs';

const ayudante = join(process.env.CUENZO_BUILD || join(dirname(new URL(import.meta.url).pathname), '../../build'),
  'tests', 'ia', 'intentos_llavero');

for (const comun of [false, true]) {
  const quien = comun ? 'an ordinary user' : 'the user running the tests';
  test(`a sandboxed codex reaches no key of the user's keyrings, run as ${quien}`, async (t) => {
    const clave = `ardel-cuenzo-prueba-${process.pid}-${comun ? 'comun' : 'propio'}`;
    const ia = puenteIa(t, {}, { expuesta: true, comun, antes: [ayudante, 'con-clave', clave] });
    assert.deepEqual(await ia.intentosDe(ayudante, ['intentar', clave]), {
      sesion: 'no-EACCES',
      buscar: 'no-EACCES',
      pedir: 'no-EACCES',
      agregar: 'no-EACCES',
      'proc-keys': 'no-EACCES',
      'proc-key-users': 'no-EACCES',
    });
  });
}
