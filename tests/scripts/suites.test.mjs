// scripts/lib/suites.sh over small suites of its own: a node --test folder or a CTest build that ran
// nothing or left a test out fails, naming what did not run; one whose tests all ran passes.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const raiz = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");

/** Runs FUNCTION of the library over a folder holding `archivos`. */
function correr(t, funcion, archivos) {
  const carpeta = mkdtempSync(join(tmpdir(), "cuenzo-suites-"));
  t.after(() => rmSync(carpeta, { recursive: true, force: true }));
  for (const [nombre, texto] of Object.entries(archivos)) writeFileSync(join(carpeta, nombre), texto);
  // Not as a child of this test runner: the suite reports as a run of its own.
  const entorno = { ...process.env };
  delete entorno.NODE_TEST_CONTEXT;
  const r = spawnSync("bash", ["-c", `source "$1"; ${funcion} "$2"`, "-", join(raiz, "scripts/lib/suites.sh"), carpeta], {
    encoding: "utf8",
    env: entorno,
    timeout: 120000,
  });
  return { rc: r.status, salida: r.stdout, error: r.stderr };
}

const prueba = (cuerpo) => `import { test } from "node:test";\ntest("corre", () => {});\n${cuerpo}\n`;

test("node --test: a folder whose tests all ran passes", (t) => {
  const r = correr(t, "node_test_sin_omisiones", { "a.test.mjs": prueba("") });
  assert.equal(r.rc, 0, r.salida + r.error);
});

for (const [caso, archivos, dice] of [
  ["a skipped test", { "a.test.mjs": prueba('test("omitida", { skip: "sin algo" }, () => {});') }, /se omitieron.*\n  ok 2 - omitida # SKIP sin algo/],
  ["a test skipped from inside", { "a.test.mjs": prueba('test("adentro", (t) => { t.skip("luego"); });') }, /ok 2 - adentro # SKIP luego/],
  ["a test left to do", { "a.test.mjs": prueba('test("por escribir", { todo: true }, () => {});') }, /quedan por escribir.*\n  ok 2 - por escribir # TODO/],
  ["no test at all", { "ayuda.mjs": "export const x = 1;\n" }, /FALLÓ: ninguna prueba corrió en /],
]) {
  test(`node --test: ${caso} fails the suite, naming it`, (t) => {
    const r = correr(t, "node_test_sin_omisiones", archivos);
    assert.equal(r.rc, 1, r.salida + r.error);
    assert.match(r.error, dice);
  });
}

const ctest = (...lineas) => ({ "CTestTestfile.cmake": lineas.join("\n") + "\n" });

test("ctest: a build whose tests all ran passes", (t) => {
  const r = correr(t, "ctest_sin_omisiones", ctest("add_test(bien /bin/true)"));
  assert.equal(r.rc, 0, r.salida + r.error);
});

for (const [caso, archivos, dice] of [
  [
    "a test skipped as GoogleTest reports it",
    ctest(
      "add_test(bien /bin/true)",
      "add_test(omitida /bin/echo \"[  SKIPPED ] sin algo\")",
      "set_tests_properties(omitida PROPERTIES SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])",
    ),
    /FALLÓ: bajo make test ninguna prueba se omite:\n.*omitida \(Skipped\)/,
  ],
  ["a disabled test", ctest("add_test(bien /bin/true)", "add_test(apagada /bin/true)", "set_tests_properties(apagada PROPERTIES DISABLED TRUE)"), /apagada \(Disabled\)/],
  ["no test at all", { "CTestTestfile.cmake": "\n" }, /No tests were found/],
]) {
  test(`ctest: ${caso} fails the suite, naming it`, (t) => {
    const r = correr(t, "ctest_sin_omisiones", archivos);
    assert.notEqual(r.rc, 0, r.salida + r.error);
    assert.match(r.salida + r.error, dice);
  });
}
