// Thin wrappers of the host commands that the interface calls without arguments of its own shaping.
import { invocar } from "./puente";

export interface InfoSistema {
  version?: string;
  plataforma?: string;
  arquitectura?: string;
  tienda?: boolean;
  [otro: string]: unknown;
}

export const cuenzo_sistema = () => invocar<InfoSistema>("cuenzo_sistema");
export const cuenzo_copia_guardar = (contrasena: string, nombre: string) =>
  invocar<unknown>("cuenzo_copia_guardar", { contrasena, nombre });
export const cuenzo_copia_restaurar = (contrasena: string) =>
  invocar<unknown>("cuenzo_copia_restaurar", { contrasena });
export const cuenzo_exportar = (nombre: string, contenido: string) =>
  invocar<unknown>("cuenzo_exportar", { nombre, contenido });
export const cuenzo_leer_texto = () => invocar<unknown>("cuenzo_leer_texto");
export const cuenzo_diagnostico = () => invocar<string>("cuenzo_diagnostico");
export const cuenzo_borrar_todo = (confirmacion: string) => invocar<unknown>("cuenzo_borrar_todo", { confirmacion });
export const cuenzo_adjunto_elegir = () => invocar<unknown>("cuenzo_adjunto_elegir");
export const cuenzo_adjunto_ver = (id: string) => invocar<unknown>("cuenzo_adjunto_ver", { id });
export const cuenzo_adjunto_descargar = (id: string, nombre: string) =>
  invocar<unknown>("cuenzo_adjunto_descargar", { id, nombre });
export const cuenzo_adjunto_borrar = (id: string) => invocar<unknown>("cuenzo_adjunto_borrar", { id });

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
