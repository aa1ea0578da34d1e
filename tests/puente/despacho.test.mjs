// Where commands run: a long read on the blocking pool does not hold up the commands that run in
// order on the main thread, and reads started together all answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { Puente, carpetaPrueba, exigirLlavero } from './puente.mjs';
const larga = 'WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM c WHERE n<3000000) SELECT count(*) AS n FROM c';

test('a long read does not delay main-thread commands', async (t) => {
  exigirLlavero();
  const puente = new Puente({ ARDEL_CUENZO_PRUEBA: carpetaPrueba(t) });
  t.after(() => puente.proceso.kill());
  const antes = await puente.llamar('antes', 'cuenzo_consultar', { sql: 'SELECT 1 AS uno', params: [] });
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

// The names of the host's command table, one a row, as its source writes them.
function nombresDeLaTabla() {
  const fuente = readFileSync(new URL('../../src/comandos/tabla.cpp', import.meta.url), 'utf8');
  return [...fuente.matchAll(/^\s*\{"(cuenzo_[a-z_]+)",/gm)].map((m) => m[1]);
}

// The interface's map of host commands names exactly the table's commands, so a command the page may
// call is one the host has, and every command the host has is typed where the page calls it.
test('the interface map of host commands is the command table', () => {
  const mapa = readFileSync(new URL('../../interface/shell/comandos_anfitrion.ts', import.meta.url), 'utf8');
  const cuerpo = mapa.slice(mapa.indexOf('export interface ComandosAnfitrion {'));
  const nombres = [...cuerpo.matchAll(/^\s+(cuenzo_[a-z_]+): \{ args:/gm)].map((m) => m[1]);
  assert.deepEqual([...nombres].sort(), [...nombresDeLaTabla()].sort());
});

// Every command of the program has its body: none answers that it is not built. Each is called in
// test mode with arguments of the right types that change nothing (the database is opened last;
// dialogs are answered cancelled; unknown AI programs and a wrong confirmation are refused).
test('every command of the table is built', async (t) => {
  exigirLlavero();
  const puente = new Puente({ ARDEL_CUENZO_PRUEBA: carpetaPrueba(t) });
  t.after(() => puente.proceso.kill());
  const id = '0'.repeat(32);
  const comandos = [
    ['cuenzo_consultar', { sql: 'SELECT 1', params: [] }],
    ['cuenzo_ejecutar', { lote: [] }],
    ['cuenzo_copia_guardar', { contrasena: 'x', nombre: 'x' }],
    ['cuenzo_copia_restaurar', { contrasena: 'x' }],
    ['cuenzo_exportar', { nombre: 'x.csv', contenido: '' }],
    ['cuenzo_leer_texto', {}],
    ['cuenzo_borrar_todo', { confirmacion: 'no' }],
    ['cuenzo_adjunto_elegir', {}],
    ['cuenzo_adjunto_ver', { id }],
    ['cuenzo_adjunto_descargar', { id, nombre: 'x.pdf' }],
    ['cuenzo_adjunto_borrar', { id }],
    ['cuenzo_ia_estado', { programa: 'ninguno' }],
    ['cuenzo_ia_preguntar', { programa: 'ninguno', texto: 'x' }],
    ['cuenzo_ia_cancelar', {}],
    ['cuenzo_ia_instalar', { programa: 'ninguno' }],
    ['cuenzo_ia_instalacion', {}],
    ['cuenzo_ia_ingresar', { programa: 'ninguno' }],
    ['cuenzo_ia_ingreso', {}],
    ['cuenzo_ia_ingreso_codigo', { codigo: 'x' }],
    ['cuenzo_ia_ingreso_cancelar', {}],
    ['cuenzo_abrir_enlace', { url: 'http://ejemplo.invalid/' }],
    ['cuenzo_bitacora_anotar', { area: 'prueba', mensaje: 'x' }],
    ['cuenzo_diagnostico', {}],
    ['cuenzo_actualizacion_aptitud', {}],
    ['cuenzo_sistema', {}],
    ['cuenzo_prueba', {}],
    ['cuenzo_prueba_resultado', { json: '{}', terminar: false, limpiarLlavero: false }],
    ['cuenzo_abrir_base', {}],
  ];
  // The list names each command of the table once, and nothing else.
  const tabla = nombresDeLaTabla();
  assert.ok(tabla.length > 0, 'no command read from the table');
  assert.deepEqual(comandos.map(([c]) => c).sort(), [...tabla].sort());
  for (const [i, [comando, args]] of comandos.entries()) {
    puente.enviar({ id: `d${i}`, dialogo: null });
    await puente.respuesta(`d${i}`);
    const r = await puente.llamar(i, comando, args);
    assert.ok('ok' in r || 'error' in r, `${comando}: ${JSON.stringify(r)}`);
    assert.ok(!String(r.error ?? '').startsWith('Command '), `${comando}: ${r.error}`);
  }
  assert.equal(await puente.cerrar(), 0);
});
