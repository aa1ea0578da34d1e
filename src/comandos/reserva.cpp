#include "comandos/reserva.h"

namespace cuenzo {

Reserva::Reserva(ArrancadorHilos& hilos, std::size_t minimo, std::size_t maximo, std::chrono::milliseconds inactividad)
    : arrancador_(hilos), minimo_(minimo), maximo_(maximo < 1 ? 1 : maximo), inactividad_(inactividad) {
  std::lock_guard<std::mutex> guardia(mutex_);
  for (std::size_t i = 0; i < minimo_ && i < maximo_; ++i)
    if (!sumar_hilo()) break;  // the pool grows when jobs come
}

Reserva::~Reserva() {
  std::map<std::size_t, std::thread> hilos;
  {
    std::lock_guard<std::mutex> guardia(mutex_);
    cerrando_ = true;
  }
  hay_trabajo_.notify_all();
  // Threads drain the queue before they leave; a thread may still move itself to terminados_.
  for (;;) {
    std::unique_lock<std::mutex> guardia(mutex_);
    recoger_terminados();
    if (hilos_.empty()) break;
    auto nodo = hilos_.extract(hilos_.begin());
    guardia.unlock();
    nodo.mapped().join();
  }
}

bool Reserva::sumar_hilo() {
  const std::size_t numero = siguiente_;
  // The thread waits for mutex_, held here, before it reads what follows.
  auto hilo = arrancador_.arrancar([this, numero] { trabajar(numero); });
  if (!hilo) return false;
  ++siguiente_;
  ++libres_;
  hilos_.emplace(numero, std::move(*hilo));
  return true;
}

void Reserva::recoger_terminados() {
  for (std::thread& t : terminados_)
    if (t.joinable()) t.join();
  terminados_.clear();
}

void Reserva::enviar(std::function<void()> trabajo) {
  {
    std::unique_lock<std::mutex> guardia(mutex_);
    recoger_terminados();
    const bool falta = libres_ < cola_.size() + 1 && hilos_.size() < maximo_;
    if (falta && !sumar_hilo() && hilos_.empty()) {
      // No thread to run it and none that will come free: it runs on the caller's.
      guardia.unlock();
      try {
        trabajo();
      } catch (...) {
      }
      return;
    }
    cola_.push_back(std::move(trabajo));
  }
  hay_trabajo_.notify_one();
}

std::size_t Reserva::hilos() const {
  std::lock_guard<std::mutex> guardia(mutex_);
  return hilos_.size();
}

void Reserva::trabajar(std::size_t numero) {
  std::unique_lock<std::mutex> guardia(mutex_);
  for (;;) {
    if (cola_.empty()) {
      if (cerrando_) break;
      const bool hay = hay_trabajo_.wait_for(guardia, inactividad_, [this] { return cerrando_ || !cola_.empty(); });
      if (!hay && hilos_.size() > minimo_) break;  // idle too long: an extra thread leaves
      continue;
    }
    auto trabajo = std::move(cola_.front());
    cola_.pop_front();
    --libres_;
    guardia.unlock();
    try {
      trabajo();
    } catch (...) {
    }
    guardia.lock();
    ++libres_;
  }
  --libres_;
  // Leave: hand our own std::thread to terminados_ so that someone else joins it.
  auto it = hilos_.find(numero);
  if (it != hilos_.end()) {
    terminados_.push_back(std::move(it->second));
    hilos_.erase(it);
  }
}

}  // namespace cuenzo
