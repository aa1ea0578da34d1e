// The backup and restore benchmark (see run). For each book size: a test folder whose book is written
// through the headless bridge in one batch (entries as drafts, their lines, then posted, so the
// schema's triggers check each one), its raw key read from the keyring. Then rounds that interleave
// the sizes, in an order drawn each round; in each, for each size: the backup through the bridge, the
// save dialog answered from its queue, then the restore of that round's backup through the bridge; and
// the floor, drawn to run before, between or after them: the sqlcipher shell keyed with the book's raw
// key, exporting it with `sqlcipher_export` into a new file under the same password. Each round gives
// backup / floor and restore / floor; their medians are printed.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { Puente } from '../../tests/puente/puente.mjs';
import { libro_sintetico } from '../../tests/e2e/lib/libro_sintetico.mjs';
import { azar_sembrado, barajar } from '../orden.mjs';

const vueltas = Number(process.env.BENCH_VUELTAS || 5);
const tamanos = (process.env.BENCH_ENTRADAS || '100000,300000').split(',').map(Number);
const MEDIDOS = [100000, 300000];
const OBJETIVO = 2;
const CONTRASENA = 'copia-de-la-medida';

const tmp = mkdtempSync(join(tmpdir(), 'cuenzo-bench-copias-'));
const puentes = [];
/** Every bridge closed and the books removed, however the run ends. */
function terminar(codigo) {
  for (const p of puentes) p.proceso.kill();
  rmSync(tmp, { recursive: true, force: true });
  process.exit(codigo);
}
process.on('uncaughtException', (e) => {
  console.error(e);
  terminar(1);
});

const ahora = () => Number(process.hrtime.bigint()) / 1e6;
const mediana = (l) => {
  const s = [...l].sort((a, b) => a - b);
  const k = s.length >> 1;
  return s.length % 2 ? s[k] : (s[k - 1] + s[k]) / 2;
};
const mb = (bytes) => (bytes / 1048576).toFixed(1) + ' MB';

let siguiente = 0;
async function llamar(puente, comando, args = {}) {
  const id = ++siguiente;
  puente.enviar({ id, comando, args });
  const r = await puente.respuesta(id, 1800000);
  if (!('ok' in r)) throw new Error(`${comando}: ${JSON.stringify(r)}`);
  return r.ok;
}
async function dialogo(puente, ruta) {
  const id = ++siguiente;
  puente.enviar({ id, dialogo: ruta });
  await puente.respuesta(id);
}

/** A book of `entradas` posted entries in its own test folder, open in its bridge. */
async function libro(entradas) {
  const carpeta = join(tmp, `libro-${entradas}`);
  spawnSync('mkdir', ['-p', carpeta]);
  writeFileSync(join(carpeta, '.ardel-cuenzo-prueba'), '');
  const puente = new Puente({ ARDEL_CUENZO_PRUEBA: carpeta });
  puentes.push(puente);
  assert.equal((await llamar(puente, 'cuenzo_abrir_base')).ok, true);
  const { sentencias } = libro_sintetico({ prefijo: 'b', entradas, dias: 1826, desde: '2021-01-01', descripcion: 'Asiento',
    cuenta: 'cc-1.1.02', ingreso: 'cc-4.2.03', gasto: 'cc-5.4.02', usd_cada: 7 });
  const inicio = ahora();
  await llamar(puente, 'cuenzo_ejecutar', { lote: sentencias });
  const carga_ms = ahora() - inicio;
  const [{ n }] = await llamar(puente, 'cuenzo_consultar', { sql: "SELECT count(*) AS n FROM cuenzo_asientos WHERE estado = 'mayorizado'", params: [] });
  assert.equal(n, entradas);
  const cuenta = 'clave-prueba-' + createHash('sha256').update(carpeta).digest('hex').slice(0, 12);
  const clave = spawnSync('secret-tool', ['lookup', 'service', 'com.velnor.ardelCuenzo', 'account', cuenta], { encoding: 'utf8' }).stdout;
  assert.match(clave, /^[0-9a-f]{64}$/, 'la clave de los libros en el llavero');
  return { entradas, carpeta, puente, clave, base: join(carpeta, 'datos', 'cuenzo.db'), carga_ms, medidas: [] };
}

/** The floor: the shell exports the same book into a new file under the password. */
function piso(l, destino) {
  rmSync(destino, { force: true });
  const inicio = ahora();
  const r = spawnSync('sqlcipher', ['-batch', l.base, `PRAGMA key = "x'${l.clave}'";`,
    `ATTACH DATABASE '${destino}' AS copia KEY '${CONTRASENA}';`, "SELECT sqlcipher_export('copia');", 'DETACH DATABASE copia;'],
  { encoding: 'utf8' });
  const ms = ahora() - inicio;
  if (r.status !== 0 || r.stderr.trim()) throw new Error(`sqlcipher: ${r.stderr}`);
  return ms;
}

const azar = azar_sembrado(20261218);

async function vuelta(l, n) {
  const copia = join(tmp, `copia-${l.entradas}.ardelcuenzo`);
  // The floor runs before the backup, between it and the restore, or after the restore, as the round draws.
  const cuando = Math.floor(azar() * 3);
  let suelo = cuando === 0 ? piso(l, join(tmp, `piso-${l.entradas}.db`)) : 0;
  await dialogo(l.puente, copia);
  let inicio = ahora();
  assert.equal(await llamar(l.puente, 'cuenzo_copia_guardar', { contrasena: CONTRASENA, nombre: 'copia' }), true);
  const guardar = ahora() - inicio;
  if (cuando === 1) suelo = piso(l, join(tmp, `piso-${l.entradas}.db`));
  await dialogo(l.puente, copia);
  inicio = ahora();
  assert.equal(await llamar(l.puente, 'cuenzo_copia_restaurar', { contrasena: CONTRASENA }), true);
  const restaurar = ahora() - inicio;
  if (cuando === 2) suelo = piso(l, join(tmp, `piso-${l.entradas}.db`));
  const [{ n: posted }] = await llamar(l.puente, 'cuenzo_consultar', { sql: "SELECT count(*) AS n FROM cuenzo_asientos WHERE estado = 'mayorizado'", params: [] });
  assert.equal(posted, l.entradas, 'la restauración trae todos los asientos');
  l.tam_copia = statSync(copia).size;
  l.tam_libro = statSync(l.base).size;
  l.tam_piso = statSync(join(tmp, `piso-${l.entradas}.db`)).size;
  if (n >= 0) l.medidas.push({ guardar, suelo, restaurar });
  console.log(`  vuelta ${n < 0 ? 'de calentamiento' : n + 1}, ${l.entradas} asientos: copia ${(guardar / 1000).toFixed(2)} s, ` +
    `piso ${(suelo / 1000).toFixed(2)} s, restaurar ${(restaurar / 1000).toFixed(2)} s` +
    (n < 0 ? '' : ` (copia/piso ${(guardar / suelo).toFixed(2)}, restaurar/piso ${(restaurar / suelo).toFixed(2)})`));
}

const libros = [];
for (const entradas of tamanos) {
  const l = await libro(entradas);
  console.log(`${entradas} asientos escritos en ${(l.carga_ms / 1000).toFixed(1)} s`);
  libros.push(l);
}
for (const l of libros) await vuelta(l, -1);
for (let n = 0; n < vueltas; n++) for (const l of barajar(libros, azar)) await vuelta(l, n);

let todo = true;
for (const l of libros) {
  const copia = mediana(l.medidas.map((m) => m.guardar / m.suelo));
  const restaurar = mediana(l.medidas.map((m) => m.restaurar / m.suelo));
  console.log(`\n${l.entradas} asientos (libro ${mb(l.tam_libro)}, copia ${mb(l.tam_copia)}, exportación del shell ${mb(l.tam_piso)}; ` +
    `piso: mediana ${(mediana(l.medidas.map((m) => m.suelo)) / 1000).toFixed(2)} s):`);
  const medido = MEDIDOS.includes(l.entradas);
  for (const [nombre, razon, xs] of [['copia / piso', copia, l.medidas.map((m) => m.guardar / m.suelo)],
    ['restaurar / piso', restaurar, l.medidas.map((m) => m.restaurar / m.suelo)]]) {
    const cumple = razon <= OBJETIVO;
    if (medido && !cumple) todo = false;
    console.log(`  ${nombre.padEnd(17)} por vuelta ${xs.map((x) => x.toFixed(2)).join(' ')}; mediana ${razon.toFixed(2)} ` +
      `(objetivo: a lo sumo ${OBJETIVO})` + (medido ? ` — ${cumple ? 'cumplido' : 'NO cumplido'}` : ''));
  }
}
terminar(todo ? 0 : 1);
