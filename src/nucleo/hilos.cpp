#include "nucleo/hilos.h"

#include <atomic>
#include <system_error>

namespace cuenzo {
namespace {
std::atomic<bool> hilos_fallan{false};
}  // namespace

std::optional<std::thread> arrancar_hilo(std::function<void()> cuerpo) {
  if (hilos_fallan) return std::nullopt;
  try {
    return std::thread(std::move(cuerpo));
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

bool soltar_hilo(std::function<void()> cuerpo) {
  auto hilo = arrancar_hilo(std::move(cuerpo));
  if (!hilo) return false;
  hilo->detach();
  return true;
}

void fallar_hilos_para_pruebas(bool fallan) { hilos_fallan = fallan; }

}  // namespace cuenzo
