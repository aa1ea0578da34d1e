// The log file is the program's own: a FIFO or a link in its place never blocks the bridge nor
// carries a line elsewhere; the program runs and says once why it keeps no log.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, lstatSync, mkdirSync, readFileSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Puente, carpetaTemporal } from './puente.mjs';

function datosCon(t, preparar) {
  const xdg = carpetaTemporal(t);
  const datos = join(xdg, 'com.velnor.ardelCuenzo');
  mkdirSync(datos, { mode: 0o700 });
  preparar(join(datos, 'bitacora.log'), xdg);
  const puente = new Puente({ XDG_DATA_HOME: xdg });
  t.after(() => puente.proceso.kill());
  return { puente, datos, xdg };
}

const casos = [
  ['a FIFO', (ruta) => execFileSync('mkfifo', [ruta]), 'no es un archivo común'],
  ['a link to a file outside', (ruta, xdg) => {
    writeFileSync(join(xdg, 'bashrc'), 'export A=1\n');
    symlinkSync(join(xdg, 'bashrc'), ruta);
  }, 'es un enlace'],
  ['a dangling link', (ruta, xdg) => symlinkSync(join(xdg, 'nuevo'), ruta), 'es un enlace'],
];

for (const [nombre, preparar, motivo] of casos) {
  test(`a log that is ${nombre}: the bridge answers, exits and writes nothing through it`, async (t) => {
    const { puente, datos, xdg } = datosCon(t, preparar);
    assert.deepEqual(await puente.llamar(1, 'cuenzo_bitacora_anotar', { area: 'pagina', mensaje: 'echo pwned' }),
      { id: 1, ok: null });
    await puente.llamar(2, 'cuenzo_bitacora_anotar', { area: 'pagina', mensaje: 'otra' });
    const d = await puente.llamar(3, 'cuenzo_diagnostico', {});
    assert.equal(d.ok, `[bitacora] no se pudo abrir el archivo de la bitácora: ${motivo}`);
    assert.equal(await puente.cerrar(), 0);
    // Said once on standard error, for the whole process.
    const dichos = puente.stderr.split('\n').filter((l) => l.includes('bitácora'));
    assert.deepEqual(dichos, [`ardel-cuenzo: [bitacora] no se pudo abrir el archivo de la bitácora: ${motivo}`]);
    // Left as it was: the FIFO a FIFO, the link a link, and nothing written where a link points.
    const quedo = lstatSync(join(datos, 'bitacora.log'));
    assert.ok(nombre.includes('FIFO') ? quedo.isFIFO() : quedo.isSymbolicLink());
    if (nombre.includes('outside')) assert.equal(readFileSync(join(xdg, 'bashrc'), 'utf8'), 'export A=1\n');
    if (nombre.includes('dangling')) assert.equal(existsSync(join(xdg, 'nuevo')), false);
  });
}

test('a new log file is private to the user', async (t) => {
  const { puente, datos } = datosCon(t, () => {});
  assert.equal(await puente.cerrar(), 0);
  assert.equal(statSync(join(datos, 'bitacora.log')).mode & 0o777, 0o600);
  assert.equal(puente.stderr, '');
});
