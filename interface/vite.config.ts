import { defineConfig } from "vite";

// The interface builds into dist/: one page, its scripts, one style sheet and one icon, which the host
// embeds. JSX goes through the bundler's own transform with Preact's runtime.
export default defineConfig({
  root: import.meta.dirname,
  base: "./",
  oxc: { jsx: { runtime: "automatic", importSource: "preact" } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
    target: "es2022",
  },
});
