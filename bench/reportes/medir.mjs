// The reports benchmark (see run): for each book size, a synthetic five-year book posted through the
// bridge as the program posts entries, on bank, cash and card accounts in both currencies, with
// customers, invoices, expenses and statement lines. Each book's bridge stays open, as the window keeps
// it: each report is timed around the interface's own function inside this process. ledger reads the
// same book written as a journal, restricted to the same currency. Before any timing, every report's
// figures are checked equal to ledger's and the overview's to its definitions. Medians of the timed
// rounds, every case of every size interleaved in each round after one warm-up round; prints the
// ratios against ledger and the growth between sizes.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const programa = await import(pathToFileURL(process.env.BENCH_INFORME).href);
const { ANIO, INFORMES, MONEDA, abrir, mayor, panorama_segun_definicion, sembrar } = programa;

const vueltas = Number(process.env.BENCH_VUELTAS || 7);
const tamanos = (process.env.BENCH_ENTRADAS || '10000,100000,300000').split(',').map(Number);
/** The sizes at which the aims hold, and the pair whose growth is checked. */
const MEDIDOS = [100000, 300000];
const OBJETIVO_BAL = 0.1;
const OBJETIVO_REG = 0.2;
const OBJETIVO_CRECIMIENTO = 3.5;

const ahora = () => Number(process.hrtime.bigint()) / 1e6;
const mediana = (l) => {
  const s = [...l].sort((a, b) => a - b);
  const k = s.length >> 1;
  return s.length % 2 ? s[k] : (s[k - 1] + s[k]) / 2;
};

/** Runs ledger to its end; gives the wall-clock milliseconds and its output. */
function ledger(args) {
  const inicio = ahora();
  const r = spawnSync('ledger', args, { encoding: 'utf8', maxBuffer: 1 << 28 });
  const ms = ahora() - inicio;
  if (r.status !== 0) throw new Error(`ledger ${args.join(' ')}: ${r.stderr || r.error}`);
  return [ms, r.stdout];
}
const SOLO_MONEDA = ['-l', `commodity=="${MONEDA}"`];
const cents = (q) => Math.round(Number(q) * 100);

/** ledger's balance per account (debit minus credit, in cents), accounts named c<code>. */
function saldos_ledger(journal, ...filtros) {
  const [, salida] = ledger(['-f', journal, 'bal', '--flat', '--no-total', ...SOLO_MONEDA, '-F', '%(account)\t%(quantity(scrub(display_total)))\n', ...filtros]);
  return new Map(salida.trim().split('\n').filter(Boolean).map((l) => {
    const [cuenta, q] = l.split('\t');
    return [cuenta.slice(1), cents(q)];
  }));
}

/** Equal when every account of the program has ledger's balance and ledger has no other non-zero one. */
function comparar(nombre, programa_cifras, esperadas) {
  const mias = new Map(programa_cifras.filter(([, c]) => c !== 0));
  const suyas = new Map([...esperadas].filter(([, c]) => c !== 0));
  const malas = [];
  for (const [codigo, c] of suyas) if (mias.get(codigo) !== c) malas.push(`${codigo}: programa ${mias.get(codigo)}, ledger ${c}`);
  for (const [codigo, c] of mias) if (!suyas.has(codigo)) malas.push(`${codigo}: programa ${c}, ledger nada`);
  if (malas.length > 0) throw new Error(`${nombre} no da lo que ledger: ${malas.slice(0, 5).join('; ')}`);
  return `${mias.size} cuentas iguales a ledger`;
}

/** The overview equal, figure by figure, to its definitions over the entries themselves. */
function comparar_panorama(cifras, esperadas) {
  const malas = Object.entries(esperadas).filter(([k, v]) => cifras[k] !== v).map(([k, v]) => `${k}: programa ${cifras[k]}, definición ${v}`);
  if (malas.length > 0) throw new Error(`el panorama no da lo que sus definiciones: ${malas.join('; ')}`);
  return `${Object.keys(esperadas).length} cifras iguales a sus definiciones (${cifras.alertas} alertas)`;
}

/** Makes a book of `entradas` entries in its own open bridge and checks every figure; leaves it open. */
async function preparar_libro(entradas) {
  const tmp = mkdtempSync(join(tmpdir(), 'cuenzo-bench-reportes-'));
  writeFileSync(join(tmp, '.ardel-cuenzo-prueba'), '');
  const journal = join(tmp, 'libro.journal');
  const libro = { entradas, tmp, abierto: null };
  try {
    libro.abierto = await abrir(tmp);
    const inicio = ahora();
    const busiest = await sembrar(entradas, journal);
    libro.carga_s = (ahora() - inicio) / 1000;
    const cuenta_ledger = `c${busiest.codigo}`;

    // The figures first: each report against ledger on the same book and currency, the overview against
    // its definitions.
    const revision = {
      comprobacion: comparar('el balance de comprobación', await INFORMES.comprobacion(), saldos_ledger(journal)),
      resultados: comparar('el estado de resultados del año', await INFORMES.resultados(),
        saldos_ledger(journal, '-b', ANIO, '-e', '2026-01-01', '^c4', '^c5')),
      balance: comparar('el balance general', await INFORMES.balance(), saldos_ledger(journal, '-e', '2026-01-01', '^c1', '^c2', '^c3')),
    };
    const [lineas, saldo] = await mayor(busiest.id);
    const [, reg] = ledger(['-f', journal, 'reg', ...SOLO_MONEDA, cuenta_ledger, '-F', '%(quantity(scrub(display_total)))\n']);
    const totales = reg.trim().split('\n');
    if (totales.length !== lineas || cents(totales.at(-1)) !== saldo) {
      throw new Error(`el libro mayor da ${lineas} líneas y saldo ${saldo}; ledger reg ${totales.length} y ${cents(totales.at(-1))}`);
    }
    revision.mayor = `${lineas} líneas, saldo igual a ledger reg`;
    revision.panorama = comparar_panorama(await INFORMES.panorama(), await panorama_segun_definicion());
    Object.assign(libro, { revision, lineas, cuenta_id: busiest.id,
      externos: {
        'ledger bal': ['-f', journal, 'bal', ...SOLO_MONEDA],
        'ledger reg': ['-f', journal, 'reg', ...SOLO_MONEDA, cuenta_ledger],
      } });
    return libro;
  } catch (e) {
    await cerrar_libro(libro);
    throw e;
  }
}

async function cerrar_libro(libro) {
  if (libro.abierto) await libro.abierto.cerrar();
  rmSync(libro.tmp, { recursive: true, force: true });
}

/** Every case of every book, interleaved in each round (the first round warms up), so that a change of
 * the machine's load between rounds weighs on every size alike; gives the medians per book. */
async function medir_libros(libros) {
  const tiempos = libros.map(() => ({}));
  const anotar = (i, nombre, v, ms) => {
    if (v > 0) (tiempos[i][nombre] ??= []).push(ms);
  };
  for (let v = 0; v <= vueltas; v++) {
    for (const [i, libro] of libros.entries()) {
      libro.abierto.usar();
      const casos = {
        panorama: () => INFORMES.panorama(),
        comprobacion: () => INFORMES.comprobacion(),
        resultados: () => INFORMES.resultados(),
        balance: () => INFORMES.balance(),
        mayor: () => mayor(libro.cuenta_id),
      };
      for (const [nombre, caso] of Object.entries(casos)) {
        const t0 = ahora();
        await caso();
        anotar(i, nombre, v, ahora() - t0);
      }
      for (const [nombre, args] of Object.entries(libro.externos)) anotar(i, nombre, v, ledger(args)[0]);
    }
  }
  return tiempos.map((t) => Object.fromEntries(Object.entries(t).map(([k, l]) => [k, mediana(l)])));
}

/** The comparisons: [case, against, aim]. */
const RAZONES = [
  ['panorama', 'ledger bal', OBJETIVO_BAL],
  ['comprobacion', 'ledger bal', OBJETIVO_BAL],
  ['resultados', 'ledger bal', OBJETIVO_BAL],
  ['balance', 'ledger bal', OBJETIVO_BAL],
  ['mayor', 'ledger reg', OBJETIVO_REG],
];

export async function medir() {
  let bien = true;
  const libros = [];
  let medidas;
  try {
    for (const entradas of tamanos) libros.push(await preparar_libro(entradas));
    const m = await medir_libros(libros);
    medidas = libros.map((libro, i) => ({ ...libro, m: m[i] }));
  } finally {
    for (const libro of libros) await cerrar_libro(libro);
  }
  for (const r of medidas) {
    const entradas = r.entradas;
    console.log(`\n${entradas} asientos (cargados por el puente en ${r.carga_s.toFixed(1)} s; mayor de la cuenta más usada: ${r.lineas} líneas):`);
    for (const [k, texto] of Object.entries(r.revision)) console.log(`  revisado ${k.padEnd(13)} ${texto}`);
    for (const [k, ms] of Object.entries(r.m)) console.log(`  ${k.padEnd(13)} ${ms.toFixed(1).padStart(9)} ms`);
    for (const [a, b, objetivo] of RAZONES) {
      const razon = r.m[a] / r.m[b];
      const cuenta = MEDIDOS.includes(entradas);
      const cumple = razon <= objetivo;
      if (cuenta && !cumple) bien = false;
      console.log(`  razón ${a} / ${b}: ${razon.toFixed(3)} (objetivo: a lo sumo ${objetivo.toFixed(2)}${cuenta ? '' : ', no se exige a este tamaño'}) — ${cumple ? 'cumplido' : 'NO cumplido'}`);
    }
  }
  // Growth between the measured sizes: how much slower each read is on the larger book.
  const [chico, grande] = MEDIDOS.map((n) => medidas.find((r) => r.entradas === n));
  if (chico && grande) {
    const veces = grande.entradas / chico.entradas;
    console.log(`\ncrecimiento de ${chico.entradas} a ${grande.entradas} asientos (${veces.toFixed(0)}× el libro):`);
    for (const k of [...RAZONES.map(([a]) => a), 'ledger bal', 'ledger reg']) {
      const c = grande.m[k] / chico.m[k];
      const exigido = !k.startsWith('ledger');
      const cumple = c <= OBJETIVO_CRECIMIENTO;
      if (exigido && !cumple) bien = false;
      console.log(`  crecimiento ${k}: ${c.toFixed(2)}×${exigido ? ` (objetivo: a lo sumo ${OBJETIVO_CRECIMIENTO.toFixed(1)}) — ${cumple ? 'cumplido' : 'NO cumplido'}` : ''}`);
    }
  } else {
    console.log(`\ncrecimiento: hace falta medir ${MEDIDOS.join(' y ')} asientos (BENCH_ENTRADAS)`);
  }
  return bien;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  medir().then((bien) => process.exit(bien ? 0 : 1), (e) => {
    console.error(e.message);
    process.exit(1);
  });
}
