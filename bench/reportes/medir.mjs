// The reports benchmark (see run): for each book size, a synthetic five-year book posted through the
// bridge as the program posts entries, in random date order, on bank, cash and card accounts in both
// currencies, with customers, invoices, expenses and statement lines. Once posted, the bridge is closed
// and the book opened anew, as a user opens it, and stays open: each report is timed around the
// interface's own function inside this process. ledger reads the same book written as a journal,
// restricted to the same currency. Before any timing, every report's figures are checked equal to
// ledger's (the overview's, the tax figures' and the profitability's to their definitions over the rows).
// Every case of every size is interleaved in each round, in an order of the round's own (bench/orden.mjs),
// after one warm-up round; each round gives each report's ratio to
// ledger in that round, and the median of those ratios is printed, with the growth between sizes (the
// median of the rounds' ratios of the larger book's time to the smaller's) and the bridge's peak memory
// against ledger bal's.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { azar_sembrado, barajar } from '../orden.mjs';

const programa = await import(pathToFileURL(process.env.BENCH_INFORME).href);
const { ANIO, INFORMES, MES_IVA, MONEDA, abrir, cuentas_caja, impuestos_segun_definicion, mayor, panorama_segun_definicion,
  rentabilidad_segun_definicion, sembrar } = programa;

const vueltas = Number(process.env.BENCH_VUELTAS || 7);
const tamanos = (process.env.BENCH_ENTRADAS || '10000,100000,300000').split(',').map(Number);
/** The sizes at which the aims hold, and the pair whose growth is checked. */
const MEDIDOS = [100000, 300000];
const OBJETIVO_BAL = 0.05;
const OBJETIVO_REG = 0.1;
const OBJETIVO_CRECIMIENTO = 3.2;
/** The periods of the reports timed against ledger bal of the same period. */
const FIN = '2026-01-01';
const INICIO_IVA = `${Number(MES_IVA.slice(0, 4)) - 1}-${MES_IVA.slice(5, 7)}-01`;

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
/** ledger's peak resident memory in MiB for one run, from time(1). */
function memoria_ledger(args) {
  const r = spawnSync('/usr/bin/time', ['-f', '%M', 'ledger', ...args], { encoding: 'utf8', maxBuffer: 1 << 28 });
  if (r.status !== 0) throw new Error(`time ledger: ${r.stderr || r.error}`);
  return Number(r.stderr.trim().split('\n').at(-1)) / 1024;
}
/** A process's peak resident memory in MiB, from /proc. */
function memoria_proceso(pid) {
  const m = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) / 1024 : NaN;
}
const SOLO_MONEDA = ['-l', `commodity=="${MONEDA}"`];
/** ledger's sum of the postings on the accounts of `codigos` that `limite` keeps (in the currency). */
function suma_ledger(journal, codigos, limite, ...filtros) {
  const [, salida] = ledger(['-f', journal, 'bal', '--flat', '--no-total', '-l', `commodity=="${MONEDA}" and (${limite})`,
    '-F', '%(quantity(scrub(display_total)))\n', ...filtros, ...codigos.map((c) => `^c${c.replaceAll('.', '\\.')}$`)]);
  return salida.trim().split('\n').filter(Boolean).reduce((t, q) => t + cents(q), 0);
}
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

/** A report's figures equal, one by one, to what they are checked against. */
function comparar_cifras(nombre, contra, cifras, esperadas, nota = '') {
  const malas = Object.entries(esperadas).filter(([k, v]) => cifras[k] !== v).map(([k, v]) => `${k}: programa ${cifras[k]}, ${contra} ${v}`);
  if (malas.length > 0) throw new Error(`${nombre} no da lo que ${contra}: ${malas.join('; ')}`);
  return `${Object.keys(esperadas).length} cifras iguales a ${contra}${nota}`;
}

/** The year's cash flow against ledger: the cash accounts' balances before and at the end of the year,
 * what came in and went out of them but transfers, and the net of the transfers. */
function flujo_ledger(journal, caja) {
  const anio = ['-b', ANIO, '-e', FIN];
  const apertura_c = suma_ledger(journal, caja, 'true', '-e', ANIO);
  const entradas_c = suma_ledger(journal, caja, 'amount > 0 and !has_tag("traslado")', ...anio);
  const salidas_c = -suma_ledger(journal, caja, 'amount < 0 and !has_tag("traslado")', ...anio);
  const traslados_c = suma_ledger(journal, caja, 'has_tag("traslado")', ...anio);
  return { apertura_c, entradas_c, salidas_c, traslados_c, cierre_c: suma_ledger(journal, caja, 'true', '-e', FIN) };
}

/** Makes a book of `entradas` entries in its own open bridge and checks every figure; leaves it open
 * (a test folder of its own, `tmp`, which `cerrar_libro` removes; bench/listas opens it in the window). */
export async function preparar_libro(entradas) {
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
    const panorama = await INFORMES.panorama();
    revision.panorama = comparar_cifras('el panorama', 'sus definiciones', panorama, await panorama_segun_definicion(),
      ` (${panorama.alertas} alertas)`);
    revision.flujo = comparar_cifras('el flujo de efectivo del año', 'ledger', await INFORMES.flujo(), flujo_ledger(journal, await cuentas_caja()));
    const impuestos = await impuestos_segun_definicion();
    const iva = await INFORMES.iva();
    revision.iva = comparar_cifras('el IVA del mes', 'sus definiciones', iva,
      { debito_c: impuestos.debito_c, credito_c: impuestos.credito_c, documentos: impuestos.documentos, notas_c: 0 },
      ` (${iva.faltan} montos en dólares sin tipo de cambio)`);
    revision.renta = comparar_cifras('la renta del año', 'sus definiciones', await INFORMES.renta(),
      { ingresos_c: impuestos.ingresos_c, deducibles_c: impuestos.deducibles_c, devoluciones_c: 0 });
    revision.rentabilidad = comparar_cifras('la rentabilidad del año por cliente', 'sus definiciones',
      await INFORMES.rentabilidad(), await rentabilidad_segun_definicion());
    // The book opened anew, as a user opens it: the reads are timed, and the memory measured, in a
    // bridge that has done nothing but open it and read.
    await libro.abierto.cerrar();
    libro.abierto = null;
    libro.abierto = await abrir(tmp);
    Object.assign(libro, { revision, lineas, cuenta_id: busiest.id,
      externos: {
        'ledger bal': ['-f', journal, 'bal', ...SOLO_MONEDA],
        'ledger bal año': ['-f', journal, 'bal', ...SOLO_MONEDA, '-b', ANIO, '-e', FIN],
        'ledger bal iva': ['-f', journal, 'bal', ...SOLO_MONEDA, '-b', INICIO_IVA, '-e', FIN],
        'ledger reg': ['-f', journal, 'reg', ...SOLO_MONEDA, cuenta_ledger],
      } });
    return libro;
  } catch (e) {
    await cerrar_libro(libro);
    throw e;
  }
}

export async function cerrar_libro(libro) {
  if (libro.abierto) await libro.abierto.cerrar();
  rmSync(libro.tmp, { recursive: true, force: true });
}

/** Every case of every book, interleaved in each round in an order of the round's own (the first round
 * warms up), so that a change of the machine's load between rounds weighs on every size alike and no
 * case always follows the same other; gives each book's times per round. */
async function medir_libros(libros) {
  const tiempos = libros.map(() => ({}));
  const anotar = (i, nombre, v, ms) => {
    if (v > 0) (tiempos[i][nombre] ??= []).push(ms);
  };
  const casos = [];
  for (const [i, libro] of libros.entries()) {
    const del_programa = {
      panorama: () => INFORMES.panorama(),
      comprobacion: () => INFORMES.comprobacion(),
      resultados: () => INFORMES.resultados(),
      balance: () => INFORMES.balance(),
      flujo: () => INFORMES.flujo(),
      iva: () => INFORMES.iva(),
      renta: () => INFORMES.renta(),
      rentabilidad: () => INFORMES.rentabilidad(),
      mayor: () => mayor(libro.cuenta_id),
    };
    for (const [nombre, caso] of Object.entries(del_programa)) {
      casos.push({ i, nombre, correr: async () => {
        libro.abierto.usar();
        const t0 = ahora();
        await caso();
        return ahora() - t0;
      } });
    }
    for (const [nombre, args] of Object.entries(libro.externos)) casos.push({ i, nombre, correr: async () => ledger(args)[0] });
  }
  const azar = azar_sembrado(20261218);
  for (let v = 0; v <= vueltas; v++) {
    for (const c of barajar(casos, azar)) anotar(c.i, c.nombre, v, await c.correr());
  }
  return tiempos;
}

/** The comparisons: [case, against, aim]; each against ledger over the same period. */
const RAZONES = [
  ['panorama', 'ledger bal', OBJETIVO_BAL],
  ['comprobacion', 'ledger bal', OBJETIVO_BAL],
  ['resultados', 'ledger bal año', OBJETIVO_BAL],
  ['balance', 'ledger bal', OBJETIVO_BAL],
  ['flujo', 'ledger bal año', OBJETIVO_BAL],
  ['iva', 'ledger bal iva', OBJETIVO_BAL],
  ['renta', 'ledger bal año', OBJETIVO_BAL],
  ['rentabilidad', 'ledger bal año', OBJETIVO_BAL],
  ['mayor', 'ledger reg', OBJETIVO_REG],
];

/**
 * The page cache's cap weighed on the largest book: BENCH_PUENTES names other builds of the bridge
 * (name=path, comma-separated, each built with another cap); the book is opened anew by each in turn,
 * this build's first, every report read once per round, and the median round's time and the bridge's
 * peak memory printed side by side. The bridges take turns, not rounds: one book cannot be open in two
 * at once.
 */
async function comparar_puentes(libro) {
  const otros = (process.env.BENCH_PUENTES || '').split(',').filter(Boolean).map((v) => v.split('='));
  if (otros.length === 0) return;
  console.log(`\ntope de la caché de páginas, en el libro de ${libro.entradas} asientos (${vueltas} vueltas tras una de calentamiento):`);
  for (const [nombre, ruta] of [['esta construcción', ''], ...otros]) {
    await libro.abierto.cerrar();
    libro.abierto = null;
    if (ruta) process.env.ARDEL_CUENZO_PUENTE = ruta;
    else delete process.env.ARDEL_CUENZO_PUENTE;
    libro.abierto = await abrir(libro.tmp);
    const vueltas_ms = [];
    for (let v = 0; v <= vueltas; v++) {
      const t0 = ahora();
      for (const informe of ['panorama', 'comprobacion', 'resultados', 'balance', 'flujo', 'iva', 'renta', 'rentabilidad']) await INFORMES[informe]();
      await mayor(libro.cuenta_id);
      if (v > 0) vueltas_ms.push(ahora() - t0);
    }
    console.log(`  ${nombre.padEnd(18)} todos los informes y el mayor: ${mediana(vueltas_ms).toFixed(1).padStart(8)} ms (mediana); ` +
      `memoria máxima ${memoria_proceso(libro.abierto.pid).toFixed(0)} MiB`);
  }
  delete process.env.ARDEL_CUENZO_PUENTE;
}

/** The median of the rounds' ratios a[v] / b[v]. */
const mediana_razones = (a, b) => mediana(a.map((x, v) => x / b[v]));

export async function medir() {
  let bien = true;
  const libros = [];
  let medidas;
  try {
    for (const entradas of tamanos) libros.push(await preparar_libro(entradas));
    const t = await medir_libros(libros);
    // Peak memory: the bridge after every report was read in every round, against one run of ledger bal.
    medidas = libros.map((libro, i) => ({ ...libro, t: t[i], memoria: memoria_proceso(libro.abierto.pid),
      memoria_ledger: memoria_ledger(libro.externos['ledger bal']) }));
    await comparar_puentes(libros.at(-1));
  } finally {
    for (const libro of libros) await cerrar_libro(libro);
  }
  for (const r of medidas) {
    const entradas = r.entradas;
    const cuenta = MEDIDOS.includes(entradas);
    console.log(`\n${entradas} asientos (cargados por el puente en ${r.carga_s.toFixed(1)} s; mayor de la cuenta más usada: ${r.lineas} líneas):`);
    for (const [k, texto] of Object.entries(r.revision)) console.log(`  revisado ${k.padEnd(13)} ${texto}`);
    for (const k of [...RAZONES.map(([a]) => a), ...Object.keys(r.externos)]) {
      console.log(`  ${k.padEnd(15)} ${mediana(r.t[k]).toFixed(1).padStart(9)} ms (mediana)`);
    }
    for (const [a, b, objetivo] of RAZONES) {
      const razon = mediana_razones(r.t[a], r.t[b]);
      const cumple = razon <= objetivo;
      if (cuenta && !cumple) bien = false;
      console.log(`  razón ${a} / ${b}: ${razon.toFixed(3)} (mediana de ${r.t[a].length} vueltas; objetivo: a lo sumo ${objetivo.toFixed(2)}${cuenta ? '' : ', no se exige a este tamaño'}) — ${cumple ? 'cumplido' : 'NO cumplido'}`);
    }
    console.log(`  memoria máxima del puente: ${r.memoria.toFixed(0)} MiB; de ledger bal: ${r.memoria_ledger.toFixed(0)} MiB; razón ${(r.memoria / r.memoria_ledger).toFixed(2)}`);
  }
  // Growth between the measured sizes: how much slower each read is on the larger book, round by round.
  const [chico, grande] = MEDIDOS.map((n) => medidas.find((r) => r.entradas === n));
  if (chico && grande) {
    const veces = grande.entradas / chico.entradas;
    console.log(`\ncrecimiento de ${chico.entradas} a ${grande.entradas} asientos (${veces.toFixed(0)}× el libro):`);
    for (const k of [...RAZONES.map(([a]) => a), 'ledger bal', 'ledger reg']) {
      const c = mediana_razones(grande.t[k], chico.t[k]);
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
