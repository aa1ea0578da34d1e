#pragma once
// What every command body reaches: the host state and the platform services.
#include <functional>
#include <string>

#include "nucleo/estado.h"
#include "nucleo/servicios.h"

namespace cuenzo {
namespace ia {
class Encierro;  // the sandbox of a codex question, with its contract: ia/encierro.h
}

struct Contexto {
  Estado& estado;
  Dialogos& dialogos;
  AbridorEnlaces& enlaces;
  Aplicacion& aplicacion;
  Llavero& llavero;  // where the database key is kept
  ia::Encierro& encierro;
  // Deletes the keyring item of an account, for test mode's clean-up ("cuenzo_prueba_resultado" with
  // limpiarLlavero). The dispatcher sets it (the store's deletion from `llavero`, or a test's); unset,
  // nothing is deleted. Failures are ignored by contract, so it returns nothing. Called on the main thread.
  std::function<void(const std::string& cuenta)> borrar_llavero = nullptr;
};

}  // namespace cuenzo
