// The store benchmark (see run): bridge against the sqlcipher shell on the same encrypted file.
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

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

/** Times the same posted entries on a book with every migration and on one without the newest, both
 * holding the same 100,000 lines, each sent as its release sends them; gives the two lists of
 * milliseconds. */
async function esquemas_comparados() {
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
  const tiempos = [[], []];
  for (let v = 0; v <= vueltas; v++) {
    for (let k = 0; k < 2; k++) {
      const guion = clave + '\nPRAGMA foreign_keys = ON;\nBEGIN;\n' +
        escritura().map((s) => con_valores(como_su_version[k](s)) + ';').join('\n') + '\nCOMMIT;\n';
      const [ms] = await shell([libros[k][0]], guion);
      if (v > 0) tiempos[k].push(ms);
    }
  }
  return tiempos;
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
  const lecturaShell = () => shell(['-cmd', claveShell, '-json', archivo, LECTURA_SHELL]);
  const [, muestra] = await lecturaPuente();
  const filas = JSON.parse(muestra).ok.length;
  if (filas !== LINEAS) throw new Error(`se leyeron ${filas} filas`);
  await lecturaShell();
  const lp = [], ls = [];
  let bytesPuente = 0, bytesShell = 0;
  for (let v = 0; v < vueltas; v++) {
    const [tp, linea] = await lecturaPuente();
    const [ts, b] = await lecturaShell();
    lp.push(tp);
    ls.push(ts);
    bytesPuente = linea.length;
    bytesShell = b;
  }

  // Batches: 10,000 inserts with parameters through the bridge; the same rows as literal inserts
  // in one transaction in the shell.
  const bp = [], bs = [];
  for (let v = 0; v <= vueltas; v++) {
    const mias = lote(v, 'p').map((f) => [insercion, f]);
    const [tp, linea] = await puente.llamar('cuenzo_ejecutar', { lote: mias });
    if (!linea.subarray(0, 40).toString().includes('"ok"')) throw new Error(`lote: ${linea.subarray(0, 300)}`);
    const guion = claveShell + '\nBEGIN;\n' +
      lote(v, 's').map((f) => `INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c, haber_c, detalle) VALUES (${f.map(comillas).join(', ')});`).join('\n') +
      '\nCOMMIT;\n';
    const [ts] = await shell([archivo], guion);
    if (v > 0) {  // the first round warms up
      bp.push(tp);
      bs.push(ts);
    }
  }
  // The real write shape: posted entries with their lines, each as `armar_asiento` builds it (insert
  // as a draft with the next number, advance the counter, insert the lines, post, which fires the
  // balance check), through the bridge; the same statements with their values as literals in one
  // transaction in the shell.
  const ep = [], es = [];
  for (let v = 0; v <= vueltas; v++) {
    const mias = escritura();
    const [tp, linea] = await puente.llamar('cuenzo_ejecutar', { lote: mias.map((s) => [s.sql, s.params]) });
    if (!linea.subarray(0, 40).toString().includes('"ok"')) throw new Error(`escritura: ${linea.subarray(0, 300)}`);
    const guion = claveShell + '\nBEGIN;\n' + escritura().map((s) => con_valores(s) + ';').join('\n') + '\nCOMMIT;\n';
    const [ts] = await shell([archivo], guion);
    if (v > 0) {
      ep.push(tp);
      es.push(ts);
    }
  }
  await puente.cerrar();

  // What the schema's indexes cost the writes: the same posted entries, in one transaction in the
  // shell, on two books of the same rows, one with every migration and one without the newest.
  const [v_ultima, v_anterior] = await esquemas_comparados();
  const rv = mediana(v_ultima) / mediana(v_anterior);

  const [mep, mes] = [ep, es].map(mediana);
  const re = mep / mes;
  console.log(`${ASIENTOS} asientos mayorizados como los arma armar_asiento: puente ${mep.toFixed(1)} ms, shell en una transacción ${mes.toFixed(1)} ms`);
  console.log(`razón de escritura de asientos ${re.toFixed(2)} (objetivo: a lo sumo 1.20) — ${re <= 1.2 ? 'cumplido' : 'NO cumplido'}`);
  console.log(`${ASIENTOS} asientos sobre ${LINEAS} líneas: esquema ${MIGRACIONES.length} ${mediana(v_ultima).toFixed(1)} ms, esquema ${MIGRACIONES.length - 1} ${mediana(v_anterior).toFixed(1)} ms`);
  console.log(`razón escritura esquema ${MIGRACIONES.length} / esquema ${MIGRACIONES.length - 1}: ${rv.toFixed(2)} (objetivo: a lo sumo 1.10) — ${rv <= 1.1 ? 'cumplido' : 'NO cumplido'}`);

  const [mlp, mls, mbp, mbs] = [lp, ls, bp, bs].map(mediana);
  const rl = mlp / mls, rb = mbp / mbs;
  console.log(`lectura de ${LINEAS} líneas: puente ${mlp.toFixed(1)} ms (${bytesPuente} bytes), shell .mode json ${mls.toFixed(1)} ms (${bytesShell} bytes)`);
  console.log(`lote de ${LOTE} inserciones: puente ${mbp.toFixed(1)} ms, shell en una transacción ${mbs.toFixed(1)} ms`);
  console.log(`razón de lectura ${rl.toFixed(2)} (objetivo: a lo sumo 1.50) — ${rl <= 1.5 ? 'cumplido' : 'NO cumplido'}`);
  console.log(`razón de lote ${rb.toFixed(2)} (objetivo: a lo sumo 1.20) — ${rb <= 1.2 ? 'cumplido' : 'NO cumplido'}`);
  return rl <= 1.5 && rb <= 1.2 && re <= 1.2 && rv <= 1.1;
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
