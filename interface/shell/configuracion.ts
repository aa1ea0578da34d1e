// Settings of the build (set at build time through the environment, see vite.config.ts).

/** The maker's download site, named on the "newer data" start-up screen. */
export const SITIO_DESCARGAS: string = import.meta.env["VITE_SITIO_DESCARGAS"] || "https://descargas.ardel-cuenzo.example";
