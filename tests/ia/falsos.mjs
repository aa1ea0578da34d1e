// Helpers of the AI tests through the bridge: a test folder with its own HOME, TMPDIR and PATH, fake
// `claude` and `codex` programs written as shell scripts, and checks that no process is left.
import assert from 'node:assert/strict';
import { chmodSync, chownSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { Puente, carpetaPrueba, ejecutable } from '../puente/puente.mjs';

// A test folder outside every folder the codex sandbox hides as a whole (the temporary and home
// folders), so that only the sandbox's own rules keep the program out of it: beside the build, or in
// /var/tmp when the build itself lies in the temporary folder (a checkout in /tmp).
function carpetaPruebaExpuesta(t) {
  const junto = dirname(realpathSync(ejecutable));
  const base = junto === '/tmp' || junto.startsWith('/tmp/') ? '/var/tmp' : junto;
  const carpeta = mkdtempSync(join(base, 'prueba-ia-'));
  writeFileSync(join(carpeta, '.ardel-cuenzo-prueba'), '');
  t.after(() => rmSync(carpeta, { recursive: true, force: true }));
  return carpeta;
}

// The unprivileged user that tests run as where the system's own rights are at stake (root may read
// and remove anything).
export const NADIE = 65534;

// A bridge in test mode whose children find only the fakes of this test. `expuesta`: the test folder
// lies outside the temporary folder. `comun`: when the tests run as root, the bridge and its children
// run as the user NADIE, owner of the test folder. `antes`: the command line that starts the bridge.
export function puenteIa(t, extra = {}, { expuesta = false, comun = false, antes = [] } = {}) {
  const prueba = expuesta ? carpetaPruebaExpuesta(t) : carpetaPrueba(t);
  const casa = join(prueba, 'casa');
  const tmp = join(prueba, 'tmp');
  mkdirSync(casa);
  mkdirSync(tmp);
  const comoNadie = comun && process.geteuid() === 0;
  if (comoNadie) {
    for (const ruta of [prueba, casa, tmp, join(prueba, '.ardel-cuenzo-prueba')]) chownSync(ruta, NADIE, NADIE);
  }
  const entorno = {
    ARDEL_CUENZO_PRUEBA: prueba,
    HOME: casa,
    TMPDIR: tmp,
    PATH: '/usr/bin:/bin',
    http_proxy: undefined,
    https_proxy: undefined,
    HTTPS_PROXY: undefined,
    ALL_PROXY: undefined,
    all_proxy: undefined,
    ...extra,
  };
  const puente = new Puente(entorno, comoNadie ? { uid: NADIE, gid: NADIE, antes } : { antes });
  const pids = [];
  t.after(async () => {
    puente.proceso.kill();
    await puente.salida;
    // Every process a fake started (it writes its pid into a file named *.pid) is gone.
    for (const archivo of pids) assert_sin_proceso(archivo);
  });
  let id = 0;
  return {
    puente,
    prueba,
    casa,
    tmp,
    datos: join(prueba, 'datos'),
    // Calls a command: the result, or throws with the error text.
    async llamar(comando, args = {}) {
      const r = await puente.llamar(++id, comando, args);
      if ('error' in r) throw new Error(r.error);
      return r.ok;
    },
    async error(comando, args = {}) {
      const r = await puente.llamar(++id, comando, args);
      return r.error;
    },
    // A fake program at `ruta` (relative to HOME) running `guion`, owned like HOME.
    falso(ruta, guion) {
      const archivo = join(casa, ruta);
      const creada = mkdirSync(dirname(archivo), { recursive: true });
      writeFileSync(archivo, '#!/bin/sh\n' + guion + '\n');
      chmodSync(archivo, 0o755);
      if (comoNadie) {
        for (let c = creada && dirname(archivo); c && c.length >= creada.length; c = dirname(c)) chownSync(c, NADIE, NADIE);
        chownSync(archivo, NADIE, NADIE);
      }
      return archivo;
    },
    // A fake codex that answers a question with the build's test helper `ayudante` (a path), copied
    // beside it so that the sandbox shows it, run as `ayudante ...argumentos ANSWER-FILE`; then the
    // question, which the sandbox must run: the helper's "attempt outcome" lines as an object.
    async intentosDe(ayudante, argumentos) {
      const codex = this.falso('.codex/bin/codex', `case "$1" in --version) echo 1; exit 0;; esac
cat > /dev/null
exec "$(dirname "$0")/${basename(ayudante)}" ${argumentos.join(' ')} "\${11}"`);
      const copia = join(dirname(codex), basename(ayudante));
      copyFileSync(ayudante, copia);
      chmodSync(copia, 0o755);
      if (comoNadie) chownSync(copia, NADIE, NADIE);
      const r = await this.llamar('cuenzo_ia_preguntar', { programa: 'codex', texto: 'hola' });
      assert.doesNotMatch(this.bitacora(), /sin encierro/, 'the sandbox must start on this computer');
      assert.equal(r.estado, 'disponible', this.bitacora());
      return Object.fromEntries(r.texto.split('\n').map((l) => l.split(' ')));
    },
    // A pid file to check after the test.
    pid(nombre) {
      const archivo = join(prueba, nombre + '.pid');
      pids.push(archivo);
      return archivo;
    },
    bitacora() {
      const archivo = join(prueba, 'datos', 'bitacora.log');
      return existsSync(archivo) ? readFileSync(archivo, 'utf8') : '';
    },
    carpetasTrabajo() {
      return readdirSync(tmp).filter((n) => n.startsWith('ardel-cuenzo-ia-'));
    },
  };
}

export function vive(pid) {
  try {
    const estado = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return estado.slice(estado.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

function assert_sin_proceso(archivo) {
  if (!existsSync(archivo)) return;
  for (const pid of readFileSync(archivo, 'utf8').split(/\s+/).filter(Boolean)) {
    if (vive(Number(pid))) {
      process.kill(Number(pid), 'SIGKILL');
      throw new Error(`a process was left behind: ${pid} (${archivo})`);
    }
  }
}

export const esperar = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Polls `fn` until it answers something true, at most `ms`.
export async function hasta(fn, ms = 10000, paso = 50) {
  const fin = Date.now() + ms;
  for (;;) {
    const valor = await fn();
    if (valor) return valor;
    if (Date.now() > fin) throw new Error('the condition did not hold in time');
    await esperar(paso);
  }
}
