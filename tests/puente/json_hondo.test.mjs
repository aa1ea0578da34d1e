// A line whose JSON nests 100,000 levels, anywhere in it, is refused with a clear text before any
// value is built, answered to the line's own id; the bridge goes on answering.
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
  // Each refusal goes to the id its line names; a line that names none gets null.
  const rechazos = puente.respuestas().filter((r) => r.id !== 'despues');
  const texto = 'línea no válida: el JSON anida más de 256 niveles';
  assert.deepEqual(rechazos, [{ id: 'a', error: texto }, { id: 'b', error: texto }, { id: null, error: texto }]);
  // Depth up to the limit still reaches the command.
  puente.escribirLinea(`{"id":"justo","comando":"cuenzo_sistema","args":{"x":${hondo(254)}}}`);
  const justo = await puente.respuesta('justo');
  assert.ok('ok' in justo, JSON.stringify(justo));
  assert.equal(await puente.cerrar(), 0);
});

test('a line that is not JSON or not UTF-8 is refused to its own id', async (t) => {
  const puente = new Puente({ ARDEL_CUENZO_PRUEBA: carpetaPrueba(t) });
  t.after(() => puente.proceso.kill());
  const esperado = 'línea no válida: se esperaba un objeto JSON';
  puente.proceso.stdin.write(Buffer.concat([
    Buffer.from('{"id": 41, "comando": "cuenzo_bitacora_anotar", "args": {"area": "x", "mensaje": "'),
    Buffer.from([0xff, 0xfe]),
    Buffer.from('"}}\n'),
  ]));
  assert.deepEqual(await puente.respuesta(41, 3000), { id: 41, error: esperado });
  puente.escribirLinea('{"id": {"pedido": "q"}, "comando": "cuenzo_sistema", "args": {"x": tru}}');
  assert.deepEqual(await puente.respuesta({ pedido: 'q' }, 3000), { id: { pedido: 'q' }, error: esperado });
  assert.equal(await puente.cerrar(), 0);
});
