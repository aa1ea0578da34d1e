#include "actualizacion/marca_version.h"

#include <array>

#include "config/configuracion.h"

namespace cuenzo {
namespace {

constexpr std::size_t kLargoMaximoVersion = 64;

constexpr bool caracter_de_version(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '+' ||
         c == '-';
}

template <std::size_t N>
constexpr std::array<char, N> armar_marca() {
  std::array<char, N> marca{};
  std::size_t i = 0;
  for (char c : kInicioMarcaVersion) marca[i++] = c;
  for (char c : config::version) marca[i++] = c;
  marca[i] = kFinMarcaVersion;
  return marca;
}

constexpr std::size_t kLargoMarca = kInicioMarcaVersion.size() + config::version.size() + 1;
static_assert(config::version.size() >= 1 && config::version.size() <= kLargoMaximoVersion);

// Kept in the executable although nothing reads it at run time but this file.
[[gnu::used]] constexpr std::array<char, kLargoMarca> kMarca = armar_marca<kLargoMarca>();

}  // namespace

std::string_view marca_de_este_programa() { return std::string_view(kMarca.data(), kMarca.size()); }

std::optional<std::string> version_del_programa(std::string_view programa) {
  std::optional<std::string> version;
  for (std::size_t desde = 0; (desde = programa.find(kInicioMarcaVersion, desde)) != std::string_view::npos;) {
    desde += kInicioMarcaVersion.size();
    std::size_t fin = desde;
    while (fin < programa.size() && fin - desde <= kLargoMaximoVersion && caracter_de_version(programa[fin])) ++fin;
    if (fin == desde || fin - desde > kLargoMaximoVersion || fin >= programa.size() ||
        programa[fin] != kFinMarcaVersion) {
      continue;
    }
    std::string esta(programa.substr(desde, fin - desde));
    if (version && *version != esta) return std::nullopt;
    version = std::move(esta);
  }
  return version;
}

}  // namespace cuenzo
