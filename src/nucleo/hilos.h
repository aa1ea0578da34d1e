#pragma once
// Starting a thread: the one way this program does it, behind the platform's interface so that a test
// can take the threads away. The starter is reached through the Contexto (nucleo/contexto.h), or is
// handed in where no Contexto is (the store, the pool of the dispatcher, the window).
//
// Contract of every implementation:
// - `arrancar` runs `cuerpo` on a new thread and answers that thread, for the caller to join. When the
//   system can make no thread now (the process's or the user's limit of threads, no memory:
//   std::thread's std::system_error), it answers none and `cuerpo` has not run and never will: the
//   caller says what happens instead, each where it calls (runs the work itself, or answers that it
//   could not start). It never throws for that.
// - `cuerpo` must not throw: an exception that leaves it ends the program, as for any thread.
// - Any thread may call it, at any time.
#include <functional>
#include <optional>
#include <thread>

namespace cuenzo {

class ArrancadorHilos {
 public:
  virtual ~ArrancadorHilos() = default;
  virtual std::optional<std::thread> arrancar(std::function<void()> cuerpo) = 0;
  // The same for a thread nobody waits for (detached): true when it started.
  [[nodiscard]] bool soltar(std::function<void()> cuerpo);
};

// The system's threads (std::thread).
class HilosDelSistema final : public ArrancadorHilos {
 public:
  std::optional<std::thread> arrancar(std::function<void()> cuerpo) override;
};

}  // namespace cuenzo
