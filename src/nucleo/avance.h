#pragma once
// The progress of the host's one long piece of store work (a backup being written, a restore being
// checked and put in place): written by the worker that runs it, read by the page's status poll on
// the main thread. It lives in a slot of its own, under its own lock, so that reading it never waits
// for the connection lock that the work holds.
#include <cstdint>
#include <optional>
#include <string>

#include "nucleo/json.h"

namespace cuenzo {

// What the slot holds: the work ("guardar" or "restaurar"), its phase, and how much of the phase is
// done of a total, in the phase's own unit (bytes read, rows and pages written), when it can count
// them (the total 0 when it cannot, or not yet).
struct Avance {
  std::string operacion;
  std::string fase;
  std::uint64_t hechos = 0;
  std::uint64_t total = 0;
};

// The slot's content as the status read answers it ({operacion, fase, hechos, total}), or null when
// no such work runs.
Json avance_actual();
std::optional<Avance> leer_avance();

// Holds the slot for one piece of work: it starts in its first phase and is emptied when the holder
// leaves scope, however the work ended. A holder made later takes the slot over; the earlier one then
// neither writes nor empties it.
class TrabajoConAvance {
 public:
  TrabajoConAvance(std::string operacion, std::string fase);
  ~TrabajoConAvance();
  TrabajoConAvance(const TrabajoConAvance&) = delete;
  TrabajoConAvance& operator=(const TrabajoConAvance&) = delete;
  // A new phase, its count starting from nothing.
  void fase(const std::string& fase, std::uint64_t total = 0);
  void contar(std::uint64_t hechos);
  // The current phase's total, once it is known after the phase began; what is done is kept.
  void medir(std::uint64_t total);

 private:
  std::uint64_t numero_ = 0;
};

}  // namespace cuenzo
