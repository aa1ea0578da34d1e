// A line whose JSON nests 100,000 levels, anywhere in it, is refused with a clear text before any
// value is built; the bridge goes on answering.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Puente, carpetaPrueba } from './puente.mjs';

const hondo = (n) => '['.repeat(n) + ']'.repeat(n);

test('deeply nested JSON is refused and the bridge survives', async (t) => {
  const puente = new Puente({ ARDEL_CUENZO_PRUEBA: carpetaPrueba(t) });
  t.after(() => puente.proceso.kill());
  const lineas = [
    `{"id":"a","comando":"cuenzo_sistema","args":{"sin_uso":${hondo(100000)}}}`,
    `{"id":"b","comando":"cuenzo_consultar","args":{"sql":"SELECT 1","params":${hondo(100000)}}}`,
    `${hondo(100000)}`,
  ];
  for (const linea of lineas) puente.escribirLinea(linea);
  puente.enviar({ id: 'despues', comando: 'cuenzo_sistema', args: {} });
  const despues = await puente.respuesta('despues');
  assert.ok('ok' in despues, JSON.stringify(despues));
  const rechazos = puente.respuestas().filter((r) => r.id === null);
  assert.deepEqual(rechazos, lineas.map(() => ({ id: null, error: 'línea no válida: el JSON anida más de 256 niveles' })));
  // Depth up to the limit still reaches the command.
  puente.escribirLinea(`{"id":"justo","comando":"cuenzo_sistema","args":{"x":${hondo(254)}}}`);
  const justo = await puente.respuesta('justo');
  assert.ok('ok' in justo, JSON.stringify(justo));
  assert.equal(await puente.cerrar(), 0);
});
