#pragma once
// Helpers for the host's tests: a temporary folder and a scoped environment variable.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace cuenzo::prueba {

class CarpetaTemporal {
 public:
  CarpetaTemporal() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "cuenzo-prueba-XXXXXX").string();
    ruta_ = ::mkdtemp(plantilla.data());
  }
  ~CarpetaTemporal() {
    std::error_code ec;
    std::filesystem::permissions(ruta_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(ruta_, ec);
  }
  const std::filesystem::path& ruta() const { return ruta_; }

 private:
  std::filesystem::path ruta_;
};

// Sets (or, with none, unsets) an environment variable for the life of the object.
class Entorno {
 public:
  Entorno(std::string nombre, std::optional<std::string> valor) : nombre_(std::move(nombre)) {
    if (const char* antes = std::getenv(nombre_.c_str())) antes_ = antes;
    if (valor)
      ::setenv(nombre_.c_str(), valor->c_str(), 1);
    else
      ::unsetenv(nombre_.c_str());
  }
  ~Entorno() {
    if (antes_)
      ::setenv(nombre_.c_str(), antes_->c_str(), 1);
    else
      ::unsetenv(nombre_.c_str());
  }

 private:
  std::string nombre_;
  std::optional<std::string> antes_;
};

}  // namespace cuenzo::prueba
