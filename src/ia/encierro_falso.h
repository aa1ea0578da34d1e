#pragma once
// A sandbox for tests: records each call and answers what the test set (none: run directly).
#include <mutex>

#include "ia/encierro.h"

namespace cuenzo::ia {

class EncierroFalso : public Encierro {
 public:
  using Llamada = Celda;

  // The command line answered is `prefijo`, the program and its arguments; no prefijo: none.
  explicit EncierroFalso(std::optional<std::vector<std::string>> prefijo = std::nullopt)
      : prefijo_(std::move(prefijo)) {}

  std::optional<Envoltura> envolver(const Celda& celda) override {
    std::lock_guard<std::mutex> guarda(candado_);
    llamadas_.push_back(celda);
    if (!prefijo_) return std::nullopt;
    std::vector<std::string> linea = *prefijo_;
    linea.push_back(celda.programa.string());
    linea.insert(linea.end(), celda.argumentos.begin(), celda.argumentos.end());
    return Envoltura{linea, {}, {}};
  }

  std::vector<Llamada> llamadas() const {
    std::lock_guard<std::mutex> guarda(candado_);
    return llamadas_;
  }

 private:
  std::optional<std::vector<std::string>> prefijo_;
  mutable std::mutex candado_;
  std::vector<Llamada> llamadas_;
};

}  // namespace cuenzo::ia
