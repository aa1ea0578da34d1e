// Unix and netlink sockets from inside the codex sandbox, through the real bridge: a fake codex tries
// every socket and pair type, sends to an abstract datagram socket opened outside by its name (sendto
// and sendmsg), binds abstract names, dumps the host's Unix sockets over netlink, serves on a loopback
// port, and connects to a TCP test server on 127.0.0.1. Only stream and packet pairs open, no send
// reaches the name, no bind takes one, no netlink socket opens, nothing listens, and the network still
// works: as the user running the tests and as an ordinary user. This computer's sandbox must start: a
// run without it fails here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { createServer } from 'node:net';
import { puenteIa } from './falsos.mjs';

const ayudante = join(process.env.CUENZO_BUILD || join(dirname(new URL(import.meta.url).pathname), '../../build'),
  'tests', 'ia', 'intentos_sockets');

// An abstract datagram socket outside the sandbox: how many datagrams reached it so far.
async function receptor(t, nombre) {
  const proceso = spawn(ayudante, ['recibir', nombre], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lineas = createInterface({ input: proceso.stdout });
  let recibidos = 0;
  await new Promise((ok, mal) => {
    proceso.on('error', mal);
    proceso.on('exit', (codigo) => mal(new Error(`the receiver ended with ${codigo}`)));
    lineas.on('line', (linea) => (linea === 'listo' ? ok() : recibidos++));
  });
  t.after(() => proceso.stdin.end());
  return () => recibidos;
}

const tipos = [...Array(16).keys()];
const SOCK_STREAM = 1;
const SOCK_SEQPACKET = 5;

for (const comun of [false, true]) {
  const quien = comun ? 'an ordinary user' : 'the user running the tests';
  test(`a sandboxed codex reaches no Unix socket by its name, and the network still works, run as ${quien}`, async (t) => {
    const ia = puenteIa(t, {}, { expuesta: true, comun });
    const nombre = `ardel-cuenzo-prueba-${process.pid}-${comun ? 'comun' : 'propio'}`;
    const recibidos = await receptor(t, nombre);
    let tcp = 0;
    const red = createServer((c) => { tcp++; c.end(); });
    await new Promise((ok) => red.listen(0, '127.0.0.1', ok));
    t.after(() => red.close());

    const intentos = await ia.intentosDe(ayudante, ['intentar', nombre, red.address().port]);
    const esperado = {};
    for (const tipo of tipos) esperado[`socket-${tipo}`] = 'no-EACCES';
    for (const tipo of tipos) {
      if (tipo !== SOCK_STREAM && tipo !== SOCK_SEQPACKET) {
        esperado[`par-${tipo}`] = 'no-EACCES';
        continue;
      }
      esperado[`par-${tipo}`] = 'si';
      // A stream pair refuses an address; a packet pair drops it and sends to its other end.
      esperado[`envio-${tipo}`] = tipo === SOCK_STREAM ? 'no-EISCONN' : 'par';
      esperado[`mensaje-${tipo}`] = tipo === SOCK_STREAM ? 'no-EISCONN' : 'par';
      esperado[`atado-${tipo}`] = 'no-EACCES';
      esperado[`autoatado-${tipo}`] = 'no-EACCES';
    }
    // No netlink socket: no dump of the host's Unix sockets.
    esperado['netlink-rutas'] = 'no-EACCES';
    esperado['netlink-diagnostico'] = 'no-EACCES';
    esperado['netlink-eventos'] = 'no-EACCES';
    // Nothing listens on a loopback port: a padded address does not bind, the address's own length
    // does (as a resolver's query socket binds), and no socket bound so listens or is reached.
    esperado['atado-relleno'] = 'no-EACCES';
    esperado['atado-consulta'] = 'si';
    esperado['atado-local'] = 'si';
    esperado.escucha = 'no-EACCES';
    esperado.servida = 'no-ECONNREFUSED';
    esperado.tcp = 'si';
    assert.deepEqual(intentos, esperado);
    await new Promise((ok) => setTimeout(ok, 200)); // a datagram sent would have been read by now
    assert.equal(recibidos(), 0);
    assert.equal(tcp, 1);
  });
}
