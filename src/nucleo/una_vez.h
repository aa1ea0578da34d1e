#pragma once
// A process-wide value set at most once (at start) and then only read, from any thread: the log
// folder, the protected data folder.
#include <mutex>
#include <optional>
#include <utility>

namespace cuenzo {

template <typename T>
class FijadoUnaVez {
 public:
  // Sets the value unless it is already set; returns whether it was set now.
  bool fijar(T valor) {
    std::lock_guard<std::mutex> guardia(mutex_);
    if (valor_) return false;
    valor_ = std::move(valor);
    return true;
  }
  std::optional<T> leer() const {
    std::lock_guard<std::mutex> guardia(mutex_);
    return valor_;
  }
  // For tests only: forget the value, so that a test can set another one.
  void olvidar() {
    std::lock_guard<std::mutex> guardia(mutex_);
    valor_.reset();
  }

 private:
  mutable std::mutex mutex_;
  std::optional<T> valor_;
};

}  // namespace cuenzo
