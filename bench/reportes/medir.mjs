// The reports benchmark (see run): for each book size, a synthetic five-year book posted through the
// bridge as the program posts entries, then each report timed as a whole process (start to exit):
// the program's own functions over the bridge, the same read in the sqlcipher shell, and ledger and
// hledger on the same book written as a journal. Median of the timed rounds, all cases interleaved
// in each round after one warm-up round. Prints the medians and the ratios against the targets.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const informe = process.env.BENCH_INFORME;  // the bundled program side (informe.mjs)
const puente = join(process.env.CUENZO_BUILD, 'ardel-cuenzo-puente');
const vueltas = Number(process.env.BENCH_VUELTAS || 5);
const tamanos = (process.env.BENCH_ENTRADAS || '10000,100000,300000').split(',').map(Number);

/** Runs a command to its end; gives the wall-clock milliseconds and its output. */
function correr(comando, args, opciones = {}) {
  const inicio = process.hrtime.bigint();
  const r = spawnSync(comando, args, { encoding: 'utf8', maxBuffer: 1 << 28, ...opciones });
  const ms = Number(process.hrtime.bigint() - inicio) / 1e6;
  if (r.status !== 0) throw new Error(`${comando} ${args.join(' ')}: ${r.stderr || r.error}`);
  return [ms, r.stdout];
}

const mediana = (l) => {
  const s = [...l].sort((a, b) => a - b);
  const k = s.length >> 1;
  return s.length % 2 ? s[k] : (s[k - 1] + s[k]) / 2;
};

/**
 * The cases timed on each book: a name and the command line given the book's folder, journal and key.
 * A case of the program names a report of INFORMES in informe.ts; a planning report is added to both
 * lists with `agregar_caso`.
 */
export const CASOS = [
  { nombre: 'comprobacion', comando: (l) => ['node', [informe, 'comprobacion', l.carpeta]] },
  { nombre: 'balance', comando: (l) => ['node', [informe, 'balance', l.carpeta]] },
  // The same read through the bridge program alone: it opens the books and answers the one read.
  { nombre: 'puente', comando: (l) => [puente, [], { input: l.entrada_puente, env: { ...process.env, ARDEL_CUENZO_PRUEBA: l.carpeta } }] },
  // The shell with the connection's page cache, so that only the transport differs.
  { nombre: 'shell', comando: (l) => ['sqlcipher', ['-batch', '-cmd', l.clave_shell, '-cmd', 'PRAGMA cache_size = -65536;', l.archivo, l.sql]] },
  { nombre: 'ledger bal', comando: (l) => ['ledger', ['-f', l.journal, 'bal']] },
  // The overview: its computations through the bridge, and the same reads in the shell.
  // The overview's time is the one its process measures around the computations (the window has the
  // page and the connection open already); the shell's is the whole run of the same reads.
  { nombre: 'panorama', comando: (l) => ['node', [informe, 'panorama', l.carpeta]], tiempo: (salida) => Number(/\| ([\d.]+) ms\s*$/.exec(salida)[1]) },
  { nombre: 'panorama shell', comando: (l) => ['sqlcipher', ['-batch', '-cmd', l.clave_shell, '-cmd', 'PRAGMA cache_size = -65536;', l.archivo], { input: l.sql_panorama }] },
  { nombre: 'hledger bal', comando: (l) => ['hledger', ['-f', l.journal, 'bal']] },
];

/** The comparisons printed for each size: [case, against, target or null]. */
export const RAZONES = [
  ['comprobacion', 'ledger bal', 0.5],
  ['balance', 'ledger bal', 0.5],
  ['comprobacion', 'hledger bal', null],
  ['puente', 'shell', 1.5],
  ['comprobacion', 'shell', null],
  ['panorama', 'panorama shell', 1.5],
];

/** Adds a case and its comparisons (for another section's report, e.g. the cash forecast). */
export function agregar_caso(caso, ...razones) {
  CASOS.push(caso);
  RAZONES.push(...razones);
}

function libro(entradas) {
  const tmp = mkdtempSync(join(tmpdir(), 'cuenzo-bench-reportes-'));
  writeFileSync(join(tmp, '.ardel-cuenzo-prueba'), '');
  const journal = join(tmp, 'libro.journal');
  const [ms] = correr('node', [informe, 'sembrar', tmp, String(entradas), journal]);
  const cuenta = 'clave-prueba-' + createHash('sha256').update(tmp).digest('hex').slice(0, 12);
  const clave = spawnSync('secret-tool', ['lookup', 'service', 'com.velnor.ardelCuenzo', 'account', cuenta], { encoding: 'utf8' }).stdout;
  if (!/^[0-9a-f]{64}$/.test(clave)) throw new Error('no se encontró la clave en el llavero');
  const sql = correr('node', [informe, 'sql'])[1].trim();
  const sql_panorama = correr('node', [informe, 'sql-panorama', tmp])[1];
  return {
    tmp, carpeta: tmp, journal, archivo: join(tmp, 'datos', 'cuenzo.db'), carga_ms: ms,
    clave_shell: `PRAGMA key = "x'${clave}'";`, sql: `${sql};`, sql_panorama,
    entrada_puente: [
      { id: 1, comando: 'cuenzo_abrir_base', args: {} },
      { id: 2, comando: 'cuenzo_consultar', args: { sql, params: [] } },
    ].map((m) => JSON.stringify(m) + '\n').join(''),
  };
}

export async function medir() {
  let bien = true;
  const por_tamano = [];
  for (const entradas of tamanos) {
    const l = libro(entradas);
    const tiempos = Object.fromEntries(CASOS.map((c) => [c.nombre, []]));
    const muestras = {};
    try {
      for (let v = 0; v <= vueltas; v++) {
        for (const c of CASOS) {
          const [comando, args, opciones] = c.comando(l);
          const [total, salida] = correr(comando, args, opciones);
          const ms = c.tiempo ? c.tiempo(salida) : total;
          if (v > 0) tiempos[c.nombre].push(ms);  // the first round warms up
          muestras[c.nombre] = salida.trim().split('\n').at(-1).slice(0, 70);
        }
      }
    } finally {
      rmSync(l.tmp, { recursive: true, force: true });
    }
    const m = Object.fromEntries(Object.entries(tiempos).map(([k, t]) => [k, mediana(t)]));
    por_tamano.push([entradas, m]);
    console.log(`\n${entradas} asientos (cargados por el puente en ${(l.carga_ms / 1000).toFixed(1)} s):`);
    for (const c of CASOS) console.log(`  ${c.nombre.padEnd(14)} ${m[c.nombre].toFixed(0).padStart(6)} ms   ${muestras[c.nombre]}`);
    for (const [a, b, objetivo] of RAZONES) {
      const r = m[a] / m[b];
      const cumple = objetivo === null || r <= objetivo;
      if (!cumple && entradas === 100000) bien = false;
      console.log(`  razón ${a} / ${b}: ${r.toFixed(2)}${objetivo === null ? '' : ` (objetivo: a lo sumo ${objetivo.toFixed(2)}) — ${cumple ? 'cumplido' : 'NO cumplido'}`}`);
    }
  }
  // Growth: milliseconds per thousand entries at each size, for the program's reports.
  console.log('\ncrecimiento (ms por cada 1000 asientos):');
  for (const c of CASOS) {
    console.log(`  ${c.nombre.padEnd(14)} ${por_tamano.map(([n, m]) => `${n}: ${((m[c.nombre] * 1000) / n).toFixed(2)}`).join('   ')}`);
  }
  return bien;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  medir().then((bien) => process.exit(bien ? 0 : 1), (e) => {
    console.error(e.message);
    process.exit(1);
  });
}
