// Settings of the build (set at build time through the environment, see vite.config.ts).

/**
 * The maker's download site, named on the "newer data" start-up screen and holding the manual
 * installers; by default the download host of the link allow-list (config/valores.cmake), so that the
 * host agrees to open it.
 */
export const SITIO_DESCARGAS: string = import.meta.env["VITE_SITIO_DESCARGAS"] || "https://descargas.velnor.com";
