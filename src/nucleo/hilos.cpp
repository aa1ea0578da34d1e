#include "nucleo/hilos.h"

#include <system_error>

namespace cuenzo {

bool ArrancadorHilos::soltar(std::function<void()> cuerpo) {
  auto hilo = arrancar(std::move(cuerpo));
  if (!hilo) return false;
  hilo->detach();
  return true;
}

std::optional<std::thread> HilosDelSistema::arrancar(std::function<void()> cuerpo) {
  try {
    return std::thread(std::move(cuerpo));
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

}  // namespace cuenzo
