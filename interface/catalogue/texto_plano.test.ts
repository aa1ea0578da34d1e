// Catalogue texts and the values put into them are drawn as text: no interface source writes markup
// into the page.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";

import { expect, it } from "vitest";

const raiz = join(import.meta.dirname, "..");

function fuentes(carpeta: string): string[] {
  const lista: string[] = [];
  for (const nombre of readdirSync(carpeta)) {
    if (nombre === "node_modules" || nombre === "dist" || nombre.startsWith(".")) continue;
    const ruta = join(carpeta, nombre);
    if (statSync(ruta).isDirectory()) lista.push(...fuentes(ruta));
    else if (/\.(ts|tsx)$/.test(nombre) && !/\.test\.tsx?$/.test(nombre)) lista.push(ruta);
  }
  return lista;
}

it("no interface source draws markup from text", () => {
  const culpables = fuentes(raiz).filter((f) =>
    /dangerouslySetInnerHTML|\.innerHTML\b|\.outerHTML\b|insertAdjacentHTML|document\.write\b/.test(readFileSync(f, "utf8")),
  );
  expect(culpables.map((f) => relative(raiz, f))).toEqual([]);
});
