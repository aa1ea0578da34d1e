import { defineConfig } from "vite";

import { constantes_compilacion } from "./version_proyecto";

// The interface builds into dist/: one page, its scripts, one style sheet and one icon, which the host
// embeds. JSX goes through the bundler's own transform with Preact's runtime.
export default defineConfig({
  root: import.meta.dirname,
  base: "./",
  define: constantes_compilacion(),
  oxc: { jsx: { runtime: "automatic", importSource: "preact" } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
    target: "es2022",
  },
});
