// A codex that puts something other than a file where its answer goes, or leaves a work folder it
// cannot be asked to clean: every question still ends, its folder is removed and the bridge exits at
// the end of its input. Run as an ordinary user where the tests run as root.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { lstatSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { puenteIa, esperar, hasta } from './falsos.mjs';

// The processes whose command line holds `marca`.
function procesosCon(marca) {
  return readdirSync('/proc').filter((p) => /^\d+$/.test(p)).filter((p) => {
    try {
      return readFileSync(`/proc/${p}/cmdline`, 'utf8').includes(marca);
    } catch {
      return false;
    }
  });
}

const VERSION = 'case "$1" in --version) echo 1; exit 0;; login) echo "Logged in"; exit 0;; esac';

test('a FIFO in place of the answer file ends the question at once, and a cancel still ends it', async (t) => {
  const ia = puenteIa(t, {}, { comun: true });
  ia.falso('.codex/bin/codex', `${VERSION}
rm -f "\${11}"; mkfifo "\${11}"; cat > /dev/null`);
  const inicio = Date.now();
  const r = await ia.puente.llamar('p1', 'cuenzo_ia_preguntar', { programa: 'codex', texto: 'hola' });
  assert.deepEqual(r, { id: 'p1', ok: { estado: 'inservible', texto: '' } });
  assert.ok(Date.now() - inicio < 5000, `answered after ${Date.now() - inicio} ms`);
  assert.deepEqual(ia.carpetasTrabajo(), []);

  // The work folder is the one place the test sees both from outside and from inside the sandbox.
  const marca = `marca-fifo-${process.pid}`;
  ia.falso('.codex/bin/codex', `${VERSION}
rm -f "\${11}"; mkfifo "\${11}"; sh -c 'sleep 1000; : ${marca}' & wait`);
  ia.puente.enviar({ id: 'p2', comando: 'cuenzo_ia_preguntar', args: { programa: 'codex', texto: 'hola' } });
  await hasta(() => ia.carpetasTrabajo().some((c) => {
    try {
      return lstatSync(join(ia.tmp, c, 'ultimo.txt')).isFIFO();
    } catch {
      return false;
    }
  }));
  await esperar(100);
  const cancelado = Date.now();
  assert.equal(await ia.llamar('cuenzo_ia_cancelar'), null);
  assert.deepEqual(await ia.puente.respuesta('p2', 3000), { id: 'p2', ok: { estado: 'cancelado', texto: '' } });
  assert.ok(Date.now() - cancelado < 1500, `answered ${Date.now() - cancelado} ms after the cancel`);
  assert.deepEqual(procesosCon(marca), []);
  assert.deepEqual(ia.carpetasTrabajo(), []);

  // A third question left on a FIFO: the end of input still ends the bridge.
  ia.falso('.codex/bin/codex', `${VERSION}
rm -f "\${11}"; mkfifo "\${11}"; cat > /dev/null`);
  ia.puente.enviar({ id: 'p3', comando: 'cuenzo_ia_preguntar', args: { programa: 'codex', texto: 'hola' } });
  const salida = await Promise.race([ia.puente.cerrar(), esperar(5000).then(() => 'no terminó')]);
  assert.equal(salida, 0);
  assert.deepEqual(ia.puente.respuestas().at(-1), { id: 'p3', ok: { estado: 'inservible', texto: '' } });
  assert.deepEqual(ia.carpetasTrabajo(), []);
});

test('a work folder the program locked is removed all the same', async (t) => {
  const ia = puenteIa(t, {}, { comun: true });
  ia.falso('.codex/bin/codex', `${VERSION}
mkdir -p caja/dentro oculta/honda && touch caja/dentro/x oculta/honda/y && chmod 500 caja caja/dentro && chmod 0 oculta
echo listo > "\${11}"`);
  assert.deepEqual(await ia.llamar('cuenzo_ia_preguntar', { programa: 'codex', texto: 'hola' }),
    { estado: 'disponible', texto: 'listo' });
  assert.deepEqual(ia.carpetasTrabajo(), []);
});
