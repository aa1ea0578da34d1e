// Whether the codex sandbox can start on this computer, for the sandbox's tests. The assistant needs the
// sandbox, so under the whole test run (make test: CUENZO_PRUEBA_COMPLETA=1; a CI: CI set) a computer
// where bubblewrap cannot start fails those tests, naming why and the kernel's settings on user
// namespaces; a developer's partial run skips them, saying so. Installed is not enough: bubblewrap
// starts without privileges only where the kernel lets an ordinary user make a user namespace.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { accessSync, constants, existsSync, readFileSync } from 'node:fs';
import { NADIE } from './falsos.mjs';

const BWRAP = '/usr/bin/bwrap';

export function pruebaCompleta(entorno = process.env) {
  const ci = entorno.CI;
  return entorno.CUENZO_PRUEBA_COMPLETA === '1' || (!!ci && ci !== 'false' && ci !== '0');
}

// The settings of this kernel that allow or forbid unprivileged user namespaces, with their values.
function ajustesNucleo() {
  return [
    ['user.max_user_namespaces', '/proc/sys/user/max_user_namespaces'],
    ['kernel.unprivileged_userns_clone', '/proc/sys/kernel/unprivileged_userns_clone'],
    ['kernel.apparmor_restrict_unprivileged_userns', '/proc/sys/kernel/apparmor_restrict_unprivileged_userns'],
  ].filter(([, ruta]) => existsSync(ruta)).map(([nombre, ruta]) => `${nombre} = ${readFileSync(ruta, 'utf8').trim()}`);
}

// Why bubblewrap (at `bwrap`) cannot start a sandbox with a user namespace of its own here, as the user
// running the tests and, when that is root, as an ordinary user (the one the tests run the bridge as);
// null when it can. Asked once for each program.
const motivos = new Map();
export function porQueNoArranca(bwrap = BWRAP) {
  if (!motivos.has(bwrap)) motivos.set(bwrap, probar(bwrap));
  return motivos.get(bwrap);
}

function probar(bwrap) {
  try {
    accessSync(bwrap, constants.X_OK);
  } catch (e) {
    return `bubblewrap no está instalado o no se ejecuta (${bwrap}: ${e.code}; paquete bubblewrap)`;
  }
  const linea = ['--unshare-user', '--unshare-pid', '--ro-bind', '/', '/', '--dev', '/dev', '--proc', '/proc', '/bin/true'];
  const comoQuien = process.geteuid() === 0 ? [['root', {}], ['un usuario común', { uid: NADIE, gid: NADIE }]] : [['este usuario', {}]];
  for (const [quien, opciones] of comoQuien) {
    const r = spawnSync(bwrap, linea, { ...opciones, cwd: '/', encoding: 'utf8', timeout: 10000 });
    if (r.status === 0) continue;
    const dice = (r.error?.message ?? r.stderr ?? '').trim().split('\n')[0] || `estado ${r.status ?? r.signal}`;
    return `bubblewrap no arranca como ${quien} (${dice}); los espacios de usuarios sin privilegios ` +
      `deben estar permitidos: ${ajustesNucleo().join(', ') || 'este núcleo no dice sus ajustes'}`;
  }
  return null;
}

// Whether the sandbox can start here. When it cannot, the whole test run fails the calling test with the
// reason; a partial run warns and answers false.
export function encierroPosible(entorno = process.env, bwrap = BWRAP) {
  const por = porQueNoArranca(bwrap);
  if (por === null) return true;
  const texto = `el encierro de codex no arranca aquí: ${por}`;
  assert.ok(!pruebaCompleta(entorno), `${texto} (bajo make test el asistente necesita el encierro)`);
  console.warn(`# ${texto} (fuera de make test: lo que necesita el encierro se omite)`);
  return false;
}

// Inside a test that needs the sandbox: `encierroPosible`, and when it is not, the test is marked skipped
// with the reason.
export function conEncierro(t) {
  if (encierroPosible()) return true;
  t.skip(`el encierro de codex no arranca aquí: ${porQueNoArranca()}`);
  return false;
}
