// Bundles the benchmark's program side (informe.ts and the interface code it uses) into one file for
// Node: vite build --config bench/reportes/vite.config.mjs
import { fileURLToPath } from "node:url";

const aqui = fileURLToPath(new URL(".", import.meta.url));

export default {
  root: aqui,
  logLevel: "warn",
  build: {
    ssr: fileURLToPath(new URL("informe.ts", import.meta.url)),
    outDir: process.env.SALIDA || fileURLToPath(new URL("../../build/bench-reportes", import.meta.url)),
    emptyOutDir: true,
    target: "node20",
    minify: false,
    rollupOptions: { output: { entryFileNames: "informe.mjs" } },
  },
};
