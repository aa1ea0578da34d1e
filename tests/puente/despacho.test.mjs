// Where commands run: a long read on the blocking pool does not hold up the commands that run in
// order on the main thread, and reads started together all answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Puente, carpetaPrueba } from './puente.mjs';

const conLlavero = !!process.env.DBUS_SESSION_BUS_ADDRESS;
const larga = 'WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM c WHERE n<3000000) SELECT count(*) AS n FROM c';

test('a long read does not delay main-thread commands', { skip: !conLlavero && 'no Secret Service' }, async (t) => {
  const puente = new Puente({ ARDEL_CUENZO_PRUEBA: carpetaPrueba(t) });
  t.after(() => puente.proceso.kill());
  const antes = await puente.llamar('antes', 'cuenzo_consultar', { sql: 'SELECT 1 AS uno', params: [] });
  if (antes.error?.startsWith('comando no disponible todavía')) {
    t.skip('cuenzo_consultar is not built yet');
    return;
  }
  assert.deepEqual(antes, { id: 'antes', error: 'base_no_abierta' });
  const abierta = await puente.llamar('abrir', 'cuenzo_abrir_base', {});
  assert.equal(abierta.ok?.ok, true, JSON.stringify(abierta));

  puente.enviar({ id: 'larga1', comando: 'cuenzo_consultar', args: { sql: larga, params: [] } });
  puente.enviar({ id: 'larga2', comando: 'cuenzo_consultar', args: { sql: larga, params: [] } });
  puente.enviar({ id: 'sistema', comando: 'cuenzo_sistema', args: {} });
  const [a, b] = await Promise.all([puente.respuesta('larga1', 60000), puente.respuesta('larga2', 60000)]);
  assert.deepEqual(a.ok, [{ n: 3000000 }]);
  assert.deepEqual(b.ok, [{ n: 3000000 }]);
  const orden = puente.respuestas().map((r) => r.id);
  assert.ok(orden.indexOf('sistema') < orden.indexOf('larga1'), orden.join(','));
  assert.ok(orden.indexOf('sistema') < orden.indexOf('larga2'), orden.join(','));
  assert.equal(await puente.cerrar(), 0);
});
