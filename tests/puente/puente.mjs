// Drives build/ardel-cuenzo-puente for tests: start it with an environment, send JSON lines, wait
// for the answers by id and for the exit.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const raiz = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const ejecutable = join(process.env.CUENZO_BUILD || join(raiz, 'build'), 'ardel-cuenzo-puente');

// A temporary folder removed when the test ends.
export function carpetaTemporal(t, nombre = 'cuenzo-puente-') {
  const carpeta = mkdtempSync(join(tmpdir(), nombre));
  t.after(() => rmSync(carpeta, { recursive: true, force: true }));
  return carpeta;
}

// A test folder with its marker.
export function carpetaPrueba(t) {
  const carpeta = carpetaTemporal(t, 'cuenzo-prueba-');
  writeFileSync(join(carpeta, '.ardel-cuenzo-prueba'), '');
  return carpeta;
}

// Tests of the store and the keyring need the Secret Service; without it they fail, never skip
// (scripts/probar runs them under scripts/con-llavero, which gives a private unlocked keyring).
export function exigirLlavero() {
  assert.ok(process.env.DBUS_SESSION_BUS_ADDRESS, 'needs the Secret Service: run under scripts/con-llavero');
  assert.notEqual(spawnSync('secret-tool', ['--version']).status, null, 'needs secret-tool (package libsecret-tools)');
}

export class Puente {
  // entorno: variables added to (or, with undefined, removed from) a clean copy of this environment;
  // proceso: further options of the spawn (such as the uid and gid to run as), and `antes`, a command
  // line that starts the bridge as its last argument.
  constructor(entorno = {}, { antes = [], ...proceso } = {}) {
    const env = { ...process.env };
    delete env.ARDEL_CUENZO_PRUEBA;
    delete env.ARDEL_CUENZO_PRUEBA_PASO;
    for (const [k, v] of Object.entries(entorno)) {
      if (v === undefined) delete env[k];
      else env[k] = v;
    }
    const [orden, ...argumentos] = [...antes, ejecutable];
    this.proceso = spawn(orden, argumentos, { ...proceso, env, stdio: ['pipe', 'pipe', 'pipe'] });
    this.lineas = [];
    this.analizadas = [];
    this.esperas = [];
    this.stderr = '';
    // The pieces of the line still open: each chunk is searched once, so a line of many megabytes
    // (an attachment's content) arrives in linear time.
    let partes = [];
    this.proceso.stdout.setEncoding('utf8');
    this.proceso.stdout.on('data', (trozo) => {
      let desde = 0;
      let fin;
      while ((fin = trozo.indexOf('\n', desde)) >= 0) {
        partes.push(trozo.slice(desde, fin));
        this.lineas.push(partes.join(''));
        partes = [];
        desde = fin + 1;
        this.avisar();
      }
      if (desde < trozo.length) partes.push(trozo.slice(desde));
    });
    this.proceso.stderr.setEncoding('utf8');
    this.proceso.stderr.on('data', (t) => (this.stderr += t));
    this.salida = new Promise((ok) => this.proceso.on('close', (codigo) => ok(codigo)));
    this.proceso.stdin.on('error', () => {});
  }

  avisar() {
    for (const espera of [...this.esperas]) espera();
  }

  // The answers parsed, in order of arrival (each line parsed once).
  respuestas() {
    while (this.analizadas.length < this.lineas.length) this.analizadas.push(JSON.parse(this.lineas[this.analizadas.length]));
    return [...this.analizadas];
  }

  escribirLinea(texto) {
    this.proceso.stdin.write(texto + '\n');
  }

  enviar(objeto) {
    this.escribirLinea(JSON.stringify(objeto));
  }

  // Resolves with the first answer whose id equals `id` (compared as JSON).
  respuesta(id, msLimite = 10000) {
    const clave = JSON.stringify(id);
    return new Promise((ok, mal) => {
      const buscar = () => {
        const hallada = this.respuestas().find((r) => JSON.stringify(r.id) === clave);
        if (hallada) {
          this.esperas = this.esperas.filter((e) => e !== buscar);
          clearTimeout(reloj);
          ok(hallada);
        }
      };
      const reloj = setTimeout(() => {
        this.esperas = this.esperas.filter((e) => e !== buscar);
        mal(new Error(`sin respuesta para ${clave}; stderr: ${this.stderr}`));
      }, msLimite);
      this.esperas.push(buscar);
      buscar();
    });
  }

  // Sends a command and waits for its answer.
  async llamar(id, comando, args) {
    const pedido = { id, comando };
    if (args !== undefined) pedido.args = args;
    this.enviar(pedido);
    return this.respuesta(id);
  }

  // Closes the input and waits for the exit status.
  async cerrar() {
    this.proceso.stdin.end();
    return this.salida;
  }
}
