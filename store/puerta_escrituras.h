#pragma once
// The gate that batches pass before they take the connection lock: closed while a restore runs, so
// that a batch sent meanwhile runs on the restored books once they are in place (or on the old ones
// when the restore fails), never on books that the restore is about to replace. Reads do not pass it:
// they go on against the open books until the swap itself takes the connection lock.
#include <condition_variable>
#include <mutex>

namespace cuenzo {

class PuertaEscrituras {
 public:
  // While alive: a batch under way. Waits first while any restore runs.
  class Lote {
   public:
    explicit Lote(PuertaEscrituras& p) : p_(p) {
      std::unique_lock<std::mutex> m(p_.m_);
      ++p_.en_espera_;
      p_.cambio_.wait(m, [this] { return p_.restauraciones_ == 0; });
      --p_.en_espera_;
      ++p_.lotes_;
    }
    ~Lote() { p_.salir(p_.lotes_); }
    Lote(const Lote&) = delete;
    Lote& operator=(const Lote&) = delete;

   private:
    PuertaEscrituras& p_;
  };

  // While alive: a restore under way. It closes the gate to new batches at once, then waits for the
  // batches already past it to end: each batch ran wholly before the restore or wholly after it.
  class Restauracion {
   public:
    explicit Restauracion(PuertaEscrituras& p) : p_(p) {
      std::unique_lock<std::mutex> m(p_.m_);
      ++p_.restauraciones_;
      p_.cambio_.wait(m, [this] { return p_.lotes_ == 0; });
    }
    ~Restauracion() { p_.salir(p_.restauraciones_); }
    Restauracion(const Restauracion&) = delete;
    Restauracion& operator=(const Restauracion&) = delete;

   private:
    PuertaEscrituras& p_;
  };

  // Whether a restore holds the gate closed.
  bool cerrada() {
    std::lock_guard<std::mutex> m(m_);
    return restauraciones_ > 0;
  }
  // How many batches wait at the gate.
  int en_espera() {
    std::lock_guard<std::mutex> m(m_);
    return en_espera_;
  }

 private:
  // One batch or restore fewer under way; whoever waits for that sees it.
  void salir(int& cuantos) {
    {
      std::lock_guard<std::mutex> m(m_);
      --cuantos;
    }
    cambio_.notify_all();
  }

  std::mutex m_;
  std::condition_variable cambio_;
  int restauraciones_ = 0;
  int lotes_ = 0;
  int en_espera_ = 0;
};

}  // namespace cuenzo
