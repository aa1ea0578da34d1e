// Thin wrappers of the host commands that the interface calls without arguments of its own shaping.
import { invocar } from "./puente";

export type { AperturaBase, InfoPrueba, InfoSistema } from "./comandos_anfitrion";

export const cuenzo_sistema = () => invocar("cuenzo_sistema");
export const cuenzo_copia_guardar = (contrasena: string, nombre: string) =>
  invocar("cuenzo_copia_guardar", { contrasena, nombre });
export const cuenzo_copia_restaurar = (contrasena: string) =>
  invocar("cuenzo_copia_restaurar", { contrasena });
export const cuenzo_exportar = (nombre: string, contenido: string) =>
  invocar("cuenzo_exportar", { nombre, contenido });
export const cuenzo_leer_texto = () => invocar("cuenzo_leer_texto");
export const cuenzo_diagnostico = () => invocar("cuenzo_diagnostico");
export const cuenzo_borrar_todo = (confirmacion: string) => invocar("cuenzo_borrar_todo", { confirmacion });
export const cuenzo_adjunto_elegir = () => invocar("cuenzo_adjunto_elegir");
export const cuenzo_adjunto_ver = (id: string) => invocar("cuenzo_adjunto_ver", { id });
export const cuenzo_adjunto_descargar = (id: string, nombre: string) =>
  invocar("cuenzo_adjunto_descargar", { id, nombre });
export const cuenzo_adjunto_borrar = (id: string) => invocar("cuenzo_adjunto_borrar", { id });
