// Backups and restore through the bridge, with the dialog answered from its queue.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { MIGRACIONES, Puente, abrir, dialogo, leer, llamar, ok, shell, exigirLlavero } from './comun.mjs';

const contrasena = 'contraseña8';
const clientes = (puente) => leer(puente, 'SELECT id FROM cuenzo_clientes ORDER BY id');

async function conLibros(t) {
  const abierta = await abrir(t);
  await ok(abierta.puente, 'cuenzo_ejecutar', {
    lote: [
      ["INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c1', 'Ana')"],
      ["INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen) VALUES ('a', 1, '2024-05-01', 'x', 'borrador', 'manual')"],
      ["INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c) VALUES ('l1', 'a', 'cc-1.1.01', 500)"],
      ["INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, haber_c) VALUES ('l2', 'a', 'cc-3.1', 500)"],
      ["UPDATE cuenzo_asientos SET estado = 'mayorizado' WHERE id = 'a'"],
      ["UPDATE cuenzo_contadores SET siguiente = 2 WHERE clave = 'asiento'"],
    ],
  });
  return abierta;
}

async function guardar(puente, ruta, clave = contrasena, nombre = 'libros') {
  await dialogo(puente, ruta);
  return llamar(puente, 'cuenzo_copia_guardar', { contrasena: clave, nombre });
}

async function restaurar(puente, ruta, clave = contrasena) {
  await dialogo(puente, ruta);
  return llamar(puente, 'cuenzo_copia_restaurar', { contrasena: clave });
}

test('a backup opens in the sqlcipher shell and restores the books', async (t) => {
  exigirLlavero();
  const { puente, carpeta } = await conLibros(t);
  const copia = join(carpeta, 'libros.ardelcuenzo');
  assert.deepEqual(await guardar(puente, copia), { id: puente.respuestas().at(-1).id, ok: true });
  assert.equal(statSync(copia).mode & 0o777, 0o600);

  const r = shell(copia, `PRAGMA key = '${contrasena}';`, 'PRAGMA cipher_settings;',
    "SELECT count(*) FROM sqlite_master WHERE type = 'table';", 'SELECT group_concat(version) FROM cuenzo_migraciones;',
    'SELECT id FROM cuenzo_clientes;');
  assert.equal(r.status, 0, r.stderr);
  for (const ajuste of ['kdf_iter = 256000', 'cipher_page_size = 4096', 'cipher_hmac_algorithm = HMAC_SHA512',
    'cipher_kdf_algorithm = PBKDF2_HMAC_SHA512']) {
    assert.ok(r.stdout.includes(`PRAGMA ${ajuste};`) || r.stdout.includes(ajuste), `${ajuste}\n${r.stdout}`);
  }
  assert.ok(r.stdout.trimEnd().endsWith(`25\n${MIGRACIONES.map((m) => m.version).join(',')}\nc1`), r.stdout);
  assert.notEqual(shell(copia, "PRAGMA key = 'otra-clave';", 'SELECT count(*) FROM sqlite_master;').status, 0);

  await ok(puente, 'cuenzo_ejecutar', { lote: [["INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c2', 'Luis')"]] });
  assert.deepEqual(await clientes(puente), [{ id: 'c1' }, { id: 'c2' }]);
  assert.equal((await restaurar(puente, copia)).ok, true);
  assert.deepEqual(await clientes(puente), [{ id: 'c1' }]);
  assert.deepEqual(await leer(puente, 'SELECT version, nombre FROM cuenzo_migraciones'), MIGRACIONES);
  // The triggers were made again, after the rows.
  const cambio = await llamar(puente, 'cuenzo_ejecutar', { lote: [["UPDATE cuenzo_asientos SET descripcion = 'y' WHERE id = 'a'"]] });
  assert.equal(cambio.error, 'sentencia 1: asiento_mayorizado');
});

test('backup refusals', async (t) => {
  exigirLlavero();
  const { puente, carpeta, base } = await conLibros(t);
  const corta = join(carpeta, 'corta.ardelcuenzo');
  assert.equal((await guardar(puente, corta, '1234567')).error, 'copia_clave_corta');
  assert.equal(existsSync(corta), false);
  assert.equal((await guardar(puente, null)).ok, false);  // the dialog was cancelled
  // The open database, inside the data folder, is never the target of a save.
  const antes = readFileSync(base);
  assert.equal((await guardar(puente, base)).error, 'destino_en_datos');
  assert.deepEqual(await clientes(puente), [{ id: 'c1' }]);
  assert.equal(await puente.cerrar(), 0);
  assert.ok(readFileSync(base).length >= antes.length);
  const otra = await abrir(t, carpeta);
  assert.deepEqual(await clientes(otra.puente), [{ id: 'c1' }]);
});

test('a copy that does not serve leaves the books as they are', async (t) => {
  exigirLlavero();
  const { puente, carpeta } = await conLibros(t);
  const copia = join(carpeta, 'buena.ardelcuenzo');
  assert.equal((await guardar(puente, copia)).ok, true);
  await ok(puente, 'cuenzo_ejecutar', { lote: [["INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c2', 'Luis')"]] });

  const texto = join(carpeta, 'texto.ardelcuenzo');
  writeFileSync(texto, 'esto no es una copia\n');
  const danada = join(carpeta, 'danada.ardelcuenzo');
  const bytes = readFileSync(copia);
  bytes.fill(0x5a, 0, 4096);  // the first page, which holds the schema
  writeFileSync(danada, bytes);
  const futura = join(carpeta, 'futura.ardelcuenzo');
  writeFileSync(futura, readFileSync(copia));
  const r = shell(futura, `PRAGMA key = '${contrasena}';`, "INSERT INTO cuenzo_migraciones (version, nombre) VALUES (99, 'futura');");
  assert.equal(r.status, 0, r.stderr);

  const casos = [[copia, 'otra-clave', 'copia_invalida'], [texto, contrasena, 'copia_invalida'],
    [danada, contrasena, 'copia_invalida'], [futura, contrasena, 'copia_mas_nueva']];
  for (const [ruta, clave, error] of casos) {
    assert.equal((await restaurar(puente, ruta, clave)).error, error, ruta);
    assert.deepEqual(await clientes(puente), [{ id: 'c1' }, { id: 'c2' }], ruta);
  }
  assert.equal((await restaurar(puente, null)).ok, false);
});

// A copy whose schema text was rewritten (with writable_schema) to attach a file and write to it.
test('a crafted copy cannot write outside the database', async (t) => {
  exigirLlavero();
  const { puente, carpeta } = await conLibros(t);
  const copia = join(carpeta, 'trampa.ardelcuenzo');
  const fuera = join(carpeta, 'fuera.db');
  assert.equal((await guardar(puente, copia)).ok, true);
  const trampa = 'CREATE TABLE cuenzo_ajustes (clave TEXT PRIMARY KEY, valor TEXT NOT NULL, cambiado TEXT NOT NULL); ' +
    `COMMIT; ATTACH '${fuera}' AS e KEY ''; CREATE TABLE e.t AS SELECT * FROM cuenzo_clientes; BEGIN`;
  const r = shell(copia, `PRAGMA key = '${contrasena}';`, '.dbconfig defensive off', 'PRAGMA writable_schema = ON;',
    `UPDATE sqlite_master SET sql = '${trampa.replaceAll("'", "''")}' WHERE name = 'cuenzo_ajustes';`);
  assert.equal(r.status, 0, r.stderr);
  await ok(puente, 'cuenzo_ejecutar', { lote: [["INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c2', 'Luis')"]] });

  assert.equal((await restaurar(puente, copia)).error, 'copia_invalida');
  assert.equal(existsSync(fuera), false);
  assert.deepEqual(await clientes(puente), [{ id: 'c1' }, { id: 'c2' }]);
  // The connection is not left inside a transaction or with the copy attached.
  assert.deepEqual((await ok(puente, 'cuenzo_ejecutar', { lote: [["DELETE FROM cuenzo_clientes WHERE id = 'c2'"]] }))[0].filas, 1);
  assert.equal((await llamar(puente, 'cuenzo_consultar', { sql: 'SELECT * FROM copia.cuenzo_clientes', params: [] })).error,
    'no such table: copia.cuenzo_clientes');
});

// A copy whose posted entries balance but hold amounts the books cannot add: two entries of 2^62
// cents on the same accounts (each line passes every trigger and CHECK), whose per-account sums
// would leave 64 bits at every read. Refused, and the live books stay as they are.
test('a copy with amounts the books cannot add is refused', async (t) => {
  exigirLlavero();
  const { puente, carpeta } = await conLibros(t);
  const copia = join(carpeta, 'enorme.ardelcuenzo');
  assert.equal((await guardar(puente, copia)).ok, true);
  const enorme = '4611686018427387904';
  const asiento = (id, numero) => [
    `INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen) VALUES ('${id}', ${numero}, '2024-05-02', 'y', 'borrador', 'manual');`,
    `INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c) VALUES ('${id}1', '${id}', 0, 'cc-1.1.01', ${enorme});`,
    `INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, haber_c) VALUES ('${id}2', '${id}', 1, 'cc-3.1', ${enorme});`,
    `UPDATE cuenzo_asientos SET estado = 'mayorizado' WHERE id = '${id}';`,
  ];
  const r = shell(copia, `PRAGMA key = '${contrasena}';`, ...asiento('b', 2), ...asiento('c', 3),
    "UPDATE cuenzo_contadores SET siguiente = 4 WHERE clave = 'asiento';",
    "SELECT count(*) FROM cuenzo_asientos WHERE estado = 'mayorizado';");
  assert.equal(r.status, 0, r.stderr);
  assert.equal(r.stdout.trim().split('\n').at(-1), '3');
  await ok(puente, 'cuenzo_ejecutar', { lote: [["INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c2', 'Luis')"]] });

  const sumas = "SELECT cuenta_id, sum(debe_c) AS debe, sum(haber_c) AS haber FROM cuenzo_asiento_lineas GROUP BY cuenta_id ORDER BY cuenta_id";
  const antes = await leer(puente, sumas);
  assert.equal((await restaurar(puente, copia)).error, 'copia_invalida');
  assert.deepEqual(await leer(puente, sumas), antes);
  assert.deepEqual(await clientes(puente), [{ id: 'c1' }, { id: 'c2' }]);
  assert.deepEqual(await leer(puente, 'SELECT id FROM cuenzo_asientos ORDER BY id'), [{ id: 'a' }]);
});

// One program per data folder: a second one started while a restore runs is refused at once and
// cleans up nothing, so the restore's private copy stays and a good backup is restored.
test('a second program started during a restore is refused and the restore succeeds', async (t) => {
  exigirLlavero();
  const { puente, carpeta } = await conLibros(t);
  const copia = join(carpeta, 'grande.ardelcuenzo');
  assert.equal((await guardar(puente, copia)).ok, true);
  // Large enough that the restore's check takes a while: a table of the copy's own with 24 MiB.
  const r = shell(copia, `PRAGMA key = '${contrasena}';`, 'CREATE TABLE cuenzo_relleno (x);',
    'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24) INSERT INTO cuenzo_relleno SELECT randomblob(1048576) FROM n;');
  assert.equal(r.status, 0, r.stderr);
  await ok(puente, 'cuenzo_ejecutar', { lote: [["INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c2', 'Luis')"]] });

  await dialogo(puente, copia);
  const restaurada = llamar(puente, 'cuenzo_copia_restaurar', { contrasena }, 120000);
  const datos = join(carpeta, 'datos');
  const hasta = Date.now() + 20000;
  while (!readdirSync(datos).some((n) => n.startsWith('.parcial-')) && Date.now() < hasta) {
    await new Promise((listo) => setTimeout(listo, 2));
  }
  assert.ok(readdirSync(datos).some((n) => n.startsWith('.parcial-')), 'the restore works on its private copy');
  const segundo = new Puente({ ARDEL_CUENZO_PRUEBA: carpeta });
  t.after(() => segundo.proceso.kill());
  assert.equal(await segundo.salida, 1);
  assert.match(segundo.stderr, /^no se pudo abrir Ardel Cuenzo: Ardel Cuenzo ya está abierto con estos datos \(proceso [0-9]+\)\n$/);
  assert.equal(segundo.lineas.length, 0);

  assert.equal((await restaurada).ok, true);
  assert.deepEqual(await clientes(puente), [{ id: 'c1' }]);
  assert.deepEqual(await leer(puente, 'SELECT count(*) AS n FROM cuenzo_relleno'), [{ n: 24 }]);
  // Once the first program has ended, the next one starts on the same books.
  assert.equal(await puente.cerrar(), 0);
  const tercero = await abrir(t, carpeta);
  assert.deepEqual(await clientes(tercero.puente), [{ id: 'c1' }]);
});

// The host's status read polled as the backup screen polls it, as often as the bridge answers, while
// `trabajo` runs; the phases seen, each once, in the order they came, each with its last report and
// every count read in it ({hechos, total}).
async function fasesDurante(puente, trabajo) {
  const vistas = [];
  let fin = false;
  const hecho = trabajo.finally(() => (fin = true));
  while (!fin) {
    const r = await llamar(puente, 'cuenzo_sistema');
    const t = r.ok?.trabajo;
    if (t) {
      const clave = `${t.operacion}:${t.fase}`;
      const cuenta = { hechos: t.hechos, total: t.total };
      if (vistas.at(-1)?.clave !== clave) vistas.push({ clave, ...t, cuentas: [cuenta] });
      else vistas[vistas.length - 1] = { clave, ...t, cuentas: [...vistas.at(-1).cuentas, cuenta] };
    }
  }
  return { respuesta: await hecho, vistas };
}

// A phase's counts as a bar fills: a total is given, what is done never goes back nor past it, and
// the bar was seen part-way and at its end.
function seLlena(vista) {
  const { cuentas } = vista;
  const medidas = cuentas.filter((c) => c.total > 0);
  assert.ok(medidas.length > 0, `${vista.clave}: ${JSON.stringify(cuentas)}`);
  assert.ok(medidas.every((c) => c.total === medidas[0].total && c.hechos <= c.total), JSON.stringify(medidas));
  assert.ok(cuentas.every((c, i) => i === 0 || c.hechos >= cuentas[i - 1].hechos), JSON.stringify(cuentas));
  assert.ok(medidas.some((c) => c.hechos > 0 && c.hechos < c.total), `${vista.clave}: ${JSON.stringify(medidas)}`);
  assert.equal(medidas.at(-1).hechos, medidas[0].total, `${vista.clave}: ${JSON.stringify(medidas.slice(-5))}`);
}

test('a long backup and a long restore report their phases in order through the status read, and nothing once done', async (t) => {
  exigirLlavero();
  const { puente, carpeta } = await abrir(t);
  const { libro_sintetico } = await import('../e2e/lib/libro_sintetico.mjs');
  const libro = libro_sintetico({ prefijo: 'p', entradas: 60000, dias: 700, desde: '2024-01-01', descripcion: 'Asiento',
    cuenta: 'cc-1.1.01', ingreso: 'cc-3.1', gasto: 'cc-5.4.02', usd_cada: 9 });
  const r = await llamar(puente, 'cuenzo_ejecutar', { lote: libro.sentencias }, 300000);
  assert.ok('ok' in r, JSON.stringify(r));
  // Outside any work the status read holds its four keys only.
  assert.deepEqual(Object.keys((await llamar(puente, 'cuenzo_sistema')).ok), ['plataforma', 'arquitectura', 'version', 'tienda']);

  const copia = join(carpeta, 'grande.ardelcuenzo');
  await dialogo(puente, copia);
  const guardada = await fasesDurante(puente, llamar(puente, 'cuenzo_copia_guardar', { contrasena, nombre: 'grande' }, 300000));
  assert.equal(guardada.respuesta.ok, true, JSON.stringify(guardada.respuesta));
  assert.deepEqual(guardada.vistas.map((v) => v.clave), ['guardar:exportando']);
  // Exporting the books counts the pages written of the book's pages.
  seLlena(guardada.vistas[0]);

  await ok(puente, 'cuenzo_ejecutar', { lote: [["INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c9', 'Eva')"]] });
  await dialogo(puente, copia);
  const restaurada = await fasesDurante(puente, llamar(puente, 'cuenzo_copia_restaurar', { contrasena }, 300000));
  assert.equal(restaurada.respuesta.ok, true, JSON.stringify(restaurada.respuesta));
  const orden = ['restaurar:leyendo', 'restaurar:revisando', 'restaurar:reemplazando'];
  const claves = restaurada.vistas.map((v) => v.clave);
  // The check and the replacement each take long enough to be seen; every phase seen comes in its order.
  assert.ok(claves.includes('restaurar:revisando') && claves.includes('restaurar:reemplazando'), claves.join(' '));
  assert.deepEqual(claves, orden.filter((c) => claves.includes(c)));
  // Reading the chosen file counts its bytes against its size.
  const leyendo = restaurada.vistas.find((v) => v.fase === 'leyendo');
  if (leyendo) {
    assert.equal(leyendo.total, statSync(copia).size);
    assert.ok(leyendo.hechos <= leyendo.total);
  }
  // Building the restored books counts the rows that come in and the indexes built from them.
  seLlena(restaurada.vistas.find((v) => v.fase === 'reemplazando'));
  assert.equal((await llamar(puente, 'cuenzo_sistema')).ok.trabajo, undefined);
  assert.deepEqual(await clientes(puente), []);
  assert.deepEqual(await leer(puente, "SELECT count(*) AS n FROM cuenzo_asientos WHERE id GLOB 'p*' AND estado = 'mayorizado'"), [{ n: 60000 }]);
});

test('a refused restore leaves no progress behind', async (t) => {
  exigirLlavero();
  const { puente, carpeta } = await conLibros(t);
  const copia = join(carpeta, 'libros.ardelcuenzo');
  assert.equal((await guardar(puente, copia)).ok, true);
  assert.equal((await restaurar(puente, copia, 'otra-clave')).error, 'copia_invalida');
  assert.equal((await llamar(puente, 'cuenzo_sistema')).ok.trabajo, undefined);
  writeFileSync(join(carpeta, 'nada.ardelcuenzo'), 'no es una base');
  assert.equal((await restaurar(puente, join(carpeta, 'nada.ardelcuenzo'))).error, 'copia_invalida');
  assert.equal((await llamar(puente, 'cuenzo_sistema')).ok.trabajo, undefined);
});

// A backup killed while it writes leaves its partial file beside the chosen name. The next backup
// removes it before anything else, also when that backup is itself refused; a good one then leaves
// the copy alone in the folder. A file of the same pattern that the killed backup did not make stays.
test('a backup cut short by a crash leaves nothing behind once the next backup has run', async (t) => {
  exigirLlavero();
  const { puente, carpeta } = await conLibros(t);
  const destino = join(carpeta, 'copias');
  mkdirSync(destino);
  const ajeno = join(destino, '.parcial-Ajeno1');
  writeFileSync(ajeno, 'de otro programa');
  const copia = join(destino, 'libros.ardelcuenzo');
  await dialogo(puente, copia);
  puente.enviar({ id: 'cortada', comando: 'cuenzo_copia_guardar', args: { contrasena, nombre: 'libros' } });
  const parciales = () => readdirSync(destino).filter((n) => n.startsWith('.parcial-') && n !== '.parcial-Ajeno1');
  // Killed once the backup is under way: its partial file made, and noted.
  const nota = join(carpeta, 'datos', 'copia-a-medias.json');
  const hasta = Date.now() + 20000;
  while (!(parciales().length && existsSync(nota)) && Date.now() < hasta) await new Promise((listo) => setTimeout(listo, 1));
  puente.proceso.kill('SIGKILL');
  await puente.salida;
  assert.ok(parciales().length > 0, 'the backup was killed while its partial file was there');

  const otra = await abrir(t, carpeta);
  assert.equal((await guardar(otra.puente, copia, '1234567')).error, 'copia_clave_corta');
  assert.deepEqual(readdirSync(destino), ['.parcial-Ajeno1']);
  assert.deepEqual(readdirSync(join(carpeta, 'datos')).filter((n) => n.includes('copia-a-medias')), []);
  assert.equal((await guardar(otra.puente, copia)).ok, true);
  assert.deepEqual(readdirSync(destino).sort(), ['.parcial-Ajeno1', 'libros.ardelcuenzo']);
  assert.equal(readFileSync(ajeno, 'utf8'), 'de otro programa');
  assert.equal((await restaurar(otra.puente, copia)).ok, true);
  assert.deepEqual(await clientes(otra.puente), [{ id: 'c1' }]);
});

// Copies built in the shell from a good backup that would leave books no one can post to, list or
// delete from: each is refused with its reason in the log, and the books stay as they are. A copy
// with what an earlier release did store comes in as it is.
test('a copy that would leave books no one can use is refused, and what an earlier release stored comes in', async (t) => {
  exigirLlavero();
  const { puente, carpeta } = await conLibros(t);
  const buena = join(carpeta, 'buena.ardelcuenzo');
  assert.equal((await guardar(puente, buena)).ok, true);
  await ok(puente, 'cuenzo_ejecutar', { lote: [["INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c2', 'Luis')"]] });
  // A posted entry written as the program writes one, with its own number and date.
  const asiento = (numero, fecha = '2024-05-02') => [
    `INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen) VALUES ('b', ${numero}, '${fecha}', 'y', 'borrador', 'manual');`,
    "INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c) VALUES ('b1', 'b', 0, 'cc-1.1.01', 7);",
    "INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, haber_c) VALUES ('b2', 'b', 1, 'cc-3.1', 7);",
    "UPDATE cuenzo_asientos SET estado = 'mayorizado' WHERE id = 'b';",
  ];
  const contador = (clave, siguiente) => `UPDATE cuenzo_contadores SET siguiente = ${siguiente} WHERE clave = '${clave}';`;
  const casos = [
    ['entry counter at 2^63 − 1', [contador('asiento', '9223372036854775807')], /un contador sigue en un número/],
    ['invoice counter at 2^53 + 1', [contador('factura', '9007199254740993')], /un contador sigue en un número/],
    ['invoice counter at 2^63 − 1', [contador('factura', '9223372036854775807')], /un contador sigue en un número/],
    ['posted entry numbered 2^62', [...asiento('4611686018427387904'), contador('asiento', '9007199254740992')],
      /un asiento con un número que no es de 1 a 2\^53/],
    ['posted entry numbered −5', asiento(-5), /un asiento con un número que no es de 1 a 2\^53/],
    ['posted entry dated zzzz', [...asiento(2, 'zzzz'), contador('asiento', 3)], /en una fecha que no es un día/],
    ['posted entry dated 2026-02-30', [...asiento(2, '2026-02-30'), contador('asiento', 3)], /en una fecha que no es un día/],
    ['posted entry with a number the counter has yet to give', asiento(2), /que el contador de asientos todavía no dio/],
    ['customer note above 64 MiB', ["UPDATE cuenzo_clientes SET notas = hex(zeroblob(33554433)) WHERE id = 'c1';"],
      /una fila no entra en los libros \(string or blob too big\)/],
    ['own table pinning every customer', ['CREATE TABLE cuenzo_atadura (cliente_id TEXT REFERENCES cuenzo_clientes (id));',
      "INSERT INTO cuenzo_atadura VALUES ('c1');"], /una tabla propia con una clave foránea a una tabla del programa, cuenzo_atadura/],
    ['own view on a table of the program', ['CREATE VIEW cuenzo_vista AS SELECT id FROM cuenzo_clientes;'],
      /una vista propia que lee una tabla del programa o no se puede leer, cuenzo_vista/],
  ];
  const bitacora = join(carpeta, 'datos', 'bitacora.log');
  const antes = await leer(puente, 'SELECT id, notas FROM cuenzo_clientes ORDER BY id');
  for (const [nombre, sentencias, motivo] of casos) {
    const copia = join(carpeta, 'hecha.ardelcuenzo');
    writeFileSync(copia, readFileSync(buena));
    const r = shell(copia, `PRAGMA key = '${contrasena}';`, ...sentencias);
    assert.equal(r.status, 0, `${nombre}: ${r.stderr}`);
    const largo = readFileSync(bitacora, 'utf8').length;
    assert.equal((await restaurar(puente, copia)).error, 'copia_invalida', nombre);
    assert.match(readFileSync(bitacora, 'utf8').slice(largo), motivo, nombre);
    assert.deepEqual(await leer(puente, 'SELECT id, notas FROM cuenzo_clientes ORDER BY id'), antes, nombre);
    assert.deepEqual(await leer(puente, 'SELECT id FROM cuenzo_asientos ORDER BY id'), [{ id: 'a' }], nombre);
  }

  // A rate in currency "NULL" and a fiscal record in "XXX", as earlier releases stored them.
  const antigua = join(carpeta, 'antigua.ardelcuenzo');
  writeFileSync(antigua, readFileSync(buena));
  const r = shell(antigua, `PRAGMA key = '${contrasena}';`,
    "INSERT INTO cuenzo_tipos_cambio (id, de, a, tasa, fecha) VALUES ('t1', 'NULL', 'CRC', 512.5, '2023-03-01');",
    "INSERT INTO cuenzo_registros_fiscales (id, impuesto, tipo, desde, hasta, monto_c, moneda) VALUES ('r1', 'iva', 'declaracion', '2023-03-01', '2023-03-31', 100, 'XXX');");
  assert.equal(r.status, 0, r.stderr);
  assert.equal((await restaurar(puente, antigua)).ok, true);
  assert.deepEqual(await leer(puente, 'SELECT de, a, tasa FROM cuenzo_tipos_cambio'), [{ de: 'NULL', a: 'CRC', tasa: 512.5 }]);
  assert.deepEqual(await leer(puente, 'SELECT moneda FROM cuenzo_registros_fiscales'), [{ moneda: 'XXX' }]);
  assert.deepEqual(await clientes(puente), [{ id: 'c1' }]);
  // The restored books take the next entry from their counter.
  await ok(puente, 'cuenzo_ejecutar', {
    lote: [
      ["INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen) SELECT 'n', siguiente, '2024-06-01', 'z', 'borrador', 'manual' FROM cuenzo_contadores WHERE clave = 'asiento'"],
      ["UPDATE cuenzo_contadores SET siguiente = siguiente + 1 WHERE clave = 'asiento'"],
    ],
  });
  assert.deepEqual(await leer(puente, 'SELECT numero FROM cuenzo_asientos ORDER BY numero'), [{ numero: 1 }, { numero: 2 }]);
});
