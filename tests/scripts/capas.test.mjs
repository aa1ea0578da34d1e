// scripts/capas.mjs: the folders of the interface import only from folders below them, and no file imports
// itself round a cycle. Over small trees of sources it names each upward import and each cycle, and lets
// through the imports the layers allow; over the real interface it finds neither.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import { ciclos_de_importacion, importaciones, importaciones_hacia_arriba } from "../../scripts/capas.mjs";

const raiz = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const programa = join(raiz, "scripts", "capas.mjs");

const casos = [
  // [what, files (path → text), upward imports found]
  ["a folder reading one below it", { "sales/a.ts": 'import { x } from "../ledger/b";', "ledger/b.ts": "" }, []],
  ["a folder reading one above it", { "accounts/a.ts": 'import { x } from "../reports/b";', "reports/b.ts": "" },
    ["accounts/a.ts → reports/b.ts"]],
  ["a type-only import counts too", { "ledger/a.ts": 'import type { X } from "../sales/b";', "sales/b.ts": "" },
    ["ledger/a.ts → sales/b.ts"]],
  ["a re-export counts too", { "ledger/a.ts": 'export { x } from "../planning/b";', "planning/b.ts": "" },
    ["ledger/a.ts → planning/b.ts"]],
  ["a dynamic import counts too", { "ledger/a.ts": 'const m = await import("../audit/b");', "audit/b.ts": "" },
    ["ledger/a.ts → audit/b.ts"]],
  ["a side-effect import counts too", { "accounts/a.ts": 'import "../reconciliation/b";', "reconciliation/b.ts": "" },
    ["accounts/a.ts → reconciliation/b.ts"]],
  ["a folder's index is the folder", { "shell/kit/a.tsx": 'import { x } from "../../sales";', "sales/index.ts": "" },
    ["shell/kit/a.tsx → sales/index.ts"]],
  ["a test may reach up to set up its case", { "ledger/a.test.ts": 'import { x } from "../sales/b";', "sales/b.ts": "" }, []],
  ["a test helper may not", { "accounts/prueba_a.ts": 'import { x } from "../audit/b";', "audit/b.ts": "" },
    ["accounts/prueba_a.ts → audit/b.ts"]],
  ["the frame composes the sections", { "shell/marco.tsx": 'import { X } from "../planning/P";', "planning/P.tsx": "" }, []],
  ["the test driver runs steps through them", { "shell/pasos_prueba.ts": 'import { x } from "../sales/b";', "sales/b.ts": "" }, []],
  ["another shell file may not", { "shell/otra.tsx": 'import { X } from "../planning/P";', "planning/P.tsx": "" },
    ["shell/otra.tsx → planning/P.tsx"]],
  ["the shell reads the ledger's data access and values", { "shell/a.ts": 'import { x } from "../ledger/datos";\nimport { y } from "../ledger/valores";', "ledger/datos.ts": "", "ledger/valores.ts": "" }, []],
  ["but not the journal engine", { "shell/a.ts": 'import { x } from "../ledger/asientos";', "ledger/asientos.ts": "" },
    ["shell/a.ts → ledger/asientos.ts"]],
  ["only the shell has that allowance", { "catalogue/a.ts": 'import { x } from "../ledger/datos";', "ledger/datos.ts": "" },
    ["catalogue/a.ts → ledger/datos.ts"]],
  ["a file at the root is outside the layers", { "reporte.ts": 'import { x } from "./shell/b";', "shell/b.ts": "" }, []],
  ["a folder outside the order is named", { "nueva/a.ts": "" }, ["nueva/a.ts: la carpeta nueva no está en el orden de capas"]],
];

test("upward imports are found, and the allowed ones let through", () => {
  for (const [que, archivos, esperado] of casos) {
    assert.deepEqual(importaciones_hacia_arriba(new Map(Object.entries(archivos))), esperado, que);
  }
});

test("import cycles between files are named by one cycle each, from the first file by name", () => {
  const ciclos = [
    // [what, files, cycles found]
    ["a chain without a cycle", { "ledger/a.ts": 'import { x } from "./b";', "ledger/b.ts": 'import { y } from "./c";', "ledger/c.ts": "" }, []],
    ["two files importing each other, a type one way",
      { "ledger/b.ts": 'import type { X } from "./a";', "ledger/a.ts": 'import { y } from "./b";' },
      ["ledger/a.ts → ledger/b.ts → ledger/a.ts"]],
    ["a cycle across folders through an index",
      { "sales/a.ts": 'import { x } from "../ledger";', "ledger/index.ts": 'export * from "./c";', "ledger/c.ts": 'import "../sales/a";' },
      ["ledger/c.ts → sales/a.ts → ledger/index.ts → ledger/c.ts"]],
    ["a file importing itself", { "shell/a.ts": 'import { x } from "./a";' }, ["shell/a.ts → shell/a.ts"]],
    ["two separate cycles", { "a/x.ts": 'import "./y";', "a/y.ts": 'import "./x";', "b/p.ts": 'import "./q";', "b/q.ts": 'import "./p";' },
      ["a/x.ts → a/y.ts → a/x.ts", "b/p.ts → b/q.ts → b/p.ts"]],
    ["a test importing what imports it is not a cycle",
      { "ledger/a.ts": 'import { x } from "./a.test";', "ledger/a.test.ts": 'import { y } from "./a";' }, []],
  ];
  for (const [que, archivos, esperado] of ciclos) {
    assert.deepEqual(ciclos_de_importacion(new Map(Object.entries(archivos))), esperado, que);
  }
});

test("imports are read in every form a source writes them, and only relative ones", () => {
  const texto = [
    'import { a } from "./a";',
    "import type { B } from '../b';",
    'import {\n  c,\n  d,\n} from "../c";',
    'export * from "./e";',
    'import "./f.css";',
    'const g = () => import("../g");',
    'import { h } from "preact";',
  ].join("\n");
  assert.deepEqual(importaciones(texto), ["./a", "../b", "../c", "./e", "./f.css", "../g"]);
});

function correr(archivos) {
  const carpeta = mkdtempSync(join(tmpdir(), "cuenzo-capas-"));
  try {
    for (const [ruta, texto] of Object.entries(archivos)) {
      mkdirSync(dirname(join(carpeta, ruta)), { recursive: true });
      writeFileSync(join(carpeta, ruta), texto);
    }
    return spawnSync(process.execPath, [programa, carpeta], { encoding: "utf8" });
  } finally {
    rmSync(carpeta, { recursive: true, force: true });
  }
}

test("the script fails naming an upward import, and passes a sound tree", () => {
  const mal = correr({ "accounts/a.ts": 'import { x } from "../reports/b";', "reports/b.ts": "", "node_modules/z/i.ts": 'import "../../audit/q";' });
  assert.equal(mal.status, 1);
  assert.match(mal.stderr, /accounts\/a\.ts → reports\/b\.ts/);
  assert.doesNotMatch(mal.stderr, /node_modules/);
  const bien = correr({ "reports/a.ts": 'import { x } from "../accounts/b";', "accounts/b.ts": "" });
  assert.equal(bien.status, 0, bien.stderr);
  const ciclo = correr({ "ledger/a.ts": 'import { x } from "./b";', "ledger/b.ts": 'import type { Y } from "./a";' });
  assert.equal(ciclo.status, 1);
  assert.match(ciclo.stderr, /ledger\/a\.ts → ledger\/b\.ts → ledger\/a\.ts/);
});

test("no folder of the interface imports from one above it, and no file imports itself round a cycle", () => {
  const r = spawnSync(process.execPath, [programa], { encoding: "utf8" });
  assert.equal(r.status, 0, r.stderr);
});
