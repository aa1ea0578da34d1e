#include "copia_a_medias.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string>

#include "nucleo/archivos_seguros.h"

namespace cuenzo {
namespace {

// The engine's companions that an attached file may have beside it.
const char* const kCompaneros[] = {"-journal", "-wal", "-shm"};

// A regular file (not a link) of this user's at `ruta`, with what lstat says of it.
bool archivo_propio(const std::string& ruta, struct stat& datos) {
  return ::lstat(ruta.c_str(), &datos) == 0 && S_ISREG(datos.st_mode) && datos.st_uid == ::geteuid();
}

}  // namespace

void quitar_copia_a_medias(const std::filesystem::path& carpeta_datos) {
  const std::filesystem::path nota = carpeta_datos / kNotaCopiaAMedias;
  const LecturaAcotada leida = leer_acotado(nota, 65536, true);
  if (!leida.bytes) return;
  // "<device> <inode>\n" and the path's own bytes, which need not be UTF-8.
  const std::string& texto = *leida.bytes;
  std::uint64_t dispositivo = 0, inodo = 0;
  const char* fin = texto.data() + texto.size();
  auto [tras_dispositivo, e1] = std::from_chars(texto.data(), fin, dispositivo);
  const bool con_blanco = e1 == std::errc() && tras_dispositivo < fin && *tras_dispositivo == ' ';
  auto [tras_inodo, e2] = con_blanco ? std::from_chars(tras_dispositivo + 1, fin, inodo)
                                     : std::from_chars_result{fin, std::errc::invalid_argument};
  if (e2 == std::errc() && tras_inodo < fin && *tras_inodo == '\n') {
    const std::string ruta(tras_inodo + 1, fin);
    struct stat datos {};
    // Only the very file the note names (a file put at that name since is someone else's), then the
    // companions the engine made beside it.
    if (!ruta.empty() && archivo_propio(ruta, datos) && static_cast<std::uint64_t>(datos.st_dev) == dispositivo &&
        static_cast<std::uint64_t>(datos.st_ino) == inodo) {
      for (const char* sufijo : kCompaneros) {
        struct stat companero {};
        if (archivo_propio(ruta + sufijo, companero)) ::unlink((ruta + sufijo).c_str());
      }
      ::unlink(ruta.c_str());
    }
  }
  ::unlink(nota.c_str());
}

NotaCopiaAMedias::NotaCopiaAMedias(const std::filesystem::path& carpeta_datos, const std::filesystem::path& parcial,
                                   int descriptor)
    : nota_(carpeta_datos / kNotaCopiaAMedias) {
  struct stat datos {};
  if (parcial.empty() || ::fstat(descriptor, &datos) != 0) {
    nota_.clear();
    return;
  }
  const std::string texto = std::to_string(static_cast<std::uint64_t>(datos.st_dev)) + " " +
                            std::to_string(static_cast<std::uint64_t>(datos.st_ino)) + "\n" + parcial.string();
  // A new file each time, never one opened through a link that stands at the name; unsynced, as the
  // note only needs to outlast the process (after a power cut the partial file's own name may be gone
  // too), so that the gap between the partial file and its note stays as short as it can be. A note
  // cut short is not read as one.
  ::unlink(nota_.c_str());
  const int fd = ::open(nota_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool escrita = fd >= 0;
  for (std::size_t hecho = 0; escrita && hecho < texto.size();) {
    const ssize_t n = ::write(fd, texto.data() + hecho, texto.size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    escrita = n > 0;
    if (escrita) hecho += static_cast<std::size_t>(n);
  }
  if (fd >= 0) ::close(fd);
  if (!escrita) {
    ::unlink(nota_.c_str());
    nota_.clear();
  }
}

NotaCopiaAMedias::~NotaCopiaAMedias() {
  if (!nota_.empty()) ::unlink(nota_.c_str());
}

}  // namespace cuenzo
