// scripts/fuente-retroportes over fake apt folders: the backports source takes the archive address and
// the signing key of the machine's own bookworm source, in either file form, and refuses without one.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const raiz = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const programa = join(raiz, "scripts", "fuente-retroportes");

/** Runs the script over a root holding the given files (paths under etc/apt). */
function correr(archivos) {
  const base = mkdtempSync(join(tmpdir(), "cuenzo-fuentes-"));
  try {
    mkdirSync(join(base, "etc/apt/sources.list.d"), { recursive: true });
    for (const [ruta, texto] of Object.entries(archivos)) writeFileSync(join(base, "etc/apt", ruta), texto);
    const r = spawnSync(programa, [base], { encoding: "utf8" });
    return { rc: r.status, salida: r.stdout, error: r.stderr };
  } finally {
    rmSync(base, { recursive: true, force: true });
  }
}

const fuente = (uris, firma) =>
  `Types: deb\nURIs: ${uris}\n${firma === undefined ? "" : `Signed-By: ${firma}\n`}Suites: bookworm-backports\nComponents: main\n`;

test("a deb822 source on a local mirror gives its address and key", () => {
  const r = correr({
    "sources.list.d/debian.sources":
      "Types: deb\n# a comment\nURIs: http://espejo.local/debian\nSuites: bookworm bookworm-updates\n" +
      "Components: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n" +
      "Types: deb\nURIs: http://espejo.local/debian-security\nSuites: bookworm-security\nComponents: main\n",
  });
  assert.equal(r.rc, 0, r.error);
  assert.equal(r.salida, fuente("http://espejo.local/debian", "/usr/share/keyrings/debian-archive-keyring.gpg"));
});

test("a disabled stanza, a deb-src one and another suite are passed over; field names have no case", () => {
  const r = correr({
    "sources.list.d/a.sources":
      "Types: deb\nURIs: http://apagado.local/debian\nSuites: bookworm\nEnabled: no\n\n" +
      "Types: deb-src\nURIs: http://fuentes.local/debian\nSuites: bookworm\n\n" +
      "Types: deb\nURIs: http://viejo.local/debian\nSuites: bullseye\n\n" +
      "types: deb\nuris: http://proxy.local:3142/debian\nsuites: bookworm\ncomponents: main contrib\n",
  });
  assert.equal(r.rc, 0, r.error);
  assert.equal(r.salida, fuente("http://proxy.local:3142/debian"));
});

test("an embedded key in Signed-By is kept whole", () => {
  const clave = "\n -----BEGIN PGP PUBLIC KEY BLOCK-----\n .\n mQINBGPL\n -----END PGP PUBLIC KEY BLOCK-----";
  const r = correr({
    "sources.list.d/debian.sources": `Types: deb\nURIs: https://espejo.local/debian\nSuites: bookworm\nSigned-By:${clave}\n`,
  });
  assert.equal(r.rc, 0, r.error);
  assert.equal(
    r.salida,
    `Types: deb\nURIs: https://espejo.local/debian\nSigned-By:${clave}\nSuites: bookworm-backports\nComponents: main\n`,
  );
});

test("the one-line form gives its address and its signed-by option", () => {
  const r = correr({
    "sources.list":
      "# deb http://comentado.local/debian bookworm main\ndeb-src http://fuentes.local/debian bookworm main\n" +
      "deb http://seguridad.local/debian-security bookworm-security main\n" +
      "deb [arch=amd64 signed-by=/etc/apt/keyrings/espejo.gpg] http://espejo.local/debian bookworm main\n",
  });
  assert.equal(r.rc, 0, r.error);
  assert.equal(r.salida, fuente("http://espejo.local/debian", "/etc/apt/keyrings/espejo.gpg"));
  const sin_opciones = correr({ "sources.list.d/debian.list": "deb http://espejo.local/debian bookworm main\n" });
  assert.equal(sin_opciones.salida, fuente("http://espejo.local/debian"));
});

test("without a bookworm source it refuses and says what to do", () => {
  for (const archivos of [{}, { "sources.list.d/s.sources": "Types: deb\nURIs: http://x.local/d\nSuites: bookworm-security\n" }]) {
    const r = correr(archivos);
    assert.equal(r.rc, 1);
    assert.equal(r.salida, "");
    assert.match(r.error, /no hay ninguna fuente de Debian «bookworm»/);
  }
});

test("the setup writes no fixed archive address", () => {
  for (const guion of ["instalar-dependencias", "fuente-retroportes"]) {
    assert.doesNotMatch(readFileSync(join(raiz, "scripts", guion), "utf8"), /https?:\/\/[a-z0-9.-]*debian\.org/i);
  }
});
