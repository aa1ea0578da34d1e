#include "nucleo/archivos_seguros.h"

#include "nucleo/destino.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace cuenzo {
namespace {

std::string texto_de(int numero) { return std::strerror(numero); }

// The refusal of a file to read that is not a regular one: a folder says so, anything else is invalid.
std::string no_es_archivo(mode_t modo) { return texto_de(S_ISDIR(modo) ? EISDIR : EINVAL); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the system's text of a failure.
  std::string cerrar() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::string() : texto_de(errno);
  }

 private:
  int fd_;
};

}  // namespace

LecturaAcotada leer_acotado(const std::filesystem::path& ruta, std::size_t limite) {
  LecturaAcotada r;
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
  Descriptor fd(::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    r.error = texto_de(errno);
    return r;
  }
  struct stat datos {};
  if (::fstat(fd.get(), &datos) != 0) {
    r.error = texto_de(errno);
    return r;
  }
  if (!S_ISREG(datos.st_mode)) {
    r.error = no_es_archivo(datos.st_mode);
    return r;
  }
  if (static_cast<std::uintmax_t>(datos.st_size) > limite) {
    r.grande = true;
    return r;
  }
  const int banderas = ::fcntl(fd.get(), F_GETFL);
  if (banderas >= 0) ::fcntl(fd.get(), F_SETFL, banderas & ~O_NONBLOCK);
  std::string bytes(static_cast<std::size_t>(datos.st_size) + 1, '\0');
  std::size_t leidos = 0;
  for (;;) {
    if (leidos == bytes.size()) {
      if (bytes.size() > limite) break;  // limit + 1 bytes read: over the limit whatever follows
      bytes.resize(std::min(limite + 1, bytes.size() * 2));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + leidos, bytes.size() - leidos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.error = texto_de(errno);
      return r;
    }
    if (n == 0) break;
    leidos += static_cast<std::size_t>(n);
  }
  if (leidos > limite) {
    r.grande = true;
    return r;
  }
  bytes.resize(leidos);
  r.bytes = std::move(bytes);
  return r;
}

std::string escribir_reemplazando(const std::filesystem::path& destino, std::string_view bytes, mode_t modo) {
  if (std::string e = comprobar_destino(destino); !e.empty()) return e;

  std::string plantilla = destino.string() + ".parcial-XXXXXX";
  Descriptor fd(::mkostemp(plantilla.data(), O_CLOEXEC));
  if (fd.get() < 0) return texto_de(errno);
  const std::filesystem::path parcial = plantilla;
  auto fallar = [&](std::string e) {
    ::unlink(parcial.c_str());
    return e;
  };
  if (::fchmod(fd.get(), modo) != 0) return fallar(texto_de(errno));
  std::size_t escritos = 0;
  while (escritos < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + escritos, bytes.size() - escritos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fallar(texto_de(errno));
    escritos += static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return fallar(texto_de(errno));
  if (std::string e = fd.cerrar(); !e.empty()) return fallar(e);
  if (::rename(parcial.c_str(), destino.c_str()) != 0) return fallar(texto_de(errno));
  return {};
}

mode_t modo_archivo_nuevo() {
  // The mask is read from /proc: umask(2) can only read it by changing it, which races other threads.
  std::ifstream estado("/proc/self/status");
  std::string linea;
  while (std::getline(estado, linea)) {
    if (linea.rfind("Umask:", 0) == 0) {
      try {
        return 0666 & ~static_cast<mode_t>(std::stoul(linea.substr(6), nullptr, 8));
      } catch (...) {
        break;
      }
    }
  }
  return 0644;
}

}  // namespace cuenzo
