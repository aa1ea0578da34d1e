#pragma once
// How subsystems hand their command bodies to the dispatcher.
// The dispatcher owns the command table (names, argument keys and types, where each runs) and decodes
// the arguments; a body receives the argument object already checked against the table, so
// args.at("sql").get<std::string>() cannot fail for a declared text argument.
// A body of a task command runs on a worker thread and may block (dialogs, the database, AI runs).
#include <functional>
#include <map>
#include <string>

#include "nucleo/contexto.h"
#include "nucleo/json.h"
#include "nucleo/respuesta.h"

namespace cuenzo {

using Cuerpo = std::function<Respuesta(const Json& args, Contexto& ctx)>;

class Cuerpos {
 public:
  void registrar(const std::string& comando, Cuerpo cuerpo) { cuerpos_[comando] = std::move(cuerpo); }
  const Cuerpo* buscar(const std::string& comando) const {
    auto it = cuerpos_.find(comando);
    return it == cuerpos_.end() ? nullptr : &it->second;
  }

  // Deleting the keyring item of an account, for "cuenzo_prueba_resultado" with limpiarLlavero.
  // The keyring's owner (the store) registers it; until then nothing is deleted. Failures are ignored
  // by contract, so the function returns nothing. Called on the main thread.
  using BorradoLlavero = std::function<void(const std::string& cuenta)>;
  void registrar_borrado_llavero(BorradoLlavero borrar) { borrado_llavero_ = std::move(borrar); }
  void borrar_llavero(const std::string& cuenta) const {
    if (borrado_llavero_) borrado_llavero_(cuenta);
  }

 private:
  std::map<std::string, Cuerpo> cuerpos_;
  BorradoLlavero borrado_llavero_;
};

// Each subsystem's registration, called once when the dispatcher is built:
void registrar_cuerpos_servicio(Cuerpos&);  // src/: log, diagnostics, links, system, test mode
void registrar_cuerpos_almacen(Cuerpos&);   // store/: open, read, batch, backups, delete-all, files
void registrar_cuerpos_ia(Cuerpos&);        // src/ia/: the AI programs
void registrar_cuerpos_adjuntos(Cuerpos&);  // src/adjuntos/: the encrypted attachment files

}  // namespace cuenzo
