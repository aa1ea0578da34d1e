// The store benchmark (see run): bridge against the sqlcipher shell on the same encrypted file.
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { azar_sembrado, barajar } from '../orden.mjs';

const puenteEjecutable = join(process.env.CUENZO_BUILD, 'ardel-cuenzo-puente');
const vueltas = Number(process.env.BENCH_VUELTAS || 5);
const LINEAS = 100000;
const LOTE = 10000;
const LECTURA = 'SELECT * FROM cuenzo_asiento_lineas WHERE asiento_id GLOB ?1 ORDER BY rowid';
const LECTURA_SHELL = "SELECT * FROM cuenzo_asiento_lineas WHERE asiento_id GLOB 'a*' ORDER BY rowid;";

const tmp = mkdtempSync(join(tmpdir(), 'cuenzo-bench-almacen-'));
const prueba = join(tmp, 'prueba');
spawnSync('mkdir', ['-p', prueba]);
writeFileSync(join(prueba, '.ardel-cuenzo-prueba'), '');
const archivo = join(prueba, 'datos', 'cuenzo.db');

// A bridge whose answers are read as raw bytes: an answer is complete at its line feed.
class Puente {
  constructor() {
    this.proceso = spawn(puenteEjecutable, [], {
      env: { ...process.env, ARDEL_CUENZO_PRUEBA: prueba },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    this.trozos = [];
    this.espera = null;
    this.proceso.stdout.on('data', (trozo) => {
      this.trozos.push(trozo);
      if (trozo.includes(0x0a) && this.espera) {
        const linea = Buffer.concat(this.trozos);
        const fin = linea.indexOf(0x0a);
        this.trozos = fin + 1 < linea.length ? [linea.subarray(fin + 1)] : [];
        const listo = this.espera;
        this.espera = null;
        listo(linea.subarray(0, fin));
      }
    });
  }
  // Sends one command; resolves with [milliseconds until the whole answer arrived, answer bytes].
  llamar(comando, args) {
    return new Promise((ok) => {
      const inicio = process.hrtime.bigint();
      this.espera = (linea) => ok([Number(process.hrtime.bigint() - inicio) / 1e6, linea]);
      this.proceso.stdin.write(JSON.stringify({ id: 1, comando, args }) + '\n');
    });
  }
  async ok(comando, args) {
    const [, linea] = await this.llamar(comando, args);
    const r = JSON.parse(linea);
    if (!('ok' in r)) throw new Error(`${comando}: ${r.error}`);
    return r.ok;
  }
  cerrar() {
    this.proceso.stdin.end();
    return new Promise((ok) => this.proceso.on('close', ok));
  }
}

// Runs the shell; resolves with [milliseconds from start to exit, bytes printed].
function shell(args, entrada) {
  return new Promise((ok, mal) => {
    const inicio = process.hrtime.bigint();
    // -bail: a statement that fails ends the run, which then counts as failed, never as timed.
    const p = spawn('sqlcipher', ['-batch', '-bail', ...args], { stdio: ['pipe', 'pipe', 'pipe'] });
    let bytes = 0;
    let error = '';
    p.stdout.on('data', (t) => (bytes += t.length));
    p.stderr.on('data', (t) => (error += t));
    p.on('close', (codigo) => {
      if (codigo !== 0 || /error/i.test(error)) mal(new Error(`sqlcipher: ${error.slice(0, 2000)}`));
      else ok([Number(process.hrtime.bigint() - inicio) / 1e6, bytes]);
    });
    // A shell that stops at a failed statement closes its input while the rest of the script is still
    // being written: the write's EPIPE is that same failure, told by the exit above, not one of its own.
    p.stdin.on('error', (e) => {
      if (e.code !== 'EPIPE') mal(e);
    });
    p.stdin.end(entrada ?? '');
  });
}

// The statements of ASIENTOS posted entries from the program's own entry builder (bench/reportes/informe.ts,
// bundled by bench/reportes/empaquetar), fresh identifiers each call.
const ASIENTOS = 2000;
const escritura = () =>
  JSON.parse(spawnSync('node', [process.env.BENCH_INFORME, 'escritura', String(ASIENTOS)], { encoding: 'utf8', maxBuffer: 1 << 28 }).stdout);
/** A statement with its parameters written in as literals, for the shell. */
const con_valores = (s) => {
  const valores = [...s.params];
  return s.sql.replace(/\?/g, () => {
    const v = valores.shift();
    return v === null ? 'NULL' : comillas(v);
  });
};

const mediana = (l) => {
  const s = [...l].sort((a, b) => a - b);
  const k = s.length >> 1;
  return s.length % 2 ? s[k] : (s[k - 1] + s[k]) / 2;
};

const insercion = 'INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c, haber_c, detalle) ' +
  'VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)';
const comillas = (v) => (typeof v === 'string' ? `'${v.replaceAll("'", "''")}'` : String(v));
function lote(vuelta, quien) {
  const filas = [];
  for (let i = 0; i < LOTE; i++) {
    filas.push([`${quien}${vuelta}-${i}`, 'lote', i, i % 2 ? 'cc-3.1' : 'cc-1.1.01', i % 2 ? 0 : 1250 + i, i % 2 ? 1250 + i : 0,
      `línea de prueba número ${i}`]);
  }
  return filas;
}

// The schema's migrations as the program embeds them, in order.
const carpetaMigraciones = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'store', 'migraciones');
const MIGRACIONES = readdirSync(carpetaMigraciones).filter((n) => /^\d{4}_[a-z_]+\.sql$/.test(n) && !n.includes('_vuelta'))
  .sort().map((n) => readFileSync(join(carpetaMigraciones, n), 'utf8'));

/** A statement as the release before the lines carried their entry's currency and date sent it: its
 * line inserts without those two columns (which that schema has not). */
function sin_copia_del_asiento(s) {
  const columnas = ', asiento_moneda, asiento_fecha)';
  if (!s.sql.startsWith('INSERT INTO cuenzo_asiento_lineas') || !s.sql.includes(columnas)) return s;
  return { sql: s.sql.replace(columnas, ')').replace(', ?, ?)', ')').replace(', asiento_moneda, ? FROM', ' FROM'),
    params: s.sql.includes('VALUES') ? s.params.slice(0, -2) : [s.params[0], s.params[2]] };
}

/** The two books of the schema comparison, holding the same 100,000 lines: one with every migration and
 * one without the newest; and how each is written to, as its release sends the posted entries. */
async function libros_de_esquemas() {
  const clave = "PRAGMA key = 'medicion';";
  const libro = (n) => {
    const archivo = join(tmp, `esquema-${n}.db`);
    return [archivo, clave + '\nPRAGMA foreign_keys = ON;\nBEGIN;\n' + MIGRACIONES.slice(0, n).join('\n') + `
      INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen)
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${LINEAS / 4})
        SELECT 'a' || i, i, date('2024-01-01', '+' || (i % 365) || ' days'), 'Asiento de prueba ' || i, 'borrador', 'manual' FROM n;
      INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c, haber_c)
        WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${LINEAS - 1})
        SELECT lower(hex(randomblob(16))), 'a' || (i / 4 + 1), i % 4,
               CASE i % 4 WHEN 0 THEN 'cc-1.1.01' WHEN 1 THEN 'cc-1.1.02' WHEN 2 THEN 'cc-3.1' ELSE 'cc-4.1.02' END,
               CASE WHEN i % 4 < 2 THEN 1000 + i ELSE 0 END, CASE WHEN i % 4 >= 2 THEN 1000 + i ELSE 0 END FROM n;
      UPDATE cuenzo_contadores SET siguiente = (SELECT max(numero) + 1 FROM cuenzo_asientos) WHERE clave = 'asiento';
      COMMIT;\n`];
  };
  const libros = [libro(MIGRACIONES.length), libro(MIGRACIONES.length - 1)];
  for (const [archivo, guion] of libros) await shell([archivo], guion);
  const anterior_sin_copias = !MIGRACIONES.slice(0, -1).join('\n').includes('asiento_fecha');
  const como_su_version = [(s) => s, anterior_sin_copias ? sin_copia_del_asiento : (s) => s];
  return libros.map(([archivo], k) => () => {
    const guion = clave + '\nPRAGMA foreign_keys = ON;\nBEGIN;\n' +
      escritura().map((s) => con_valores(como_su_version[k](s)) + ';').join('\n') + '\nCOMMIT;\n';
    return shell([archivo], guion);
  });
}

async function principal() {
  const puente = new Puente();
  const abierta = await puente.ok('cuenzo_abrir_base', {});
  if (!abierta.ok) throw new Error(`cuenzo_abrir_base: ${abierta.error}`);
  // The synthetic book: 25,000 draft entries of 4 lines each.
  await puente.ok('cuenzo_ejecutar', {
    lote: [
      [`INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen)
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${LINEAS / 4})
        SELECT 'a' || i, i, date('2024-01-01', '+' || (i % 365) || ' days'), 'Asiento de prueba ' || i, 'borrador', 'manual' FROM n`],
      [`INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c, haber_c, detalle)
        WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${LINEAS - 1})
        SELECT lower(hex(randomblob(16))), 'a' || (i / 4 + 1), i % 4,
               CASE i % 4 WHEN 0 THEN 'cc-1.1.01' WHEN 1 THEN 'cc-1.1.02' WHEN 2 THEN 'cc-3.1' ELSE 'cc-4.1.02' END,
               CASE WHEN i % 4 < 2 THEN 1000 + i ELSE 0 END, CASE WHEN i % 4 >= 2 THEN 1000 + i ELSE 0 END,
               CASE WHEN i % 3 = 0 THEN NULL ELSE 'Detalle ' || i END FROM n`],
      ["INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen) VALUES ('lote', 0, '2024-01-01', 'lote', 'borrador', 'manual')"],
      // Entries posted later take their numbers from the counter, past the synthetic ones.
      ["UPDATE cuenzo_contadores SET siguiente = (SELECT max(numero) + 1 FROM cuenzo_asientos) WHERE clave = 'asiento'"],
    ],
  });
  const cuenta = 'clave-prueba-' + createHash('sha256').update(prueba).digest('hex').slice(0, 12);
  const clave = spawnSync('secret-tool', ['lookup', 'service', 'com.velnor.ardelCuenzo', 'account', cuenta], { encoding: 'utf8' }).stdout;
  if (!/^[0-9a-f]{64}$/.test(clave)) throw new Error('no se encontró la clave en el llavero');
  const claveShell = `PRAGMA key = "x'${clave}'";`;

  // Reads: the bridge's round trip against the shell's whole run.
  const lecturaPuente = () => puente.llamar('cuenzo_consultar', { sql: LECTURA, params: ['a*'] });
  const [, muestra] = await lecturaPuente();
  const filas = JSON.parse(muestra).ok.length;
  if (filas !== LINEAS) throw new Error(`se leyeron ${filas} filas`);
  let bytesPuente = 0, bytesShell = 0;

  // What the schema's indexes cost the writes: the same posted entries, in one transaction in the
  // shell, on two books of the same rows, one with every migration and one without the newest.
  const [en_ultimo, en_anterior] = await libros_de_esquemas();

  // Every case, each giving its milliseconds; they take turns in each round in an order of the round's
  // own. A case run by the shell that fails prints the shell's error and counts no time that round.
  const casos = {
    'lectura puente': async () => {
      const [ms, linea] = await lecturaPuente();
      bytesPuente = linea.length;
      return ms;
    },
    'lectura shell': async () => {
      const [ms, b] = await shell(['-cmd', claveShell, '-json', archivo, LECTURA_SHELL]);
      bytesShell = b;
      return ms;
    },
    // Batches: 10,000 inserts with parameters through the bridge; the same rows as literal inserts
    // in one transaction in the shell (fresh identifiers each call).
    'lote puente': async (v) => {
      const [ms, linea] = await puente.llamar('cuenzo_ejecutar', { lote: lote(v, 'p').map((f) => [insercion, f]) });
      if (!linea.subarray(0, 40).toString().includes('"ok"')) throw new Error(`lote: ${linea.subarray(0, 300)}`);
      return ms;
    },
    'lote shell': async (v) => {
      const guion = claveShell + '\nBEGIN;\n' +
        lote(v, 's').map((f) => `INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c, haber_c, detalle) VALUES (${f.map(comillas).join(', ')});`).join('\n') +
        '\nCOMMIT;\n';
      return (await shell([archivo], guion))[0];
    },
    // The real write shape: posted entries with their lines, each as `armar_asiento` builds it (insert
    // as a draft with the next number, advance the counter, insert the lines, post, which fires the
    // balance check), through the bridge; the same statements with their values as literals in one
    // transaction in the shell.
    'escritura puente': async () => {
      const [ms, linea] = await puente.llamar('cuenzo_ejecutar', { lote: escritura().map((s) => [s.sql, s.params]) });
      if (!linea.subarray(0, 40).toString().includes('"ok"')) throw new Error(`escritura: ${linea.subarray(0, 300)}`);
      return ms;
    },
    'escritura shell': async () => {
      const guion = claveShell + '\nBEGIN;\n' + escritura().map((s) => con_valores(s) + ';').join('\n') + '\nCOMMIT;\n';
      return (await shell([archivo], guion))[0];
    },
    'esquema último': async () => (await en_ultimo())[0],
    'esquema anterior': async () => (await en_anterior())[0],
  };
  const del_shell = new Set(['lectura shell', 'lote shell', 'escritura shell', 'esquema último', 'esquema anterior']);
  const t = Object.fromEntries(Object.keys(casos).map((k) => [k, []]));
  const azar = azar_sembrado(20261218);
  for (let v = 0; v <= vueltas; v++) {
    for (const nombre of barajar(Object.keys(casos), azar)) {
      let ms;
      try {
        ms = await casos[nombre](v);
      } catch (e) {
        if (!del_shell.has(nombre)) throw e;
        console.log(`${nombre}, vuelta ${v}: el shell falló, sin tiempo esta vuelta — ${e.message.trim()}`);
        continue;
      }
      if (v > 0) t[nombre].push(ms); // the first round warms up
    }
  }
  await puente.cerrar();

  /** The ratio of the two cases' medians against its aim; a case with no time is not measured. */
  let bien = true;
  const razon = (nombre, a, b, objetivo) => {
    if (t[a].length === 0 || t[b].length === 0) {
      bien = false;
      console.log(`${nombre}: sin medir (${t[a].length === 0 ? a : b} no dio ningún tiempo) — NO cumplido`);
      return;
    }
    const r = mediana(t[a]) / mediana(t[b]);
    if (r > objetivo) bien = false;
    console.log(`${nombre} ${r.toFixed(2)} (objetivo: a lo sumo ${objetivo.toFixed(2)}) — ${r <= objetivo ? 'cumplido' : 'NO cumplido'}`);
  };
  const ms = (k) => (t[k].length ? `${mediana(t[k]).toFixed(1)} ms` : 'sin medir');
  console.log(`${ASIENTOS} asientos mayorizados como los arma armar_asiento: puente ${ms('escritura puente')}, shell en una transacción ${ms('escritura shell')}`);
  razon('razón de escritura de asientos', 'escritura puente', 'escritura shell', 1.2);
  console.log(`${ASIENTOS} asientos sobre ${LINEAS} líneas: esquema ${MIGRACIONES.length} ${ms('esquema último')}, esquema ${MIGRACIONES.length - 1} ${ms('esquema anterior')}`);
  razon(`razón escritura esquema ${MIGRACIONES.length} / esquema ${MIGRACIONES.length - 1}:`, 'esquema último', 'esquema anterior', 1.1);
  console.log(`lectura de ${LINEAS} líneas: puente ${ms('lectura puente')} (${bytesPuente} bytes), shell .mode json ${ms('lectura shell')} (${bytesShell} bytes)`);
  console.log(`lote de ${LOTE} inserciones: puente ${ms('lote puente')}, shell en una transacción ${ms('lote shell')}`);
  razon('razón de lectura', 'lectura puente', 'lectura shell', 1.5);
  razon('razón de lote', 'lote puente', 'lote shell', 1.2);
  return bien;
}

principal()
  .then((bien) => {
    rmSync(tmp, { recursive: true, force: true });
    process.exit(bien ? 0 : 1);
  })
  .catch((e) => {
    console.error(e.message);
    rmSync(tmp, { recursive: true, force: true });
    process.exit(1);
  });
