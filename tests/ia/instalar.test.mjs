// Installs through the real bridge against a loopback HTTPS server with a throw-away certificate; the
// download addresses point at it through the test-mode variables. Nothing leaves 127.0.0.1.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { createServer } from 'node:https';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { puenteIa, esperar, hasta } from './falsos.mjs';

const MIEMBRO = 'codex-x86_64-unknown-linux-musl';
const ARCHIVO = MIEMBRO + '.tar.gz';
const sha256 = (datos) => createHash('sha256').update(datos).digest('hex');

let servidor, base, certificado, obra;
const rutas = new Map(); // path -> { cuerpo, sinLargo, pausa, goteo (ms between single bytes) }

before(async () => {
  if (process.arch !== 'x64') return;
  obra = mkdtempSync(join(tmpdir(), 'cuenzo-ia-servidor-'));
  certificado = join(obra, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', join(obra, 'clave.pem'),
    '-out', certificado, '-days', '1', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'],
  { stdio: 'ignore' });
  servidor = createServer({ key: readFileSync(join(obra, 'clave.pem')), cert: readFileSync(certificado) },
    async (pedido, respuesta) => {
      const ruta = rutas.get(new URL(pedido.url, 'https://x').pathname);
      if (!ruta) {
        respuesta.writeHead(404).end('no');
        return;
      }
      if (ruta.redirigir) {
        respuesta.writeHead(302, { Location: ruta.redirigir }).end();
        return;
      }
      const cuerpo = Buffer.from(ruta.cuerpo);
      respuesta.writeHead(200, ruta.sinLargo ? {} : { 'Content-Length': cuerpo.length });
      if (pedido.method === 'HEAD') {
        respuesta.end();
        return;
      }
      const trozo = ruta.goteo ? 1 : ruta.pausa ? 16384 : cuerpo.length || 1;
      for (let i = 0; i < cuerpo.length; i += trozo) {
        if (respuesta.destroyed) return;
        respuesta.write(cuerpo.subarray(i, i + trozo));
        if (ruta.pausa || ruta.goteo) await esperar(ruta.pausa ?? ruta.goteo);
      }
      respuesta.end();
    });
  await new Promise((ok) => servidor.listen(0, '127.0.0.1', ok));
  base = `https://127.0.0.1:${servidor.address().port}`;
  // Bounded: the server stops by itself whatever happens to the tests.
  setTimeout(() => servidor.close(), 120000).unref();
});

after(() => {
  servidor?.closeAllConnections();
  servidor?.close();
  if (obra) rmSync(obra, { recursive: true, force: true });
});

function puenteInstalar(t, escenario, extra = {}) {
  return puenteIa(t, {
    ...extra,
    CURL_CA_BUNDLE: certificado,
    ARDEL_CUENZO_PRUEBA_IA_CLAUDE: `${base}/${escenario}/claude-code-releases`,
    ARDEL_CUENZO_PRUEBA_IA_CODEX: `${base}/${escenario}/openai/codex/releases/latest/download`,
    ARDEL_CUENZO_PRUEBA_IA_CODEX_LANZAMIENTO: `${base}/${escenario}/repos/openai/codex/releases/latest`,
  });
}

// Starts an install and polls until it ends; the phases seen, in order, and the last progress.
async function instalar(ia, programa) {
  assert.equal(await ia.llamar('cuenzo_ia_instalar', { programa }), null);
  const fases = [];
  let ultimo;
  await hasta(async () => {
    ultimo = await ia.llamar('cuenzo_ia_instalacion');
    if (fases.at(-1) !== ultimo.fase) fases.push(ultimo.fase);
    return ultimo.fase === 'listo' || ultimo.fase === 'fallo';
  }, 30000, 20);
  return { fases, ultimo };
}

function lineasInstalar(ia) {
  return ia.bitacora().split('\n').filter((l) => l.includes('[ia] instalar '));
}

// A claude installer that puts a fake claude where the search finds it.
const INSTALADOR = `#!/bin/sh
[ "$1" = install ] || exit 9
mkdir -p "$HOME/.local/bin"
printf '#!/bin/sh\\necho 2.1.14\\n' > "$HOME/.local/bin/claude"
chmod 755 "$HOME/.local/bin/claude"
# padding so the download takes a few pieces
: ${'x'.repeat(200000)}
`;

function servirClaude(escenario, { version = '2.1.14\n', huella, instalador = INSTALADOR, pausa } = {}) {
  const raiz = `/${escenario}/claude-code-releases`;
  rutas.set(`${raiz}/latest`, { cuerpo: version });
  rutas.set(`${raiz}/2.1.14/manifest.json`, {
    cuerpo: JSON.stringify({ version: '2.1.14', platforms: { 'linux-x64': { checksum: huella ?? sha256(instalador) } } }),
  });
  rutas.set(`${raiz}/2.1.14/linux-x64/claude`, { cuerpo: instalador, pausa });
}

// A codex archive made with tar from a staging folder; `preparar` fills the folder.
function archivoCodex(preparar) {
  const carpeta = mkdtempSync(join(obra, 'paquete-'));
  preparar(carpeta);
  const archivo = join(obra, `codex-${readdirSync(obra).length}.tar.gz`);
  execFileSync('/usr/bin/tar', ['-czf', archivo, '-C', carpeta, ...readdirSync(carpeta)]);
  return readFileSync(archivo);
}

function servirCodex(escenario, paquete, huella = `sha256:${sha256(paquete)}`) {
  rutas.set(`/${escenario}/repos/openai/codex/releases/latest`, {
    cuerpo: JSON.stringify({ tag_name: 'rust-v0.1.0', assets: [
      { name: 'otro.tar.gz', digest: `sha256:${'0'.repeat(64)}` },
      { name: ARCHIVO, ...(huella ? { digest: huella } : {}) }] }),
  });
  rutas.set(`/${escenario}/openai/codex/releases/latest/download/${ARCHIVO}`, { cuerpo: paquete });
}

const codexBueno = () => archivoCodex((c) => {
  writeFileSync(join(c, MIEMBRO), '#!/bin/sh\necho "codex-cli 0.1.0"\n');
  chmodSync(join(c, MIEMBRO), 0o755);
  writeFileSync(join(c, 'LEEME'), 'otro miembro que no debe salir del paquete');
});

const opciones = { skip: process.arch !== 'x64' && 'the fixtures name the x86_64 builds' };

test('claude installs from the published build and its checksum', opciones, async (t) => {
  servirClaude('claude-bien', { pausa: 30 });
  const ia = puenteInstalar(t, 'claude-bien');
  assert.equal(await ia.llamar('cuenzo_ia_instalacion'), null);
  assert.equal(await ia.llamar('cuenzo_ia_instalar', { programa: 'claude' }), null);
  // While claude downloads, a second install does nothing, whichever program it names.
  const durante = await hasta(async () => {
    const p = await ia.llamar('cuenzo_ia_instalacion');
    return p.hechos > 0 && p.hechos < p.total ? p : null;
  }, 10000, 10);
  assert.deepEqual(Object.keys(durante), ['programa', 'fase', 'hechos', 'total']);
  assert.equal(durante.fase, 'descargando');
  assert.equal(durante.total, Buffer.byteLength(INSTALADOR));
  assert.equal(await ia.llamar('cuenzo_ia_instalar', { programa: 'codex' }), null);
  assert.equal((await ia.llamar('cuenzo_ia_instalacion')).programa, 'claude');
  const { fases, ultimo } = await instalar(ia, 'claude'); // a no-op call while running, then the polling
  // "preparando" lasts only the installer's run; the poll may miss it, never see it out of order.
  assert.deepEqual(fases.filter((f) => f !== 'descargando'), fases.includes('preparando') ? ['preparando', 'listo'] : ['listo']);
  assert.deepEqual(ultimo, { programa: 'claude', fase: 'listo', hechos: durante.total, total: durante.total });
  assert.deepEqual(lineasInstalar(ia).map((l) => l.slice(l.indexOf('[ia]'))), ['[ia] instalar claude: listo']);
  assert.ok(existsSync(join(ia.casa, '.local/bin/claude')));
  assert.deepEqual(readdirSync(join(ia.datos, 'programas')), []);
  assert.equal((await ia.llamar('cuenzo_ia_estado', { programa: 'claude' })).version, '2.1.14');
});

test('codex installs only after its archive matches the published digest', opciones, async (t) => {
  servirCodex('codex-bien', codexBueno());
  const ia = puenteInstalar(t, 'codex-bien');
  const { ultimo } = await instalar(ia, 'codex');
  assert.equal(ultimo.fase, 'listo', ia.bitacora());
  assert.deepEqual(lineasInstalar(ia).map((l) => l.slice(l.indexOf('[ia]'))), ['[ia] instalar codex: listo']);
  assert.equal(readFileSync(join(ia.casa, '.codex/bin/codex'), 'utf8'), '#!/bin/sh\necho "codex-cli 0.1.0"\n');
  assert.deepEqual(readdirSync(join(ia.datos, 'programas')), []);
});

test('failed installs: one log line each, nothing left behind, nothing run', opciones, async (t) => {
  const secreto = join(mkdtempSync(join(obra, 'victima-')), 'clave-privada');
  writeFileSync(secreto, 'no tocar');
  chmodSync(secreto, 0o600);
  const casos = [
    ['claude', 'c-huella', () => servirClaude('c-huella', { huella: sha256('otra cosa') }),
      'la descarga de Claude no coincide con la huella publicada'],
    ['claude', 'c-version', () => servirClaude('c-version', { version: 'v2.1.14' }),
      'el servicio de descargas de Claude no contestó una versión'],
    ['claude', 'c-huella-corta', () => servirClaude('c-huella-corta', { huella: 'a'.repeat(63) }),
      'el manifiesto no trae la huella de esta computadora'],
    ['claude', 'c-instalador', () => servirClaude('c-instalador', { instalador: '#!/bin/sh\necho se rompió >&2\nexit 1\n' }),
      'la preparación de Claude no terminó bien: se rompió\n'],
    ['claude', 'c-grande', () => rutas.set('/c-grande/claude-code-releases/latest', { cuerpo: Buffer.alloc(1048577 + 65536, 48), sinLargo: true, pausa: 1 }),
      'la descarga falló: el archivo pasa del tamaño permitido'],
    ['claude', 'c-http', () => rutas.set('/c-http/claude-code-releases/latest', { redirigir: 'http://127.0.0.1:9/latest' }),
      /^la descarga falló: curl: \(1\)/],
    ['codex', 'x-huella', () => servirCodex('x-huella', codexBueno(), `sha256:${'1'.repeat(64)}`),
      'la descarga de ChatGPT no coincide con la huella publicada'],
    ['codex', 'x-sin-huella', () => servirCodex('x-sin-huella', codexBueno(), null),
      'el servicio de descargas de ChatGPT no publicó la huella del paquete'],
    ['codex', 'x-enlace', () => servirCodex('x-enlace', archivoCodex((c) => symlinkSync(secreto, join(c, MIEMBRO)))),
      'el paquete de ChatGPT no traía el programa esperado'],
    ['codex', 'x-sin-miembro', () => servirCodex('x-sin-miembro', archivoCodex((c) => writeFileSync(join(c, 'LEEME'), 'x'))),
      'el paquete de ChatGPT no traía el programa esperado'],
    ['codex', 'x-no-contesta', () => servirCodex('x-no-contesta', archivoCodex((c) => {
      writeFileSync(join(c, MIEMBRO), '#!/bin/sh\nexit 1\n');
    })), 'el programa de ChatGPT instalado no contestó'],
  ];
  for (const [programa, escenario, servir, esperado] of casos) {
    await t.test(escenario, async (t2) => {
      servir();
      const ia = puenteInstalar(t2, escenario);
      const { ultimo } = await instalar(ia, programa);
      assert.equal(ultimo.fase, 'fallo');
      const lineas = lineasInstalar(ia);
      assert.equal(lineas.length, 1, lineas.join('\n'));
      const texto = lineas[0].slice(lineas[0].indexOf(`instalar ${programa}: `) + `instalar ${programa}: `.length);
      if (esperado instanceof RegExp) assert.match(texto, esperado);
      else assert.equal(texto.trimEnd(), esperado.trimEnd()); // the log writes a line feed as a blank
      assert.deepEqual(readdirSync(join(ia.datos, 'programas')), []);
      assert.ok(!existsSync(join(ia.casa, '.codex/bin/codex')));
      assert.ok(!existsSync(join(ia.casa, '.local/bin/claude')));
    });
  }
  assert.equal((await import('node:fs')).statSync(secreto).mode & 0o777, 0o600);
});

test('a trickling download ends at its lowest speed or at its time limit, and says which', opciones, async (t) => {
  const casos = [
    ['lenta', 100, { VELOCIDAD: '1000', VENTANA_S: '1', MAXIMA_S: '60' },
      'la descarga falló: trajo menos de 1000 bytes por segundo durante 1 s', [1000, 10000]],
    ['larga', 4, { VELOCIDAD: '1', VENTANA_S: '1', MAXIMA_S: '2' },
      'la descarga falló: superó su tiempo máximo de 2 s', [2000, 10000]],
  ];
  for (const [escenario, goteo, limites, esperado, [desde, hastaMs]] of casos) {
    await t.test(escenario, async (t2) => {
      rutas.set(`/${escenario}/claude-code-releases/latest`, { cuerpo: '2'.repeat(100000), goteo });
      const extra = Object.fromEntries(Object.entries(limites).map(([k, v]) => [`ARDEL_CUENZO_PRUEBA_IA_DESCARGA_${k}`, v]));
      const ia = puenteInstalar(t2, escenario, extra);
      const inicio = Date.now();
      const { ultimo } = await instalar(ia, 'claude');
      const tardo = Date.now() - inicio;
      assert.equal(ultimo.fase, 'fallo');
      const lineas = lineasInstalar(ia);
      assert.deepEqual(lineas.map((l) => l.slice(l.indexOf('[ia]'))), [`[ia] instalar claude: ${esperado}`]);
      assert.ok(tardo >= desde && tardo < hastaMs, `${tardo} ms`);
      assert.deepEqual(readdirSync(join(ia.datos, 'programas')), []);
    });
  }
});
