#pragma once
// What every command body reaches: the host state and the platform services.
#include "nucleo/estado.h"
#include "nucleo/servicios.h"

namespace cuenzo {

struct Contexto {
  Estado& estado;
  Dialogos& dialogos;
  AbridorEnlaces& enlaces;
  Aplicacion& aplicacion;
};

}  // namespace cuenzo
