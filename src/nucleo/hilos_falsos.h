#pragma once
// A thread starter for tests: the system's threads, until `fallan` says that no thread can be made, as
// when the system has none to give. Follows the contract of nucleo/hilos.h.
#include <atomic>

#include "nucleo/hilos.h"

namespace cuenzo {

class HilosFalsos final : public ArrancadorHilos {
 public:
  std::optional<std::thread> arrancar(std::function<void()> cuerpo) override {
    if (fallan) return std::nullopt;
    return sistema_.arrancar(std::move(cuerpo));
  }

  std::atomic<bool> fallan{false};  // may be switched from any thread at any time

 private:
  HilosDelSistema sistema_;
};

}  // namespace cuenzo
