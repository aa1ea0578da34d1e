#include "nucleo/avance.h"

#include <mutex>

namespace cuenzo {
namespace {

std::mutex candado_avance;
std::optional<Avance> avance;
// Which holder the slot belongs to: a holder that started before another one leaves it to the newer.
std::uint64_t dueno = 0;

}  // namespace

std::optional<Avance> leer_avance() {
  std::lock_guard<std::mutex> guarda(candado_avance);
  return avance;
}

Json avance_actual() {
  const auto a = leer_avance();
  if (!a) return nullptr;
  return Json{{"operacion", a->operacion}, {"fase", a->fase}, {"hechos", a->hechos}, {"total", a->total}};
}

TrabajoConAvance::TrabajoConAvance(std::string operacion, std::string fase) {
  std::lock_guard<std::mutex> guarda(candado_avance);
  avance = Avance{std::move(operacion), std::move(fase), 0, 0};
  numero_ = ++dueno;
}

TrabajoConAvance::~TrabajoConAvance() {
  std::lock_guard<std::mutex> guarda(candado_avance);
  if (numero_ == dueno) avance.reset();
}

void TrabajoConAvance::fase(const std::string& fase, std::uint64_t total) {
  std::lock_guard<std::mutex> guarda(candado_avance);
  if (!avance || numero_ != dueno) return;
  avance->fase = fase;
  avance->hechos = 0;
  avance->total = total;
}

void TrabajoConAvance::contar(std::uint64_t hechos) {
  std::lock_guard<std::mutex> guarda(candado_avance);
  if (avance && numero_ == dueno) avance->hechos = hechos;
}

void TrabajoConAvance::medir(std::uint64_t total) {
  std::lock_guard<std::mutex> guarda(candado_avance);
  if (avance && numero_ == dueno) avance->total = total;
}

}  // namespace cuenzo
