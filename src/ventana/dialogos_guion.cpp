#include "ventana/dialogos_guion.h"

#include <fstream>
#include <string>

namespace cuenzo::ventana {

std::optional<std::filesystem::path> DialogosGuion::siguiente() {
  std::lock_guard<std::mutex> guardia(mutex_);
  const std::size_t numero = usadas_++;
  std::ifstream archivo(guion_);
  std::string linea;
  for (std::size_t i = 0; i <= numero; ++i) {
    if (!std::getline(archivo, linea)) return std::nullopt;
  }
  if (!linea.empty() && linea.back() == '\r') linea.pop_back();
  if (linea.empty() || linea[0] != '/') return std::nullopt;
  return std::filesystem::path(linea);
}

std::optional<std::filesystem::path> DialogosGuion::guardar(const std::string&, const std::string&,
                                                            const std::vector<FiltroArchivo>&) {
  return siguiente();
}

std::optional<std::filesystem::path> DialogosGuion::abrir(const std::string&, const std::vector<FiltroArchivo>&) {
  return siguiente();
}

}  // namespace cuenzo::ventana
