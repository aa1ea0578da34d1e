// The general ledger benchmark (see run). For each book size: the book seeded through the headless
// bridge (entries dated at random against their numbers, every one with a line on the bank account)
// and the same book as a journal; the bank's ledger checked equal to `ledger reg`, running balance by
// running balance, before anything is timed. Then rounds that interleave every size:
//   (a) the real window, one per book, driven by WebKitWebDriver: choosing the account in the Libro
//       mayor tab until its first row is drawn, against the floor of the reads the screen sent for it
//       (the account's side and its first page with the opening balance; not the count of rows, which
//       follows them), caught in the page and sent again raw to the same host with nothing drawn;
//   (b) the whole ledger read as the CSV export reads it, against `ledger reg` for the same account
//       and currency.
// Each round runs its cases in an order of its own (bench/orden.mjs) and gives a ratio per case; the
// median of those ratios is printed, and the growth of each median time between sizes.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const aqui = fileURLToPath(new URL('.', import.meta.url));
const { abrir_ventana_prueba } = await import(join(aqui, '../ventana.mjs'));
const { azar_sembrado, barajar } = await import(join(aqui, '../orden.mjs'));
const programa = await import(process.env.BENCH_MAYOR);

const construccion = process.env.CUENZO_BUILD;
const ventana = join(construccion, 'ardel-cuenzo');
const vueltas = Number(process.env.BENCH_VUELTAS || 5);
const tamanos = (process.env.BENCH_ENTRADAS || '10000,100000,300000').split(',').map(Number);
const OBJETIVO_VENTANA_MS = 200;
const OBJETIVO_REG = 0.1;
const OBJETIVO_CRECIMIENTO_REG = 3.2;

const tmp = mkdtempSync(join(tmpdir(), 'cuenzo-bench-mayor-'));
const procesos = [];
const mediana = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const cents = (q) => Math.round(Number(q) * 100);

function ledger_reg(journal) {
  const inicio = performance.now();
  const r = spawnSync('ledger', ['-f', journal, 'reg', '-l', `commodity=="${programa.MONEDA}"`, `c${programa.BANCO.codigo}`,
    '-F', '%(quantity(scrub(display_total)))\n'], { encoding: 'utf8', maxBuffer: 1 << 28 });
  const ms = performance.now() - inicio;
  if (r.status !== 0) throw new Error(`ledger reg: ${r.stderr || r.error}`);
  return [ms, r.stdout.trim().split('\n').map(cents)];
}

/** The window on a book's folder under its own WebKitWebDriver, on the Libro mayor tab. */
async function abrir_ventana(carpeta, nombre) {
  const { w, driver } = await abrir_ventana_prueba({ programa: ventana, carpeta, hogar: join(tmp, `hogar-${nombre}`),
    registro: join(construccion, 'bench-mayor', `webdriver-${nombre}.log`) });
  procesos.push(driver);
  await w.pulsar(await w.uno("//nav//button[normalize-space()='Contabilidad']", 60000));
  await w.pulsar(await w.uno("//button[@role='tab' and normalize-space()='Libro mayor']"));
  await w.uno(`//select[option[@value='${programa.BANCO.id}']]`, 30000);
  return w;
}

/**
 * In the page, one round: the account chosen (none first, so it opens anew), timed until its first
 * row is drawn, with the reads the screen sent meanwhile caught on their way to the host; then the
 * floor: the same reads sent again raw to the host, one after another, with nothing drawn. Gives both
 * times and the first row's balance cell.
 */
const VUELTA_EN_VENTANA = `
  const [cuenta, listo] = [arguments[0], arguments[arguments.length - 1]];
  const host = window.webkit.messageHandlers.cuenzo;
  const enviar = host.postMessage.bind(host);
  let leidas = null;
  host.postMessage = (m) => { if (leidas && m.comando === 'cuenzo_consultar') leidas.push(m.args); return enviar(m); };
  const s = document.querySelector('.filtros select');
  const elegir = (v) => { s.value = v; s.dispatchEvent(new Event('change', { bubbles: true })); };
  elegir('');
  const fallar = (e) => listo({ error: String(e && e.message || e) });
  requestAnimationFrame(() => requestAnimationFrame(() => {
    leidas = [];
    const inicio = performance.now();
    elegir(cuenta);
    const mirar = async () => {
      const fila = document.querySelector('.tabla-larga tr.dato:not(.pendiente)');
      if (!fila) return requestAnimationFrame(mirar);
      const ventana = performance.now() - inicio;
      // The count of rows follows the first page (for the scroll bar) and is left out of the floor.
      const lecturas = leidas.filter((a) => a.params && a.params[0] === cuenta && !/^SELECT count\\(\\*\\) AS n FROM/.test(a.sql));
      leidas = null;
      host.postMessage = enviar;
      const antes = performance.now();
      for (const a of lecturas) await enviar({ comando: 'cuenzo_consultar', args: a });
      listo({ ventana, piso: performance.now() - antes, lecturas: lecturas.length, saldo: fila.lastElementChild.textContent });
    };
    requestAnimationFrame(() => mirar().catch(fallar));
  }));`;

async function vuelta_en_ventana(w) {
  const r = await w.de_sesion('POST', '/execute/async', { script: VUELTA_EN_VENTANA, args: [programa.BANCO.id] });
  if (r.error) throw new Error(`en la ventana: ${r.error}`);
  return r;
}

async function cronometrar(f) {
  const inicio = performance.now();
  const r = await f();
  return [performance.now() - inicio, r];
}

/** A test folder for the books, with its marker. */
function carpeta_de_prueba(nombre) {
  const c = join(tmp, nombre);
  mkdirSync(c, { recursive: true });
  writeFileSync(join(c, '.ardel-cuenzo-prueba'), '');
  return c;
}

async function main() {
  const libros = [];
  try {
    for (const entradas of tamanos) {
      const carpeta = carpeta_de_prueba(`libro-${entradas}`);
      const [carga_ms, saldos] = await cronometrar(() => programa.crear_libro(carpeta, entradas));
      const journal = join(tmp, `libro-${entradas}.dat`);
      writeFileSync(journal, programa.journal(entradas));
      // The figures first: every running balance of the bank's ledger equals ledger reg's.
      const [, reg] = ledger_reg(journal);
      const distintas = saldos.filter((s, i) => s !== reg[i]).length;
      if (saldos.length !== reg.length || distintas > 0) {
        throw new Error(`${entradas} asientos: el libro mayor da ${saldos.length} filas (${distintas} saldos distintos), ledger reg ${reg.length}`);
      }
      libros.push({ entradas, carpeta, journal, lineas: saldos.length, primero: saldos[0], carga_ms, m: {} });
    }
    const anotar = (l, k, ms) => (l.m[k] ??= []).push(ms);

    // (a) The windows, one per book, side by side (a book open in a window cannot open in a bridge).
    for (const l of libros) l.w = await abrir_ventana(l.carpeta, l.entradas);
    const azar = azar_sembrado(20261218);
    for (let v = 0; v <= vueltas; v++) {
      for (const l of barajar(libros, azar)) {
        const r = await vuelta_en_ventana(l.w);
        if (Number(r.saldo.replace(/\D/g, '')) !== Math.abs(l.primero)) {
          throw new Error(`${l.entradas} asientos: la primera fila muestra ${r.saldo}, el libro entero da ${l.primero}`);
        }
        if (r.lecturas === 0) throw new Error('la pantalla no leyó nada de la cuenta');
        // The first round warms the window up and is not counted.
        if (v === 0) continue;
        anotar(l, 'ventana', r.ventana);
        anotar(l, 'piso', r.piso);
        anotar(l, 'ventana/piso', r.ventana / r.piso);
        l.lecturas = r.lecturas;
      }
    }
    for (const l of libros) {
      await l.w.cerrar();
      l.w = null;
    }

    // (b) The whole read in a bridge per book, against ledger reg.
    for (const l of libros) l.puente = await programa.abrir_libro(l.carpeta);
    const casos = libros.flatMap((l) => [[l, 'entero'], [l, 'ledger reg']]);
    for (let v = 0; v < vueltas; v++) {
      const ronda = new Map(libros.map((l) => [l, {}]));
      for (const [l, cual] of barajar(casos, azar)) {
        if (cual === 'ledger reg') {
          ronda.get(l)[cual] = ledger_reg(l.journal)[0];
          continue;
        }
        l.puente.usar();
        const [entero_ms, saldos] = await cronometrar(() => programa.mayor_entero());
        if (saldos.length !== l.lineas) throw new Error('la lectura entera cambió');
        ronda.get(l)[cual] = entero_ms;
      }
      for (const [l, r] of ronda) {
        anotar(l, 'entero', r.entero);
        anotar(l, 'ledger reg', r['ledger reg']);
        anotar(l, 'entero/reg', r.entero / r['ledger reg']);
      }
    }
  } finally {
    for (const l of libros) await l.w?.cerrar();
    for (const p of procesos) p.kill();
    for (const l of libros) await l.puente?.cerrar();
    rmSync(tmp, { recursive: true, force: true });
  }

  let bien = true;
  for (const l of libros) {
    const med = Object.fromEntries(Object.entries(l.m).map(([k, xs]) => [k, mediana(xs)]));
    l.med = med;
    console.log(`\n${l.entradas} asientos (sembrados en ${(l.carga_ms / 1000).toFixed(1)} s; mayor del banco: ${l.lineas} filas, cada saldo igual a ledger reg):`);
    for (const k of ['ventana', 'piso', 'entero', 'ledger reg']) console.log(`  ${k.padEnd(11)} ${med[k].toFixed(1).padStart(9)} ms`);
    const cumple_ventana = med.ventana <= OBJETIVO_VENTANA_MS;
    const cumple_reg = med['entero/reg'] <= OBJETIVO_REG;
    if (l.entradas >= 100000 && !(cumple_ventana && cumple_reg)) bien = false;
    console.log(`  primeras filas en la ventana / piso (las ${l.lecturas} lecturas de la pantalla, crudas; mediana de las razones por vuelta): ${med['ventana/piso'].toFixed(2)}; ` +
      `${med.ventana.toFixed(0)} ms (objetivo: a lo sumo ${OBJETIVO_VENTANA_MS} ms) — ${cumple_ventana ? 'cumplido' : 'NO cumplido'}`);
    console.log(`  lectura entera / ledger reg (mediana de las razones por vuelta): ${med['entero/reg'].toFixed(3)} ` +
      `(objetivo: a lo sumo ${OBJETIVO_REG}) — ${cumple_reg ? 'cumplido' : 'NO cumplido'}`);
  }
  for (let i = 1; i < libros.length; i++) {
    const [a, b] = [libros[i - 1], libros[i]];
    const veces = b.entradas / a.entradas;
    const crece = (k) => b.med[k] / a.med[k];
    const cumple = crece('entero') <= OBJETIVO_CRECIMIENTO_REG * (veces / 3);
    if (b.entradas >= 300000 && !cumple) bien = false;
    console.log(`\ncrecimiento de ${a.entradas} a ${b.entradas} asientos (${veces.toFixed(0)}× el libro): ` +
      `ventana ${crece('ventana').toFixed(2)}×, piso ${crece('piso').toFixed(2)}×, entero ${crece('entero').toFixed(2)}× ` +
      `(objetivo: a lo sumo ${(OBJETIVO_CRECIMIENTO_REG * (veces / 3)).toFixed(1)}×) — ${cumple ? 'cumplido' : 'NO cumplido'}, ` +
      `ledger reg ${crece('ledger reg').toFixed(2)}×`);
  }
  return bien;
}

main().then((bien) => process.exit(bien ? 0 : 1), (e) => {
  console.error(e.stack || e.message);
  for (const p of procesos) p.kill();
  process.exit(1);
});
