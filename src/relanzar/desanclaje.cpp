#include "relanzar/desanclaje.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "nucleo/utf8.h"

namespace cuenzo {

namespace {

// The last component has the extension "app" exactly: "X.app", not "X.APP", not "X.app/".
bool es_paquete_app(const std::string& ruta) {
  auto barra = ruta.rfind('/');
  std::string nombre = barra == std::string::npos ? ruta : ruta.substr(barra + 1);
  auto punto = nombre.rfind('.');
  return punto != std::string::npos && punto > 0 && nombre.substr(punto + 1) == "app";
}

}  // namespace

bool esta_traslocada(std::string_view ruta) {
  return reparar_utf8(ruta).find("/AppTranslocation/") != std::string::npos;
}

Desanclaje desanclar(PlataformaDesanclaje& p) {
  using namespace std::chrono;
  auto ejecutable = p.ruta_ejecutable();
  if (!ejecutable || !esta_traslocada(*ejecutable)) return Desanclaje::no_traslocada;

  if (auto hora = p.hora_marcador()) {
    auto ahora = p.ahora();
    if (*hora <= ahora && duration_cast<seconds>(ahora - *hora).count() <= 119) return Desanclaje::intento_reciente;
  }
  p.escribir_marcador();

  auto origen = p.origen_montaje(*ejecutable);
  if (!origen) return Desanclaje::sin_original;
  std::string paquete = origen->substr(0, std::min<std::size_t>(origen->find('\0'), 1024));
  if (!es_utf8_valido(paquete) || !es_paquete_app(paquete)) return Desanclaje::sin_original;

  switch (p.quitar_marca_descarga(paquete)) {
    case PlataformaDesanclaje::Marca::quitada:
    case PlataformaDesanclaje::Marca::no_existia:
      break;
    case PlataformaDesanclaje::Marca::fallo:
      return Desanclaje::marca_no_quitada;
  }
  auto estado = p.abrir_nueva_instancia(paquete);
  if (!estado || *estado != 0) return Desanclaje::no_relanzada;
  p.salir(0);
  return Desanclaje::relanzada;
}

std::string_view mensaje_desanclaje(Desanclaje r) {
  switch (r) {
    case Desanclaje::no_traslocada: return "";
    case Desanclaje::intento_reciente: return "sigue traslocada después de un intento reciente";
    case Desanclaje::sin_original: return "no se supo dónde está la copia original";
    case Desanclaje::marca_no_quitada: return "el sistema no dejó quitar la marca de descarga";
    case Desanclaje::no_relanzada: return "no se pudo relanzar";
    case Desanclaje::relanzada: return "relanzada desde su ubicación real";
  }
  return "";
}

std::filesystem::path ruta_marcador_desanclaje() {
  const char* tmp = std::getenv("TMPDIR");
  std::filesystem::path carpeta = (tmp && *tmp) ? tmp : "/tmp";
  return carpeta / "ardel-cuenzo-desanclaje";
}

std::optional<std::chrono::system_clock::time_point> leer_hora_archivo(const std::filesystem::path& ruta) {
  struct stat st{};
  if (::lstat(ruta.c_str(), &st) != 0) return std::nullopt;
  using namespace std::chrono;
  auto desde_epoca = seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec);
  return system_clock::time_point(duration_cast<system_clock::duration>(desde_epoca));
}

bool escribir_marcador_en(const std::filesystem::path& ruta) {
  int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);  // also when an older marker had another mode
  bool ok = ::write(fd, "1", 1) == 1;
  ::close(fd);
  return ok;
}

std::optional<std::string> PlataformaDesanclajeLinux::ruta_ejecutable() {
  std::error_code ec;
  auto ruta = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return ruta.string();
}

PlataformaDesanclaje::Reloj::time_point PlataformaDesanclajeLinux::ahora() { return Reloj::now(); }

std::optional<PlataformaDesanclaje::Reloj::time_point> PlataformaDesanclajeLinux::hora_marcador() {
  return leer_hora_archivo(ruta_marcador_desanclaje());
}

void PlataformaDesanclajeLinux::escribir_marcador() { escribir_marcador_en(ruta_marcador_desanclaje()); }

// Linux has no bundle behind a mount: the real copy is never known.
std::optional<std::string> PlataformaDesanclajeLinux::origen_montaje(const std::string&) { return std::nullopt; }

PlataformaDesanclaje::Marca PlataformaDesanclajeLinux::quitar_marca_descarga(const std::string&) { return Marca::fallo; }

std::optional<int> PlataformaDesanclajeLinux::abrir_nueva_instancia(const std::string&) { return std::nullopt; }

void PlataformaDesanclajeLinux::salir(int estado) { std::_Exit(estado); }

}  // namespace cuenzo
