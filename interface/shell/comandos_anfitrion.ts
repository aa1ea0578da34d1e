// The host's commands as the interface may call them: each name with its arguments and its answer, one
// entry per row of the host's command table (src/comandos/tabla.cpp) and per operation of its update and
// process services. `invocar` takes only a name of this map, with these arguments, and gives this answer,
// so a misspelled command or a wrong shape is a type error; the bridge's tests hold these names against
// the host's table. An answer typed `unknown` is one its callers read without relying on a shape.

/** A command without arguments. */
type SinArgumentos = Record<string, never>;

/** The answer of cuenzo_abrir_base. */
export interface AperturaBase {
  ok: boolean;
  version?: number;
  nueva?: boolean;
  error?: string | null;
  /** With the error "disco_lleno": the free room in bytes that opening the books needs. */
  espacio?: number;
}

/** The answer of cuenzo_prueba. */
export interface InfoPrueba {
  activa: boolean;
  paso: string;
}

/** The answer of cuenzo_sistema. */
export interface InfoSistema {
  version?: string;
  plataforma?: string;
  arquitectura?: string;
  tienda?: boolean;
  [otro: string]: unknown;
}

/** The answer of cuenzo_actualizacion_aptitud: whether the built-in update can install here. */
export interface AptitudActualizacion {
  integradaPosible: boolean;
  motivo: string;
}

/** The answer of the update service's check: the newer version, or null. */
export interface Oferta {
  version: string;
  currentVersion?: string;
  date?: string;
  body?: string;
}

/** The answer of cuenzo_ia_estado. `estado` is one of the host's state codes. */
export interface EstadoIa {
  programa: string;
  estado: string;
  version: string;
}

/** The answer of cuenzo_ia_preguntar. */
export interface RespuestaIa {
  estado: string;
  texto: string;
}

/** The answer of cuenzo_ia_instalacion while an install runs. */
export interface ProgresoInstalacion {
  programa: string;
  fase: string;
  hechos: number;
  total: number;
}

/** The answer of cuenzo_ia_ingreso. */
export interface SesionIngreso {
  activo: boolean;
  programa: string;
  pideCodigo: boolean;
  url: string;
  terminado: boolean;
  exito: boolean;
}

/** A statement of a read or a batch, with its parameters bound in order. */
export interface SentenciaAnfitrion {
  sql: string;
  params: readonly unknown[];
}

export interface ComandosAnfitrion {
  cuenzo_abrir_base: { args: SinArgumentos; respuesta: AperturaBase };
  cuenzo_consultar: { args: SentenciaAnfitrion; respuesta: Record<string, unknown>[] };
  cuenzo_ejecutar: { args: { lote: SentenciaAnfitrion[] }; respuesta: unknown };
  cuenzo_copia_guardar: { args: { contrasena: string; nombre: string }; respuesta: unknown };
  cuenzo_copia_restaurar: { args: { contrasena: string }; respuesta: unknown };
  cuenzo_exportar: { args: { nombre: string; contenido: string }; respuesta: unknown };
  /** A text file the user chose: its name and its text, or null when the dialog was cancelled. */
  cuenzo_leer_texto: { args: SinArgumentos; respuesta: [string, string] | null };
  cuenzo_borrar_todo: { args: { confirmacion: string }; respuesta: unknown };
  cuenzo_adjunto_elegir: { args: SinArgumentos; respuesta: unknown };
  cuenzo_adjunto_ver: { args: { id: string }; respuesta: unknown };
  cuenzo_adjunto_descargar: { args: { id: string; nombre: string }; respuesta: unknown };
  cuenzo_adjunto_borrar: { args: { id: string }; respuesta: unknown };
  cuenzo_ia_estado: { args: { programa: string }; respuesta: EstadoIa };
  cuenzo_ia_preguntar: { args: { programa: string; texto: string }; respuesta: RespuestaIa };
  cuenzo_ia_cancelar: { args: SinArgumentos; respuesta: null };
  cuenzo_ia_instalar: { args: { programa: string }; respuesta: null };
  cuenzo_ia_instalacion: { args: SinArgumentos; respuesta: ProgresoInstalacion | null };
  cuenzo_ia_ingresar: { args: { programa: string }; respuesta: null };
  cuenzo_ia_ingreso: { args: SinArgumentos; respuesta: SesionIngreso };
  cuenzo_ia_ingreso_codigo: { args: { codigo: string }; respuesta: null };
  cuenzo_ia_ingreso_cancelar: { args: SinArgumentos; respuesta: null };
  cuenzo_abrir_enlace: { args: { url: string }; respuesta: unknown };
  cuenzo_bitacora_anotar: { args: { area: string; mensaje: string }; respuesta: unknown };
  cuenzo_diagnostico: { args: SinArgumentos; respuesta: string };
  cuenzo_actualizacion_aptitud: { args: SinArgumentos; respuesta: AptitudActualizacion };
  cuenzo_sistema: { args: SinArgumentos; respuesta: InfoSistema };
  cuenzo_prueba: { args: SinArgumentos; respuesta: InfoPrueba };
  cuenzo_prueba_resultado: { args: { json: string; terminar: boolean; limpiarLlavero: boolean }; respuesta: unknown };
  "plugin:updater|check": { args: { timeout: number }; respuesta: Oferta | null };
  "plugin:updater|download_and_install": { args: { version: string }; respuesta: unknown };
  "plugin:process|restart": { args: SinArgumentos; respuesta: unknown };
}

export type NombreComando = keyof ComandosAnfitrion;
export type ArgumentosDe<K extends NombreComando> = ComandosAnfitrion[K]["args"];
export type RespuestaDe<K extends NombreComando> = ComandosAnfitrion[K]["respuesta"];
