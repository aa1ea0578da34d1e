/// <reference types="vite/client" />
declare module "*.png" {
  const ruta: string;
  export default ruta;
}

/** The program's version, put in by the build from CMakeLists.txt (version_proyecto.ts). */
declare const __VERSION_APP__: string;
