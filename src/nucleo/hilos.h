#pragma once
// Starting a thread: the one way this program does it.
//
// Contract:
// - `arrancar_hilo` runs `cuerpo` on a new thread and answers that thread, for the caller to join.
//   When the system can make no thread now (the process's or the user's limit of threads, no memory:
//   std::thread's std::system_error), it answers none and `cuerpo` has not run and never will: the
//   caller says what happens instead, each where it calls (runs the work itself, or answers that it
//   could not start). It never throws for that.
// - `soltar_hilo` is the same for a thread nobody waits for (detached): true when it started.
// - `cuerpo` must not throw: an exception that leaves it ends the program, as for any thread.
// - Any thread may call them, at any time.
#include <functional>
#include <optional>
#include <thread>

namespace cuenzo {

std::optional<std::thread> arrancar_hilo(std::function<void()> cuerpo);
[[nodiscard]] bool soltar_hilo(std::function<void()> cuerpo);

// For tests: while true, no thread can be made, as when the system has none to give.
void fallar_hilos_para_pruebas(bool fallan);

}  // namespace cuenzo
