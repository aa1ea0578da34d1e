#include "nucleo/cuerpos.h"

namespace cuenzo {
// The AI command bodies are added here as they are built.
void registrar_cuerpos_ia(Cuerpos&) {}
}  // namespace cuenzo
