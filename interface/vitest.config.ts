import { defineConfig } from "vitest/config";

import { InformeOmisiones } from "./informe_omisiones";
import { constantes_compilacion } from "./version_proyecto";

export default defineConfig({
  root: import.meta.dirname,
  define: constantes_compilacion(),
  oxc: { jsx: { runtime: "automatic", importSource: "preact" } },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    // .omisiones-*: the sample runs of informe_omisiones.test.ts, run on their own.
    exclude: ["node_modules/**", "dist/**", ".omisiones-*/**"],
    environment: "node",
    testTimeout: 20000,
    hookTimeout: 30000,
    // A skipped test fails the whole test run (make test, CI) and is listed in a partial one.
    reporters: ["default", new InformeOmisiones()],
  },
});
