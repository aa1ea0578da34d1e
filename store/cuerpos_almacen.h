#pragma once
// The store's command bodies: open, read, batch, backups, delete-all and text files, as the command
// table's rows hold them; and the keyring deletion of test mode's clean-up.
#include <string>

#include "nucleo/cuerpos.h"

namespace cuenzo {

Respuesta cuerpo_abrir_base(const Json& args, Contexto& ctx);
Respuesta cuerpo_consultar(const Json& args, Contexto& ctx);
// Logs a refused batch under "escritura".
Respuesta cuerpo_ejecutar(const Json& args, Contexto& ctx);
Respuesta cuerpo_copia_guardar(const Json& args, Contexto& ctx);
Respuesta cuerpo_copia_restaurar(const Json& args, Contexto& ctx);
Respuesta cuerpo_borrar_todo(const Json& args, Contexto& ctx);
Respuesta cuerpo_leer_texto(const Json& args, Contexto& ctx);
Respuesta cuerpo_exportar(const Json& args, Contexto& ctx);

// Deletes the key of this keyring account from `llavero`; failures are ignored by contract.
void borrar_clave_de_cuenta(Llavero& llavero, const std::string& cuenta);

}  // namespace cuenzo
