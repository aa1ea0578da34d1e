// The real window of the benchmarks that drive it: the program on a test folder's books under a
// WebKitWebDriver of its own, in a home of its own, as the end-to-end walks drive it.
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, openSync } from 'node:fs';
import { join } from 'node:path';

import { SesionWebDriver } from '../tests/e2e/lib/cliente_webdriver.mjs';

/** A free port on the loopback. */
export const puerto_libre = () =>
  Number(spawnSync('node', ['-e', 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close();});'],
    { encoding: 'utf8' }).stdout.trim());

/**
 * Starts `programa` on the books of the test folder `carpeta` under its own WebKitWebDriver, with its
 * home, data, cache and settings folders under `hogar` and the driver's messages in `registro`. Gives
 * the session (its `driver` the driver's process id) and the driver's process, which the caller ends.
 */
export async function abrir_ventana_prueba({ programa, carpeta, hogar, registro }) {
  const puerto = puerto_libre();
  for (const d of ['home', 'datos', 'cache', 'config']) mkdirSync(join(hogar, d), { recursive: true });
  const driver = spawn('WebKitWebDriver', [`--port=${puerto}`, '--host=127.0.0.1'], {
    env: { ...process.env, ARDEL_CUENZO_PRUEBA: carpeta, HOME: join(hogar, 'home'), XDG_DATA_HOME: join(hogar, 'datos'),
      XDG_CACHE_HOME: join(hogar, 'cache'), XDG_CONFIG_HOME: join(hogar, 'config') },
    stdio: ['ignore', 'ignore', openSync(registro, 'w')],
  });
  const w = new SesionWebDriver(puerto);
  w.driver = driver.pid;
  try {
    await w.abrir(programa);
  } catch (e) {
    driver.kill();
    throw e;
  }
  return { w, driver };
}
