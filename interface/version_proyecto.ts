// The program's version has one home, the project() line of the top-level CMakeLists.txt, which the
// host's build configuration reads too. The interface's build tools take it from there and hand it to
// the page as the constant __VERSION_APP__.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const CMAKE = fileURLToPath(new URL("../CMakeLists.txt", import.meta.url));

/** The VERSION of the project() call in CMakeLists.txt; throws when there is none. */
export function version_proyecto(texto: string = readFileSync(CMAKE, "utf8")): string {
  const hallada = /^\s*project\s*\([^)]*\bVERSION\s+([0-9][0-9A-Za-z.+-]*)/m.exec(texto);
  if (!hallada?.[1]) throw new Error("CMakeLists.txt no dice la versión del proyecto (project(... VERSION x.y.z ...))");
  return hallada[1];
}

/** The constants every build of the page gets (vite and vitest alike). */
export const constantes_compilacion = () => ({ __VERSION_APP__: JSON.stringify(version_proyecto()) });
