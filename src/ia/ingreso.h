#pragma once
// Logging in to an AI program: its own login command runs with the host's environment; the host watches
// its output for the sign-in page's address, hands it the code the page shows (claude), and reports how
// the login went. At most one login at a time, process-wide.
#include <string>

#include "ia/ejecucion.h"
#include "nucleo/json.h"
#include "nucleo/resultado.h"

namespace cuenzo::ia {

inline constexpr std::size_t kLargoCodigo = 400;       // bytes, after trimming
inline constexpr std::size_t kLargoLineaIngreso = 65536;  // a longer line is cut to this

// cuenzo_ia_ingresar: done (null) or an error text. A login already in the slot is stopped first.
Hecho iniciar_ingreso(const Arrancadores& arrancadores, const std::string& programa);
// cuenzo_ia_ingreso: SesionIngreso {activo, programa, pideCodigo, url, terminado, exito}. Never fails.
Json sesion_ingreso();
// cuenzo_ia_ingreso_codigo: done (null) or an error text.
Hecho entregar_codigo(const std::string& codigo);
// cuenzo_ia_ingreso_cancelar: stops and drops the login, if any. Never fails.
void cancelar_ingreso();

// The address in a line of the login's output, with the trailing ".", ")" and "," removed; empty when
// none.
std::string direccion_en_linea(const std::string& linea);

}  // namespace cuenzo::ia
