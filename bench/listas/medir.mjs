// The lists benchmark (see run). For each book size, the reports benchmark's book (bench/reportes:
// posted in random date order through the bridge, every figure checked equal to ledger's before
// anything is timed), then the real window on it, one per book side by side, each under its own
// WebKitWebDriver at 1240x820. In rounds that interleave every list of every book in an order of the
// round's own (bench/orden.mjs), after one warm-up round, each list is:
//   opened    from another section: its section's button (or, for a list on a tab that is not the
//             section's first, its tab once the section is drawn) until its first row is drawn;
//   scrolled  to its middle and then to its end, each until the rows in view there are drawn (at the
//             end, its last row);
//   searched  its search box typed (or, without one, its first filter chosen) until the other count of
//             rows is drawn, then cleared until the whole list is drawn again.
// Every step is timed in the page and its floor measured right after: the reads the screen sent for
// it, caught on their way to the host and sent again raw to the same host one after another, with
// nothing drawn. Each step is printed as the median of its rounds' ratios to the same step on the
// smallest book in the same round and to its floor. The page is checked, at every step, never to hold
// more than three times the rows that fit in the list's frame. Once every round is done every section
// is visited, and the web process's peak memory (VmHWM of the window's WebKitWebProcess) is read.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const aqui = fileURLToPath(new URL('.', import.meta.url));
const { abrir_ventana_prueba } = await import(join(aqui, '../ventana.mjs'));
const { azar_sembrado, barajar } = await import(join(aqui, '../orden.mjs'));
const { preparar_libro, cerrar_libro } = await import(pathToFileURL(join(aqui, '../reportes/medir.mjs')).href);

const construccion = process.env.CUENZO_BUILD;
const ventana = join(construccion, 'ardel-cuenzo');
const vueltas = Number(process.env.BENCH_VUELTAS || 3);
const tamanos = (process.env.BENCH_ENTRADAS || '10000,100000,300000').split(',').map(Number);
/** The size the aims hold at (the largest measured when it is not among them). */
const EXIGIDO = tamanos.includes(300000) ? 300000 : Math.max(...tamanos);
const OBJETIVO_APERTURA_MS = 200;
const OBJETIVO_APERTURA_VECES = 1.5;
const OBJETIVO_DESPLAZAR_MS = 300;
const OBJETIVO_BUSCAR_MS = 200;
const OBJETIVO_MEMORIA_VECES = 1.3;
const OBJETIVO_RETENIDAS = 3;
/** A step's longest wait in the page before it counts as failed. */
const LIMITE_PASO_MS = 60000;

/** The section every list is opened from: one without a long list. */
const NEUTRA = 'Ajustes';
/** Every list: its section, its tab when it is not the section's first (or the first tab's name, which
 * the section must open on), and what its search types (a list without a search box has its first
 * filter chosen instead). */
const LISTAS = [
  { nombre: 'facturas', seccion: 'Ventas y cobros', primera: 'Facturas', buscar: 'F-12' },
  { nombre: 'cobros', seccion: 'Ventas y cobros', pestana: 'Cobros' },
  { nombre: 'por cobrar', seccion: 'Ventas y cobros', pestana: 'Cuentas por cobrar' },
  { nombre: 'gastos', seccion: 'Gastos y pagos', primera: 'Gastos' },
  { nombre: 'por pagar', seccion: 'Gastos y pagos', pestana: 'Cuentas por pagar' },
  { nombre: 'proveedores', seccion: 'Gastos y pagos', pestana: 'Proveedores' },
  { nombre: 'clientes', seccion: 'Clientes', buscar: 'Cliente 12' },
  { nombre: 'catálogo', seccion: 'Catálogo' },
  { nombre: 'movimientos', seccion: 'Bancos y movimientos', pestana: 'Movimientos' },
  { nombre: 'asientos', seccion: 'Contabilidad', primera: 'Asientos' },
];
const PASOS = ['apertura', 'medio', 'final', 'busqueda', 'limpiar'];
const OBJETIVO_PASO = { apertura: OBJETIVO_APERTURA_MS, medio: OBJETIVO_DESPLAZAR_MS, final: OBJETIVO_DESPLAZAR_MS,
  busqueda: OBJETIVO_BUSCAR_MS, limpiar: OBJETIVO_BUSCAR_MS };

const tmp = mkdtempSync(join(tmpdir(), 'cuenzo-bench-listas-'));
const procesos = [];
const mediana = (xs) => {
  const s = xs.filter(Number.isFinite).sort((a, b) => a - b);
  if (s.length === 0) return NaN;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/**
 * The page's side, installed once per window: every read the screen sends is counted while in flight
 * and, during a step, kept; a step is an action and the condition of its end, timed with the page's
 * clock, followed by its floor (the reads kept, sent again raw, one after another).
 */
const AYUDANTE = `
  if (window.__listas) return;
  const host = window.webkit.messageHandlers.cuenzo;
  const enviar = host.postMessage.bind(host);
  let leidas = null;
  let en_vuelo = 0;
  let ultima = performance.now();
  host.postMessage = (m) => {
    if (m && m.comando === 'cuenzo_consultar' && leidas) leidas.push(m.args);
    en_vuelo++;
    const fin = () => { en_vuelo--; ultima = performance.now(); };
    const r = enviar(m);
    if (r && r.then) r.then(fin, fin); else fin();
    return r;
  };
  const cuadro = () => new Promise((r) => requestAnimationFrame(() => r()));
  const esperar = (cond, limite) => new Promise((res, rej) => {
    const t0 = performance.now();
    const mirar = () => {
      let r;
      try { r = cond(); } catch (e) { return rej(e); }
      if (r) return res(r);
      if (performance.now() - t0 > limite) {
        const m = marco();
        const filas = m ? [...m.querySelectorAll('tbody tr.dato')].map((f) => Number(f.getAttribute('aria-rowindex')) - 2) : [];
        return rej(new Error('no llegó en ' + limite + ' ms' + (m ? ' (filas dibujadas ' + filas[0] + '–' + filas.at(-1) + ' de ' + total(m) +
          ', desplazado ' + m.scrollTop + ' px de ' + m.scrollHeight + ')' : ' (ninguna lista)')));
      }
      requestAnimationFrame(mirar);
    };
    mirar();
  });
  const xpath = (x) => document.evaluate(x, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
  // The frame of the list in use, by its name (another tab's list may still be drawn meanwhile).
  let etiqueta = null;
  const marco = () => document.querySelector('#contenido .tabla-larga' + (etiqueta ? '[aria-label="' + etiqueta + '"]' : ''));
  const dibujada = (m, i) => m && m.isConnected &&
    m.querySelector(i == null ? 'tr.dato:not(.pendiente)' : 'tr.dato[aria-rowindex="' + (i + 2) + '"]:not(.pendiente)');
  const total = (m) => Number(m.querySelector('table').getAttribute('aria-rowcount')) - 1;
  // The rows that fit in the frame (one more for a row cut at each edge, as the table counts them) and
  // the rows the page holds.
  const retenidas = () => {
    const m = marco();
    const f = dibujada(m);
    if (!f) throw new Error('la lista dejó de estar dibujada: ' + document.querySelectorAll('#contenido .tabla-larga').length + ' marcos; ' + (m ? m.innerHTML.slice(0, 600) : document.querySelector('#contenido').innerText.slice(0, 300)));
    const alto = f.getBoundingClientRect().height;
    return { filas: m.querySelectorAll('tbody tr.dato').length, caben: Math.ceil(Math.max(m.clientHeight, alto) / alto) + 1 };
  };
  // Settled: no read in flight for a while, and two frames drawn.
  const quieta = async (ms) => {
    await esperar(() => en_vuelo === 0 && performance.now() - ultima > ms, ${LIMITE_PASO_MS});
    await cuadro(); await cuadro();
  };
  const paso = async (accion, fin) => {
    await quieta(150);
    leidas = [];
    const t0 = performance.now();
    accion();
    await esperar(fin, ${LIMITE_PASO_MS});
    const ms = performance.now() - t0;
    const lecturas = leidas;
    leidas = null;
    const a = performance.now();
    for (const l of lecturas) await enviar({ comando: 'cuenzo_consultar', args: l });
    return { ms, piso: performance.now() - a, lecturas: lecturas.length, ...retenidas() };
  };
  const pulsar = (x) => {
    const b = xpath(x);
    if (!b) throw new Error('no está: ' + x);
    b.click();
  };
  const boton_seccion = (s) => "//nav//button[normalize-space()='" + s + "']";
  const boton_pestana = (p) => "//*[@id='contenido']//button[@role='tab' and normalize-space()='" + p + "']";
  const poner = (el, valor, evento) => {
    const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, valor);
    el.dispatchEvent(new Event(evento, { bubbles: true }));
  };
  window.__listas = {
    // Another section, settled.
    async neutra(seccion) {
      pulsar(boton_seccion(seccion));
      await quieta(300);
      return true;
    },
    // Opens the list (its section, then its tab when given, the section first drawn and settled).
    async abrir(lista) {
      etiqueta = lista.pestana ?? lista.primera ?? lista.seccion;
      const viejo = marco();
      if (lista.pestana) {
        pulsar(boton_seccion(lista.seccion));
        await esperar(() => xpath(boton_pestana(lista.pestana)), ${LIMITE_PASO_MS});
        await quieta(300);
      }
      const antes = marco();
      const r = await paso(
        () => pulsar(lista.pestana ? boton_pestana(lista.pestana) : boton_seccion(lista.seccion)),
        () => { const m = marco(); return m !== viejo && m !== antes && dibujada(m) ? m : null; },
      );
      if (lista.primera && !xpath(boton_pestana(lista.primera) + "[@aria-selected='true']")) throw new Error(lista.seccion + ' no abrió en ' + lista.primera);
      return { ...r, total: total(marco()) };
    },
    // Scrolls the list's frame to a fraction of its height (1: its end), as the scroll bar dragged there,
    // until the rows in view there are drawn (at the end, its last row). The place is the frame's own,
    // not a row's: the table keeps its rows' height within a pixel of the one it measured first, so a
    // row's place is the table's to tell.
    async desplazar(fraccion) {
      const m = marco();
      const n = total(m);
      if (m.scrollHeight <= m.clientHeight) return null;
      const primera = () => Number(m.querySelector('tbody tr.dato')?.getAttribute('aria-rowindex') ?? 0) - 2;
      const antes = primera();
      const listas = () => {
        const filas = m.querySelectorAll('tbody tr.dato');
        if (filas.length === 0 || m.querySelector('tbody tr.pendiente') || primera() === antes) return null;
        return fraccion < 1 || dibujada(m, n - 1) ? m : null;
      };
      const r = await paso(() => { m.scrollTop = fraccion >= 1 ? m.scrollHeight : Math.round((m.scrollHeight - m.clientHeight) * fraccion); }, listas);
      return { ...r, fila: primera() };
    },
    // Types the search (or chooses the first filter's second option), then clears it: two steps.
    async buscar(texto) {
      const m = marco();
      const n = total(m);
      const caja = document.querySelector('#contenido input[type=search]');
      const filtro = caja ? null : [...document.querySelectorAll('#contenido select')].find((s) => s.options.length > 1);
      if (!caja && !filtro) return null;
      const [campo, valor, evento] = caja ? [caja, texto, 'input'] : [filtro, filtro.options[1].value, 'change'];
      const inicial = campo.value;
      // A count of rows other than the whole list's, drawn.
      const otra = () => { const k = marco(); return k && dibujada(k) && total(k) !== n ? k : null; };
      const busqueda = await paso(() => poner(campo, valor, evento), otra);
      const filas = total(marco());
      const limpiar = await paso(() => poner(campo, inicial, evento), () => { const k = marco(); return k && dibujada(k) && total(k) === n ? k : null; });
      return { busqueda: { ...busqueda, total: filas }, limpiar, como: caja ? 'búsqueda' : 'filtro ' + (filtro.name || filtro.closest('label')?.textContent.trim() || '') };
    },
  };`;

/** The window on a book's folder under its own WebKitWebDriver, at 1240x820. */
async function abrir_ventana(carpeta, nombre) {
  const { w, driver } = await abrir_ventana_prueba({ programa: ventana, carpeta, hogar: join(tmp, `hogar-${nombre}`),
    registro: join(tmp, `webdriver-${nombre}.log`) });
  procesos.push(driver);
  await w.de_sesion('POST', '/timeouts', { script: LIMITE_PASO_MS + 60000 });
  await w.de_sesion('POST', '/window/rect', { width: 1240, height: 820 });
  await w.uno("//nav//button[normalize-space()='Contabilidad']", 120000);
  await w.ejecutar(AYUDANTE);
  return w;
}

/** One of the page's calls, waited for as long as a step may take. */
async function en_pagina(w, llamada, ...args) {
  const r = await fetch(`${w.base}/session/${w.id}/execute/async`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      script: `const listo = arguments[arguments.length - 1];
        window.__listas.${llamada}(...Array.from(arguments).slice(0, -1)).then(listo, (e) => listo({ error: String(e && e.message || e) }));`,
      args,
    }),
    signal: AbortSignal.timeout(LIMITE_PASO_MS + 90000),
  });
  const j = await r.json();
  if (!r.ok) throw new Error(`en la ventana (${llamada}): ${JSON.stringify(j.value ?? j)}`);
  if (j.value && j.value.error) throw new Error(`en la ventana (${llamada}): ${j.value.error}`);
  return j.value;
}

/** The processes under `pid`, with their names. */
function descendientes(pid) {
  const hijos = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const nombre = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      if (!hijos.has(ppid)) hijos.set(ppid, []);
      hijos.get(ppid).push({ pid: Number(d), nombre });
    } catch {
      // Gone meanwhile.
    }
  }
  const todos = [];
  const pila = [pid];
  while (pila.length) for (const h of hijos.get(pila.pop()) ?? []) { todos.push(h); pila.push(h.pid); }
  return todos;
}

/** The window's web process: its peak and present resident memory in MiB. */
function memoria_web(w) {
  const webs = descendientes(w.driver).filter((p) => p.nombre.startsWith('WebKitWebProces'));
  let mejor = null;
  for (const p of webs) {
    try {
      const status = readFileSync(`/proc/${p.pid}/status`, 'utf8');
      const kb = (k) => Number(new RegExp(`${k}:\\s+(\\d+) kB`).exec(status)?.[1] ?? NaN);
      const m = { pico: kb('VmHWM') / 1024, ahora: kb('VmRSS') / 1024, procesos: webs.length };
      if (!mejor || m.pico > mejor.pico) mejor = m;
    } catch {
      // Gone meanwhile.
    }
  }
  if (!mejor) throw new Error('no se halla el proceso web de la ventana');
  return mejor;
}

/** Every section of the menu, visited once, each settled. */
async function visitar_todo(w) {
  const secciones = await w.ejecutar("return [...document.querySelectorAll('nav.menu .menu-boton')].map((b) => b.textContent.trim()).filter(Boolean);");
  for (const s of secciones) if (s !== 'Ayuda' && s !== 'Asistente') await en_pagina(w, 'neutra', s);
  await en_pagina(w, 'neutra', NEUTRA);
  return secciones.length;
}

async function main() {
  const libros = [];
  const retencion = { peor: 0, donde: '' };
  try {
    for (const entradas of tamanos) {
      const inicio = performance.now();
      const libro = await preparar_libro(entradas);
      // The window opens the same books: the bridge lets them go first.
      await libro.abierto.cerrar();
      libro.abierto = null;
      libros.push({ entradas, libro, segundos: (performance.now() - inicio) / 1000, t: {}, filas: {}, como: {}, fallos: [] });
    }
    for (const l of libros) l.w = await abrir_ventana(l.libro.tmp, l.entradas);
    const casos = libros.flatMap((l) => LISTAS.map((lista) => ({ l, lista })));
    const azar = azar_sembrado(20261219);
    const anotar = (l, lista, paso, r, v) => {
      const c = r.filas / r.caben;
      if (c > retencion.peor) Object.assign(retencion, { peor: c, donde: `${lista.nombre} (${paso}) a ${l.entradas} asientos: ${r.filas} filas, caben ${r.caben}` });
      if (v === 0) return;
      const t = ((l.t[lista.nombre] ??= {})[paso] ??= { ms: [], piso: [], vuelta: [] });
      t.ms.push(r.ms);
      t.piso.push(r.piso);
      t.vuelta.push(v);
    };
    for (let v = 0; v <= vueltas; v++) {
      for (const { l, lista } of barajar(casos, azar)) {
        const w = l.w;
        // A step that fails is told and counted as missing its aim; the list's next steps are left out.
        try {
          await en_pagina(w, 'neutra', NEUTRA);
          const abierta = await en_pagina(w, 'abrir', lista);
          anotar(l, lista, 'apertura', abierta, v);
          l.filas[lista.nombre] = abierta.total;
          for (const [paso, fraccion] of [['medio', 0.5], ['final', 1]]) {
            const r = await en_pagina(w, 'desplazar', fraccion);
            if (r) anotar(l, lista, paso, r, v);
          }
          const b = await en_pagina(w, 'buscar', lista.buscar ?? '');
          if (b) {
            anotar(l, lista, 'busqueda', b.busqueda, v);
            anotar(l, lista, 'limpiar', b.limpiar, v);
            l.como[lista.nombre] = `${b.como}: ${b.busqueda.total} filas`;
          }
        } catch (e) {
          l.fallos.push(`vuelta ${v}, ${lista.nombre}: ${e.message}`);
          console.error(`${l.entradas} asientos, vuelta ${v}, ${lista.nombre}: ${e.message}`);
        }
      }
      console.error(`vuelta ${v} de ${vueltas} hecha`);
    }
    for (const l of libros) {
      l.secciones = await visitar_todo(l.w);
      l.memoria = memoria_web(l.w);
    }
  } finally {
    for (const l of libros) await l.w?.cerrar();
    for (const p of procesos) p.kill();
    for (const l of libros) await cerrar_libro(l.libro);
    rmSync(tmp, { recursive: true, force: true });
  }
  return informar(libros, retencion);
}

/** The median over the rounds of a/b, each pair from the same round. */
function mediana_razones(a, b) {
  if (!a || !b) return NaN;
  const de_b = new Map(b.vuelta.map((v, i) => [v, b.ms[i]]));
  return mediana(a.vuelta.map((v, i) => a.ms[i] / de_b.get(v)));
}

function informar(libros, retencion) {
  let bien = true;
  const base = libros[0];
  const marca = (cumple) => (cumple ? 'cumplido' : 'NO cumplido');
  const f = (x, d = 0) => (Number.isFinite(x) ? x.toFixed(d) : '—');
  for (const l of libros) {
    const exigido = l.entradas === EXIGIDO;
    const r = l.libro.revision;
    console.log(`\n${l.entradas} asientos (sembrado y revisado en ${l.segundos.toFixed(0)} s; ${Object.keys(r).length} informes iguales a ledger o a sus definiciones):`);
    for (const [k, texto] of Object.entries(r)) console.log(`  revisado ${k.padEnd(13)} ${texto}`);
    console.log(`  ${'lista'.padEnd(12)} ${'filas'.padStart(7)}  ${PASOS.map((p) => `${p} ms (×${base.entradas / 1000}k, ×piso)`.padStart(30)).join('')}`);
    for (const lista of LISTAS) {
      const t = l.t[lista.nombre] ?? {};
      const celdas = PASOS.map((p) => {
        const x = t[p];
        if (!x) return '—'.padStart(30);
        const ms = mediana(x.ms);
        const contra_base = mediana_razones(x, base.t[lista.nombre]?.[p]);
        const contra_piso = mediana(x.ms.map((m, i) => m / x.piso[i]));
        return `${f(ms)} (${f(contra_base, 2)}, ${f(contra_piso, 1)})`.padStart(30);
      });
      console.log(`  ${lista.nombre.padEnd(12)} ${String(l.filas[lista.nombre] ?? '—').padStart(7)}  ${celdas.join('')}`);
    }
    for (const lista of LISTAS) if (l.como[lista.nombre]) console.log(`  ${lista.nombre}: ${l.como[lista.nombre]}`);
    // The aims, at the size they hold at.
    const fallas = [];
    for (const lista of LISTAS) {
      for (const p of PASOS) {
        const x = l.t[lista.nombre]?.[p];
        if (!x) continue;
        const ms = mediana(x.ms);
        if (!(ms <= OBJETIVO_PASO[p])) fallas.push(`${lista.nombre} ${p} ${f(ms)} ms (objetivo ${OBJETIVO_PASO[p]})`);
        if (p === 'apertura' && l !== base) {
          const veces = mediana_razones(x, base.t[lista.nombre]?.[p]);
          if (!(veces <= OBJETIVO_APERTURA_VECES)) fallas.push(`${lista.nombre} apertura ${f(veces, 2)}× el libro de ${base.entradas} (objetivo ${OBJETIVO_APERTURA_VECES}×)`);
        }
      }
    }
    for (const x of l.fallos) fallas.push(`falló ${x}`);
    const memoria_veces = l.memoria.pico / base.memoria.pico;
    const cumple_memoria = l === base || memoria_veces <= OBJETIVO_MEMORIA_VECES;
    console.log(`  memoria del proceso web con las ${l.secciones} secciones y cada lista visitadas: pico ${f(l.memoria.pico)} MiB (ahora ${f(l.memoria.ahora)} MiB), ` +
      `${f(memoria_veces, 2)}× el libro de ${base.entradas}` +
      (l === base ? '' : ` (objetivo: a lo sumo ${OBJETIVO_MEMORIA_VECES}×${exigido ? '' : ', no se exige a este tamaño'}) — ${marca(cumple_memoria)}`));
    console.log(`  objetivos (primeras filas ≤ ${OBJETIVO_APERTURA_MS} ms y ≤ ${OBJETIVO_APERTURA_VECES}× el libro de ${base.entradas}; ` +
      `desplazar ≤ ${OBJETIVO_DESPLAZAR_MS} ms; buscar y limpiar ≤ ${OBJETIVO_BUSCAR_MS} ms)${exigido ? '' : ', no se exigen a este tamaño'}: ` +
      (fallas.length === 0 ? 'cumplido' : `NO cumplido en ${fallas.length}: ${fallas.join('; ')}`));
    if (exigido && (fallas.length > 0 || !cumple_memoria)) bien = false;
  }
  const cumple_retencion = retencion.peor <= OBJETIVO_RETENIDAS;
  if (!cumple_retencion) bien = false;
  console.log(`\nfilas en la página frente a las que caben en el marco, en cada paso de cada lista: a lo sumo ${retencion.peor.toFixed(2)}× ` +
    `(${retencion.donde}; objetivo: a lo sumo ${OBJETIVO_RETENIDAS}×) — ${marca(cumple_retencion)}`);
  return bien;
}

main().then((bien) => process.exit(bien ? 0 : 1), (e) => {
  console.error(e.stack || e.message);
  for (const p of procesos) p.kill();
  process.exit(1);
});
