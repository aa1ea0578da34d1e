#include "nucleo/destino.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace cuenzo {

namespace {

std::string motivo(mode_t modo) {
  if (S_ISREG(modo)) return {};
  const char* que = "algo que no es un archivo común";
  if (S_ISDIR(modo)) {
    que = "una carpeta";
  } else if (S_ISCHR(modo) || S_ISBLK(modo)) {
    que = "un dispositivo";
  } else if (S_ISFIFO(modo)) {
    que = "una tubería";
  } else if (S_ISSOCK(modo)) {
    que = "un socket";
  }
  return std::string("no se puede guardar ahí: es ") + que + ", no un archivo; elija un archivo";
}

}  // namespace

std::string comprobar_destino(const std::filesystem::path& ruta) {
  struct stat datos {};
  if (::stat(ruta.c_str(), &datos) != 0) {
    // Nothing there (or a link to nothing): a new file will be made.
    if (errno == ENOENT) return {};
    return std::string("no se puede guardar ahí: ") + std::strerror(errno);
  }
  return motivo(datos.st_mode);
}

std::string comprobar_destino_abierto(int descriptor) {
  struct stat datos {};
  if (::fstat(descriptor, &datos) != 0) return std::string("no se puede guardar ahí: ") + std::strerror(errno);
  return motivo(datos.st_mode);
}

}  // namespace cuenzo
