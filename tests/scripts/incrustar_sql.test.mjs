// store/cmake/incrustar_sql.cmake: the build takes the folder of migration scripts as the list of
// migrations, so it stops on a folder that is not one: a migration without its undo, an undo without its
// migration, a gap or a repeat in the numbers.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const raiz = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const guion = join(raiz, "store", "cmake", "incrustar_sql.cmake");

function incrustar(nombres) {
  const carpeta = mkdtempSync(join(tmpdir(), "cuenzo-migraciones-"));
  try {
    for (const n of nombres) writeFileSync(join(carpeta, n), `-- ${n}\nSELECT 1;\n`);
    const salida = join(carpeta, "scripts_sql.cpp");
    const r = spawnSync("cmake", [`-DSALIDA=${salida}`, `-DENTRADAS=${nombres.map((n) => join(carpeta, n)).join(";")}`, "-P", guion], {
      encoding: "utf8",
    });
    return { status: r.status, error: r.stderr, fuente: r.status === 0 ? readFileSync(salida, "utf8") : "" };
  } finally {
    rmSync(carpeta, { recursive: true, force: true });
  }
}

test("a folder of paired scripts numbered from 1 is embedded whole", () => {
  const r = incrustar(["0001_inicial.sql", "0001_inicial_vuelta.sql", "0002_otra.sql", "0002_otra_vuelta.sql"]);
  assert.equal(r.status, 0, r.error);
  for (const n of ["0001_inicial.sql", "0001_inicial_vuelta.sql", "0002_otra.sql", "0002_otra_vuelta.sql"]) {
    assert.match(r.fuente, new RegExp(`\\{"${n}"`));
  }
});

test("a folder that is not a list of migrations stops the build, saying why", () => {
  const casos = [
    // [what, files, the message]
    ["a migration without its undo", ["0001_inicial.sql", "0001_inicial_vuelta.sql", "0002_otra.sql"], /0002_otra\.sql: falta 0002_otra_vuelta\.sql/],
    ["an undo without its migration", ["0001_inicial.sql", "0001_inicial_vuelta.sql", "0002_otra_vuelta.sql"], /0002_otra_vuelta\.sql: no hay 0002_otra\.sql/],
    ["a gap in the numbers", ["0001_inicial.sql", "0001_inicial_vuelta.sql", "0003_otra.sql", "0003_otra_vuelta.sql"], /falta la migración número 2/],
    ["two migrations of one number", ["0001_inicial.sql", "0001_inicial_vuelta.sql", "0001_otra.sql", "0001_otra_vuelta.sql"], /otra migración ya tiene el número 0001/],
    ["a script not named by its number", ["0001_inicial.sql", "0001_inicial_vuelta.sql", "1_otra.sql"], /1_otra\.sql: una migración se llama NNNN_nombre\.sql/],
  ];
  for (const [que, nombres, mensaje] of casos) {
    const r = incrustar(nombres);
    assert.notEqual(r.status, 0, que);
    assert.match(r.error, mensaje, que);
  }
});
