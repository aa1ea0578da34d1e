#pragma once
// The keyring's implementation on this desktop; its interface and contract: nucleo/servicios.h.
#include <memory>

#include "nucleo/servicios.h"

namespace cuenzo {

// The Secret Service (libsecret) implementation.
std::unique_ptr<Llavero> crear_llavero_secret_service();

}  // namespace cuenzo
