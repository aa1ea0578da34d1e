#!/usr/bin/env node
// The interface's folders stand in layers, each on the ones below it: the shell, the ledger, then one
// folder per part of the books in the order they build on each other, and on top the books audit that
// composes every section. A file that imports from a folder above its own ties a lower part of the books
// to a higher one; this check names every such import and fails. Tests (`*.test.ts(x)`) may reach up to
// set up their case; every other file, test helpers included, may not. It also names every cycle of
// imports between files (tests aside), within a folder as across them, and fails.
//
//   node scripts/capas.mjs [INTERFACE_FOLDER]     (default: interface/ beside this script)
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, posix, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

/**
 * The folders from the lowest up. Files at the interface's root are the build's and the test run's own
 * (configuration, the skip reporter, the version): any folder may read them and they may read any.
 */
export const ORDEN = [
  "catalogue",
  "shell",
  "ledger",
  "accounts",
  "sales",
  "attachments",
  "expenses",
  "reconciliation",
  "reports",
  "planning",
  "assistant",
  "audit",
];

/**
 * The files that compose the sections and so import above their folder: the frame lays out every
 * section's screens, the test driver runs steps through every section.
 */
export const COMPONEN = ["shell/marco.tsx", "shell/pasos_prueba.ts"];

/**
 * The ledger's data access, values, dates, identifiers, errors and counters stand on the bridge alone,
 * and the shell's start-up, settings and kit read them: the shell may import these files of the ledger.
 */
export const BASE_DEL_LIBRO = [
  "ledger/datos.ts",
  "ledger/valores.ts",
  "ledger/fechas.ts",
  "ledger/ids.ts",
  "ledger/errores.ts",
  "ledger/contadores.ts",
];

function nivel(ruta) {
  const partes = ruta.split("/");
  return partes.length === 1 ? -1 : ORDEN.indexOf(partes[0]);
}

const IMPORTACION = /(?:\bfrom\s*|\bimport\s*\(\s*|^\s*import\s+)["'](\.{1,2}\/[^"']+)["']/gm;

/** The relative imports of a source text, as written. */
export function importaciones(texto) {
  return [...texto.matchAll(IMPORTACION)].map((m) => m[1]);
}

/** The file an import names, relative to the interface folder, given the files that exist. */
function destino(origen, importado, archivos) {
  const base = posix.normalize(posix.join(posix.dirname(origen), importado));
  for (const candidato of [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`]) {
    if (archivos.has(candidato)) return candidato;
  }
  return base;
}

/**
 * The upward imports among `fuentes` (path relative to the interface folder → text): one line each,
 * "origen → destino". A folder not in `ORDEN` is an error of its own, so a new folder takes its place.
 */
export function importaciones_hacia_arriba(fuentes) {
  const archivos = new Set(fuentes.keys());
  const faltas = [];
  for (const [origen, texto] of fuentes) {
    const propio = nivel(origen);
    if (propio === -1 && origen.includes("/")) {
      faltas.push(`${origen}: la carpeta ${origen.split("/")[0]} no está en el orden de capas`);
      continue;
    }
    if (propio === -1 || /\.test\.tsx?$/.test(origen) || COMPONEN.includes(origen)) continue;
    for (const importado of importaciones(texto)) {
      const objetivo = destino(origen, importado, archivos);
      if (objetivo.startsWith("../")) continue;
      const ajeno = nivel(objetivo);
      if (ajeno <= propio || objetivo.split("/")[0] === origen.split("/")[0]) continue;
      if (origen.startsWith("shell/") && BASE_DEL_LIBRO.includes(objetivo)) continue;
      faltas.push(`${origen} → ${objetivo}`);
    }
  }
  return faltas.sort();
}

/**
 * The import cycles among the files of `fuentes` (tests aside): one line each, the files of a cycle in
 * the order they import one another, back to the first ("a → b → a"). Type imports count, since a type
 * shared both ways is a sign of one module split in two.
 */
export function ciclos_de_importacion(fuentes) {
  const archivos = new Set(fuentes.keys());
  const vecinos = new Map();
  for (const [origen, texto] of fuentes) {
    if (/\.test\.tsx?$/.test(origen)) continue;
    const destinos = importaciones(texto)
      .map((i) => destino(origen, i, archivos))
      .filter((d) => archivos.has(d) && !/\.test\.tsx?$/.test(d));
    vecinos.set(origen, [...new Set(destinos)].sort());
  }
  // Tarjan's strongly connected components, iterative so a deep chain of imports cannot overflow.
  const indice = new Map();
  const bajo = new Map();
  const pila = [];
  const en_pila = new Set();
  const componentes = [];
  let siguiente = 0;
  for (const raiz of [...vecinos.keys()].sort()) {
    if (indice.has(raiz)) continue;
    const marcos = [[raiz, 0]];
    indice.set(raiz, siguiente);
    bajo.set(raiz, siguiente++);
    pila.push(raiz);
    en_pila.add(raiz);
    while (marcos.length > 0) {
      const marco = marcos[marcos.length - 1];
      const [v, i] = marco;
      const lista = vecinos.get(v) ?? [];
      if (i < lista.length) {
        marco[1]++;
        const w = lista[i];
        if (!indice.has(w)) {
          indice.set(w, siguiente);
          bajo.set(w, siguiente++);
          pila.push(w);
          en_pila.add(w);
          marcos.push([w, 0]);
        } else if (en_pila.has(w)) bajo.set(v, Math.min(bajo.get(v), indice.get(w)));
        continue;
      }
      marcos.pop();
      if (marcos.length > 0) {
        const padre = marcos[marcos.length - 1][0];
        bajo.set(padre, Math.min(bajo.get(padre), bajo.get(v)));
      }
      if (bajo.get(v) === indice.get(v)) {
        const componente = [];
        let w;
        do {
          w = pila.pop();
          en_pila.delete(w);
          componente.push(w);
        } while (w !== v);
        if (componente.length > 1 || (vecinos.get(v) ?? []).includes(v)) componentes.push(componente);
      }
    }
  }
  // Each component named by one of its cycles, from its first file by name.
  return componentes
    .map((componente) => {
      const miembros = new Set(componente);
      const inicio = [...componente].sort()[0];
      const previo = new Map([[inicio, null]]);
      const cola = [inicio];
      let cierre = null;
      while (cola.length > 0 && cierre === null) {
        const v = cola.shift();
        for (const w of vecinos.get(v) ?? []) {
          if (!miembros.has(w)) continue;
          if (w === inicio) {
            cierre = v;
            break;
          }
          if (!previo.has(w)) {
            previo.set(w, v);
            cola.push(w);
          }
        }
      }
      const camino = [];
      for (let v = cierre; v !== null; v = previo.get(v)) camino.unshift(v);
      return [...camino, inicio].join(" → ");
    })
    .sort();
}

/** The TypeScript sources under `carpeta`, outside node_modules. */
export function leer_fuentes(carpeta) {
  const fuentes = new Map();
  const recorrer = (dir) => {
    for (const entrada of readdirSync(dir, { withFileTypes: true })) {
      if (entrada.name === "node_modules" || entrada.name.startsWith(".")) continue;
      const ruta = join(dir, entrada.name);
      if (entrada.isDirectory()) recorrer(ruta);
      else if (/\.tsx?$/.test(entrada.name) && !entrada.name.endsWith(".d.ts")) {
        fuentes.set(relative(carpeta, ruta).split(sep).join("/"), readFileSync(ruta, "utf8"));
      }
    }
  };
  recorrer(carpeta);
  return fuentes;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const carpeta = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), "..", "interface"));
  const fuentes = leer_fuentes(carpeta);
  const faltas = importaciones_hacia_arriba(fuentes);
  const ciclos = ciclos_de_importacion(fuentes);
  if (faltas.length > 0) {
    console.error(`FALLÓ: ${faltas.length} importaciones hacia una carpeta de más arriba:`);
    for (const falta of faltas) console.error(`  ${falta}`);
  }
  if (ciclos.length > 0) {
    console.error(`FALLÓ: ${ciclos.length} ciclos de importación entre archivos:`);
    for (const ciclo of ciclos) console.error(`  ${ciclo}`);
  }
  if (faltas.length > 0 || ciclos.length > 0) process.exit(1);
  console.log("capas: ninguna carpeta importa de una de más arriba, ningún archivo se importa en ciclo");
}
