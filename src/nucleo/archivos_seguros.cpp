#include "nucleo/archivos_seguros.h"

#include "nucleo/destino.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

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

 private:
  int fd_;
};

}  // namespace

LecturaAcotada leer_acotado(const std::filesystem::path& ruta, std::size_t limite, bool sin_enlaces) {
  LecturaAcotada r;
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
  Descriptor fd(::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (sin_enlaces ? O_NOFOLLOW : 0)));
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
  r.nombres = static_cast<std::uint64_t>(datos.st_nlink);
  if (sin_enlaces && (datos.st_nlink != 1 || datos.st_uid != ::geteuid())) {
    r.error = kOtroNombreUOtroDueno;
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

namespace {

constexpr std::string_view kPrefijoParcial = ".parcial-";
constexpr std::size_t kAzar = 6;
const char* const kCompaneros[] = {"-journal", "-wal", "-shm"};

std::string nombre_parcial() {
  static const char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char azar[kAzar] = {};
  if (::getrandom(azar, sizeof azar, 0) != static_cast<ssize_t>(sizeof azar)) {
    // Without the system's random source the name still has to be new: O_EXCL or linkat refuses a
    // clash and another name is tried.
    static std::atomic<unsigned> cuenta{0};
    const unsigned n = cuenta++ ^ static_cast<unsigned>(::getpid());
    for (std::size_t i = 0; i < kAzar; ++i) azar[i] = static_cast<unsigned char>(n >> (i * 5));
  }
  std::string nombre(kPrefijoParcial);
  for (unsigned char c : azar) nombre += kLetras[c % (sizeof kLetras - 1)];
  return nombre;
}

bool es_alfanumerico(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// A name that ArchivoParcial gives (or that the older writers gave: "<name>.parcial-XXXXXX"), with or
// without an engine's companion suffix.
bool es_nombre_parcial(std::string_view nombre) {
  for (const char* sufijo : kCompaneros) {
    const std::string_view s(sufijo);
    if (nombre.size() > s.size() && nombre.substr(nombre.size() - s.size()) == s) {
      nombre.remove_suffix(s.size());
      break;
    }
  }
  const std::size_t pos = nombre.rfind(kPrefijoParcial);
  if (pos == std::string_view::npos) return false;
  const std::string_view azar = nombre.substr(pos + kPrefijoParcial.size());
  return azar.size() == kAzar && es_alfanumerico(azar);
}

}  // namespace

Resultado<std::unique_ptr<ArchivoParcial>> ArchivoParcial::crear(const std::filesystem::path& carpeta,
                                                                 bool con_nombre) {
  return crear_en(::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), carpeta, con_nombre);
}

Resultado<std::unique_ptr<ArchivoParcial>> ArchivoParcial::crear(int carpeta_abierta,
                                                                 const std::filesystem::path& carpeta,
                                                                 bool con_nombre) {
  // Reopened for reading from the descriptor itself, never by a name: the same folder, which can be
  // synced once the file is in place (a descriptor opened O_PATH cannot).
  return crear_en(::openat(carpeta_abierta, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), carpeta, con_nombre);
}

Resultado<std::unique_ptr<ArchivoParcial>> ArchivoParcial::crear_en(int carpeta_fd,
                                                                    const std::filesystem::path& carpeta,
                                                                    bool con_nombre) {
  if (carpeta_fd < 0) return Fallo{texto_de(errno)};
  if (!con_nombre) {
    const int fd = ::openat(carpeta_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) return std::unique_ptr<ArchivoParcial>(new ArchivoParcial(carpeta, carpeta_fd, fd, {}));
    // A file system without unnamed files: a named one below. Any other failure is the answer.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      const std::string error = texto_de(errno);
      ::close(carpeta_fd);
      return Fallo{error};
    }
  }
  for (int intento = 0; intento < 100; ++intento) {
    const std::string nombre = nombre_parcial();
    const int fd = ::openat(carpeta_fd, nombre.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return std::unique_ptr<ArchivoParcial>(new ArchivoParcial(carpeta, carpeta_fd, fd, carpeta / nombre));
    if (errno != EEXIST) break;
  }
  const std::string error = texto_de(errno);
  ::close(carpeta_fd);
  return Fallo{error};
}

ArchivoParcial::ArchivoParcial(std::filesystem::path carpeta, int carpeta_fd, int fd, std::filesystem::path ruta)
    : carpeta_(std::move(carpeta)), carpeta_fd_(carpeta_fd), fd_(fd), ruta_(std::move(ruta)) {}

ArchivoParcial::~ArchivoParcial() {
  if (fd_ >= 0) ::close(fd_);
  quitar();
  ::close(carpeta_fd_);
}

void ArchivoParcial::quitar() {
  if (colocado_ || ruta_.empty()) return;
  const std::string nombre = ruta_.filename().string();
  ::unlinkat(carpeta_fd_, nombre.c_str(), 0);
  for (const char* sufijo : kCompaneros) ::unlinkat(carpeta_fd_, (nombre + sufijo).c_str(), 0);
}

Hecho ArchivoParcial::escribir(std::string_view bytes) {
  std::size_t escritos = 0;
  while (escritos < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + escritos, bytes.size() - escritos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fallo{texto_de(errno)};
    escritos += static_cast<std::size_t>(n);
  }
  return {};
}

Hecho ArchivoParcial::colocar(const std::string& nombre) {
  if (::fsync(fd_) != 0) return Fallo{texto_de(errno)};
  // An unnamed file gets its temporary name only now, complete: linked through /proc, the one way
  // open to a process without privileges.
  for (int intento = 0; ruta_.empty(); ++intento) {
    const std::string temporal = nombre_parcial();
    const std::string propio = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, propio.c_str(), carpeta_fd_, temporal.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      ruta_ = carpeta_ / temporal;
    } else if (errno != EEXIST || intento == 100) {
      return Fallo{texto_de(errno)};
    }
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Fallo{texto_de(errno)};
  const std::string temporal = ruta_.filename().string();
  if (::renameat(carpeta_fd_, temporal.c_str(), carpeta_fd_, nombre.c_str()) != 0) return Fallo{texto_de(errno)};
  colocado_ = true;
  // A file system that cannot sync a folder (EINVAL) keeps the name as well as it can.
  if (::fsync(carpeta_fd_) != 0 && errno != EINVAL) return Fallo{texto_de(errno)};
  return {};
}

namespace {

std::function<void()>& tras_comprobar() {
  static std::function<void()> gancho;
  return gancho;
}

}  // namespace

void fijar_tras_comprobar_para_pruebas(std::function<void()> gancho) { tras_comprobar() = std::move(gancho); }

Hecho escribir_reemplazando(const std::filesystem::path& destino, std::string_view bytes, mode_t modo,
                            Autor autor) {
  // The user's link is written through; a link in the program's own folders is replaced, never followed.
  const auto resuelto = autor == Autor::persona ? resolver_destino(destino) : Resultado<std::filesystem::path>(destino);
  if (!resuelto) return Fallo{resuelto.error()};
  int abierta = -1;
  if (auto comprobado = comprobar_destino(*resuelto, autor, abierta); !comprobado) return comprobado;
  const Descriptor carpeta(abierta);
  if (tras_comprobar()) tras_comprobar()();
  // The user's target in the folder checked, by its descriptor: what its path names by now is not
  // looked at again. The program's own file goes beside its name, which the check (following a link
  // there) may not have opened: its own folder, by its path.
  auto creado = autor == Autor::persona ? ArchivoParcial::crear(carpeta.get(), resuelto->parent_path(), false)
                                        : ArchivoParcial::crear(resuelto->parent_path(), false);
  if (!creado) return Fallo{creado.error()};
  ArchivoParcial& parcial = **creado;
  if (::fchmod(parcial.descriptor(), modo) != 0) return Fallo{texto_de(errno)};
  if (auto escrito = parcial.escribir(bytes); !escrito) return escrito;
  return parcial.colocar(resuelto->filename().string());
}

void limpiar_parciales(const std::filesystem::path& carpeta) {
  std::error_code ec;
  std::filesystem::directory_iterator it(carpeta, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code ec_tipo;
    if (it->symlink_status(ec_tipo).type() != std::filesystem::file_type::regular) continue;
    if (!es_nombre_parcial(it->path().filename().string())) continue;
    std::error_code ec_quitar;
    std::filesystem::remove(it->path(), ec_quitar);
  }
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
