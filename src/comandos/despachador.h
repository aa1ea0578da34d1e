#pragma once
// The command dispatcher: runs each command of the table (comandos/tabla.h) where its row says, with
// the body its row holds, after decoding its arguments, and answers it. Both executables (the window
// and the headless bridge) carry invocations to it; a command behaves the same through either.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "nucleo/contexto.h"
#include "nucleo/cuerpos.h"
#include "nucleo/json.h"
#include "nucleo/respuesta.h"

namespace cuenzo {

// Bodies that run in place of their rows' own (a test's probe; the window driven by WebDriver answers
// "cuenzo_prueba" as for a user).
class Reemplazos {
 public:
  using Cuerpo = std::function<Respuesta(const Json& args, Contexto& ctx)>;
  // Replaces the body of the table's command of exactly this name. A name the table does not hold
  // would replace nothing and leave the row's own body running unseen: it is a fault of the caller and
  // throws std::invalid_argument (out of the dispatcher's constructor), before anything runs.
  void registrar(const std::string& comando, Cuerpo cuerpo);
  const Cuerpo* buscar(const std::string& comando) const {
    auto it = cuerpos_.find(comando);
    return it == cuerpos_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Cuerpo> cuerpos_;
};

// Receives the one answer of a recognised invocation. For a command that runs in the dispatcher it is
// called before despachar returns, on the calling (main) thread; for a task it is called later from a
// worker thread, so a window must carry it back to its own thread.
using Responder = std::function<void(Respuesta)>;

class Despachador {
 public:
  // Runs every command with its row's body, its tasks on threads of the context's starter.
  explicit Despachador(Contexto contexto);
  // The same, with the bodies that `reemplazar` registers in place of their rows'.
  Despachador(Contexto contexto, std::function<void(Reemplazos&)> reemplazar);
  ~Despachador();  // waits for running tasks

  // False when the name is not exactly one of the table's: nothing ran and the caller refuses the
  // call with "Command " + nombre + " not found". True: responder is called exactly once.
  bool despachar(const std::string& nombre, Json args, Responder responder);

  // Blocks until every task started so far has answered.
  void esperar_tareas();

  // The refusal text for a command name that is not recognised.
  static std::string texto_no_encontrado(const std::string& nombre);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cuenzo
