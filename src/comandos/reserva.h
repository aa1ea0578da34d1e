#pragma once
// A pool of threads for command tasks. It keeps `minimo` threads, grows up to `maximo` when every
// thread is busy, and lets an extra thread go after `inactividad` without work. The destructor runs
// every job already sent and joins the threads. Its threads come from `hilos`; where none can be made
// (nucleo/hilos.h), a job waits for one of the pool's to come free, or, when the pool has none, runs on
// the caller's thread.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "nucleo/hilos.h"

namespace cuenzo {

class Reserva {
 public:
  Reserva(ArrancadorHilos& hilos, std::size_t minimo, std::size_t maximo, std::chrono::milliseconds inactividad);
  ~Reserva();
  Reserva(const Reserva&) = delete;
  Reserva& operator=(const Reserva&) = delete;

  // Queues a job. A job must not throw (an escaping exception is swallowed).
  void enviar(std::function<void()> trabajo);

  std::size_t hilos() const;

 private:
  void trabajar(std::size_t numero);
  bool sumar_hilo();  // with mutex_ held; false when no thread could be made
  void recoger_terminados();  // with mutex_ held

  ArrancadorHilos& arrancador_;
  const std::size_t minimo_, maximo_;
  const std::chrono::milliseconds inactividad_;
  mutable std::mutex mutex_;
  std::condition_variable hay_trabajo_;
  std::deque<std::function<void()>> cola_;
  std::map<std::size_t, std::thread> hilos_;
  std::vector<std::thread> terminados_;
  std::size_t libres_ = 0;
  std::size_t siguiente_ = 0;
  bool cerrando_ = false;
};

}  // namespace cuenzo
