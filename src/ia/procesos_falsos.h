#pragma once
// A process starter for tests: keeps every program it is asked to start, and either refuses the start
// with `rechazo` (as when the system cannot make the process) or starts it for real (ProcesosPosix over
// the `hilos` it is given). Follows the contract of ia/ejecucion.h.
#include <mutex>
#include <string>
#include <vector>

#include "ia/ejecucion.h"

namespace cuenzo::ia {

class ProcesosFalsos final : public ArrancadorProcesos {
 public:
  explicit ProcesosFalsos(ArrancadorHilos& hilos) : reales_(hilos) {}

  Resultado<Hijo> arrancar(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
                           const std::optional<std::filesystem::path>& carpeta, const std::optional<Entorno>& entorno,
                           bool con_entrada, const std::vector<int>& descriptores, bool llavero_propio) override {
    {
      std::lock_guard<std::mutex> g(candado);
      arrancados.push_back(programa);
      if (!rechazo.empty()) return Fallo{rechazo};
    }
    return reales_.arrancar(programa, argumentos, carpeta, entorno, con_entrada, descriptores, llavero_propio);
  }

  std::mutex candado;
  std::string rechazo;                          // set before use (or under `candado`); empty: start for real
  std::vector<std::filesystem::path> arrancados;  // every program asked for, in order

 private:
  ProcesosPosix reales_;
};

}  // namespace cuenzo::ia
