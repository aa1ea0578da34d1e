#include "nucleo/cuerpos.h"

namespace cuenzo {
// The store's command bodies are added here as they are built.
void registrar_cuerpos_almacen(Cuerpos&) {}
}  // namespace cuenzo
