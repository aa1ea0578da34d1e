#include "nucleo/modo_prueba.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include <openssl/sha.h>

#include "nucleo/hex.h"
#include "nucleo/utf8.h"

namespace cuenzo {

std::optional<std::filesystem::path> carpeta_prueba() {
  const char* valor = std::getenv("ARDEL_CUENZO_PRUEBA");
  if (valor == nullptr || valor[0] != '/') return std::nullopt;
  const std::string carpeta(valor);
  const std::string marca = carpeta + "/.ardel-cuenzo-prueba";
  struct stat info {};
  if (::stat(marca.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return std::filesystem::path(carpeta);
}

std::string paso_prueba() {
  const char* valor = std::getenv("ARDEL_CUENZO_PRUEBA_PASO");
  if (valor == nullptr || !es_utf8_valido(valor)) return "primer-uso";
  std::string paso;
  for (const char* p = valor; *p != '\0' && paso.size() < 40; ++p) {
    const char c = *p;
    if (c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) paso += c;
  }
  return paso;
}

std::optional<std::string> cuenta_llavero_prueba() {
  const auto carpeta = carpeta_prueba();
  if (!carpeta) return std::nullopt;
  return cuenta_llavero_de(*carpeta);
}

std::string cuenta_llavero_de(const std::filesystem::path& carpeta) {
  const std::string texto = reparar_utf8(carpeta.native());
  std::array<unsigned char, SHA256_DIGEST_LENGTH> resumen{};
  SHA256(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), resumen.data());
  return "clave-prueba-" + hex_minusculas(resumen.data(), 6);
}

std::string cuenta_llavero() {
  auto prueba = cuenta_llavero_prueba();
  return prueba ? *prueba : "kifku-kpfc-n7";
}

}  // namespace cuenzo
