#include "actualizacion/actualizacion_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "actualizacion/firma.h"
#include "actualizacion/marca_version.h"
#include "nucleo/archivos_seguros.h"
#include "plataforma/descarga.h"

extern char** environ;

namespace cuenzo {
namespace {

constexpr std::uint64_t kManifiestoMaximo = 1024 * 1024;
constexpr std::size_t kRechazadasMaximo = 64 * 1024;
constexpr std::size_t kRechazadasGuardadas = 50;  // the oldest go: a channel has moved past them
constexpr std::uint64_t kTrozoAviso = 256 * 1024;
constexpr auto kIntervaloAviso = std::chrono::milliseconds(100);

std::string texto_errno(const std::string& que) { return que + ": " + std::strerror(errno); }

// The progress of a package download as `AvisoDescarga` events: `inicio`, then the bytes received in
// pieces of at least kTrozoAviso or every kIntervaloAviso, whichever comes first.
struct Avisos {
  const AvisoDescarga* aviso = nullptr;
  std::uint64_t pendiente = 0;
  std::chrono::steady_clock::time_point ultimo_aviso;

  std::optional<std::string> avisar(const EventoDescarga& e) {
    if (aviso == nullptr || !*aviso) return std::nullopt;
    try {
      (*aviso)(e);
      return std::nullopt;
    } catch (...) {
      return "el aviso de progreso falló";
    }
  }
  std::optional<std::string> soltar_pendiente() {
    if (pendiente == 0) return std::nullopt;
    EventoDescarga e;
    e.tipo = EventoDescarga::Tipo::avance;
    e.largo_trozo = pendiente;
    pendiente = 0;
    ultimo_aviso = std::chrono::steady_clock::now();
    return avisar(e);
  }
};

// GETs `url` into memory. With `limite_ms` > 0 the whole transfer must end within it; without, it
// has the package's limits of `config` (total time, lowest speed over a window). The bytes
// received, or the reason.
Resultado<std::string> obtener(Descargador& descargas, const std::string& url, const ConfigActualizacion& config,
                               long limite_ms, std::uint64_t maximo, const AvisoDescarga* aviso) {
  std::string datos;
  Avisos avisos{aviso};
  PedidoDescarga pedido;
  pedido.url = url;
  pedido.tope = maximo;
  pedido.admitir_http_local = config.admitir_http_local;
  pedido.agente = "ArdelCuenzo/" + config.version_actual;
  if (limite_ms > 0) {
    pedido.maxima = std::chrono::milliseconds(limite_ms);
  } else {
    pedido.maxima = config.descarga_maxima;
    pedido.velocidad_minima = config.velocidad_minima;
    pedido.ventana = config.ventana_velocidad;
  }
  pedido.al_iniciar = [&](std::optional<std::uint64_t> largo) {
    EventoDescarga e;
    e.tipo = EventoDescarga::Tipo::inicio;
    e.largo_total = largo;
    avisos.ultimo_aviso = std::chrono::steady_clock::now();
    return avisos.avisar(e);
  };
  pedido.al_recibir = [&](std::string_view trozo) -> std::optional<std::string> {
    datos.append(trozo);
    avisos.pendiente += trozo.size();
    if (avisos.pendiente >= kTrozoAviso || std::chrono::steady_clock::now() - avisos.ultimo_aviso >= kIntervaloAviso)
      return avisos.soltar_pendiente();
    return std::nullopt;
  };
  if (auto fallo = descargas.descargar(pedido)) return Fallo{fallo->texto};
  if (auto error = avisos.soltar_pendiente()) return Fallo{*error};
  return datos;
}

std::filesystem::path ejecutable_en_curso() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

std::vector<std::string> argumentos_en_curso() {
  std::ifstream archivo("/proc/self/cmdline", std::ios::binary);
  std::stringstream texto;
  texto << archivo.rdbuf();
  std::vector<std::string> args;
  std::string actual;
  for (char ch : texto.str()) {
    if (ch == '\0') {
      args.push_back(actual);
      actual.clear();
    } else {
      actual.push_back(ch);
    }
  }
  if (!actual.empty()) args.push_back(actual);
  return args;
}

void marcar_descriptores_cierre() {
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
  if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return;
  int propio = dirfd(d);
  while (auto* e = readdir(d)) {
    int fd = std::atoi(e->d_name);
    if (fd > 2 && fd != propio) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  }
  closedir(d);
}

}  // namespace

ServicioActualizacionLinux::ServicioActualizacionLinux(ConfigActualizacion config, Descargador& descargas)
    : config_(std::move(config)), descargas_(descargas) {
  if (config_.ejecutable.empty()) {
    config_.ejecutable = ejecutable_en_curso();
  } else {
    std::error_code ec;
    auto real = std::filesystem::canonical(config_.ejecutable, ec);
    if (!ec) config_.ejecutable = real;
  }
  if (config_.argumentos.empty()) config_.argumentos = argumentos_en_curso();
  if (config_.plataforma.empty()) config_.plataforma = plataforma_de_compilacion();
}

Busqueda ServicioActualizacionLinux::buscar(std::chrono::milliseconds limite) {
  const Busqueda ninguna = std::optional<Actualizacion>();
  if (config_.endpoint.empty() || config_.clave_publica.empty()) return ninguna;  // no channel
  auto fallo = [](std::string texto) { return Busqueda(Fallo{std::move(texto)}); };
  if (!clave_publica_ed25519(config_.clave_publica)) return fallo("clave pública no válida");
  long ms = std::max<long>(1, static_cast<long>(limite.count()));
  const auto texto = obtener(descargas_, config_.endpoint, config_, ms, kManifiestoMaximo, nullptr);
  if (!texto) return fallo(texto.error());
  auto j = nlohmann::json::parse(*texto, nullptr, false);
  if (!j.is_object() || !j.contains("version") || !j["version"].is_string()) {
    return fallo("el canal no dio un manifiesto válido");
  }
  const std::string version = j["version"].get<std::string>();
  auto orden = comparar_versiones(version, config_.version_actual);
  if (!orden) return fallo("el canal dio una versión no válida: " + version);
  if (*orden <= 0) return ninguna;  // not newer: nothing to install
  if (rechazada(version)) return ninguna;
  auto plataformas = j.find("platforms");
  if (plataformas == j.end() || !plataformas->is_object() || !plataformas->contains(config_.plataforma)) {
    return fallo("el canal no tiene paquete para " + config_.plataforma);
  }
  const auto& p = (*plataformas)[config_.plataforma];
  if (!p.is_object() || !p.contains("url") || !p["url"].is_string() || !p.contains("signature") ||
      !p["signature"].is_string()) {
    return fallo("el canal no dio un paquete válido para " + config_.plataforma);
  }
  Actualizacion a;
  a.version = version;
  a.version_actual = config_.version_actual;
  if (auto f = j.find("pub_date"); f != j.end() && f->is_string()) a.fecha = f->get<std::string>();
  if (auto n = j.find("notes"); n != j.end() && n->is_string()) a.notas = n->get<std::string>();
  a.url = p["url"].get<std::string>();
  a.firma = p["signature"].get<std::string>();
  if (auto e = direccion_admitida(a.url, config_.admitir_http_local); !e) return fallo(e.error());
  return std::optional<Actualizacion>(std::move(a));
}

Hecho ServicioActualizacionLinux::descargar_e_instalar(const Actualizacion& a, const AvisoDescarga& progreso) {
  std::unique_lock<std::mutex> candado(instalando_, std::try_to_lock);
  if (!candado.owns_lock()) return Fallo{"ya hay una actualización en curso"};
  if (config_.endpoint.empty() || config_.clave_publica.empty()) return Fallo{"no hay canal de actualizaciones"};
  auto orden = comparar_versiones(a.version, config_.version_actual);
  if (!orden || *orden <= 0) return Fallo{"la versión " + a.version + " no es más nueva que la instalada"};
  if (config_.ejecutable.empty()) return Fallo{"no se sabe dónde está el programa instalado"};
  const auto descargado = obtener(descargas_, a.url, config_, 0, config_.tamano_maximo, &progreso);
  if (!descargado) return Fallo{"descarga: " + descargado.error()};
  const std::string& paquete = *descargado;
  if (progreso) {
    EventoDescarga fin;
    fin.tipo = EventoDescarga::Tipo::fin;
    try {
      progreso(fin);
    } catch (...) {
    }
  }
  // Nothing is written before the signature holds.
  if (auto e = verificar_firma(config_.clave_publica, a.firma, mensaje_firmado(config_.plataforma, a.version, paquete));
      !e) {
    return Fallo{"firma: " + e.error()};
  }
  // A program of another version would be offered and installed again at every start.
  if (auto trae = version_del_programa(paquete); trae != a.version) {
    anotar_rechazada(a.version);
    return Fallo{"version_distinta: el paquete de la versión " + a.version +
                 (trae ? " trae el programa de la versión " + *trae : " no trae la marca de ninguna versión")};
  }
  if (auto e = reemplazar_ejecutable(config_.ejecutable, paquete); !e) return Fallo{"instalación: " + e.error()};
  return {};
}

std::vector<std::string> ServicioActualizacionLinux::rechazadas() const {
  std::vector<std::string> versiones;
  if (config_.archivo_rechazadas.empty()) return versiones;
  const LecturaAcotada leido = leer_acotado(config_.archivo_rechazadas, kRechazadasMaximo, true);
  if (!leido.bytes) return versiones;
  std::istringstream lineas(*leido.bytes);
  for (std::string linea; std::getline(lineas, linea);) {
    if (!linea.empty()) versiones.push_back(linea);
  }
  return versiones;
}

bool ServicioActualizacionLinux::rechazada(const std::string& version) const {
  const auto versiones = rechazadas();
  return std::find(versiones.begin(), versiones.end(), version) != versiones.end();
}

void ServicioActualizacionLinux::anotar_rechazada(const std::string& version) {
  if (config_.archivo_rechazadas.empty() || rechazada(version)) return;
  auto versiones = rechazadas();
  versiones.push_back(version);
  if (versiones.size() > kRechazadasGuardadas) {
    versiones.erase(versiones.begin(), versiones.end() - static_cast<std::ptrdiff_t>(kRechazadasGuardadas));
  }
  std::string texto;
  for (const auto& v : versiones) texto += v + "\n";
  // Not kept: the version is refused again after its next download, and nothing is installed.
  (void)escribir_reemplazando(config_.archivo_rechazadas, texto, 0600, Autor::programa);
}

std::string ServicioActualizacionLinux::reiniciar() {
  if (config_.ejecutable.empty()) return "no se sabe dónde está el programa instalado";
  return reiniciar_proceso(config_.ejecutable, config_.argumentos);
}

Hecho reemplazar_ejecutable(const std::filesystem::path& destino, std::string_view contenido) {
  struct stat actual {};
  if (::stat(destino.c_str(), &actual) != 0) return Fallo{texto_errno("no se encuentra " + destino.string())};
  if (!S_ISREG(actual.st_mode)) return Fallo{destino.string() + " no es un archivo"};
  std::string plantilla = (destino.parent_path() / ("." + destino.filename().string() + ".nuevo-XXXXXX")).string();
  int fd = ::mkostemp(plantilla.data(), O_CLOEXEC);
  if (fd < 0) return Fallo{texto_errno("no se puede escribir en " + destino.parent_path().string())};
  auto abandonar = [&](const std::string& que) {
    std::string texto = texto_errno(que);
    if (fd >= 0) ::close(fd);
    ::unlink(plantilla.c_str());
    return Hecho(Fallo{texto});
  };
  size_t escrito = 0;
  while (escrito < contenido.size()) {
    ssize_t n = ::write(fd, contenido.data() + escrito, contenido.size() - escrito);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandonar("no se pudo escribir el programa nuevo");
    }
    escrito += static_cast<size_t>(n);
  }
  if (::fchmod(fd, actual.st_mode & 07777) != 0) return abandonar("no se pudo dar permisos al programa nuevo");
  if (::fsync(fd) != 0) return abandonar("no se pudo guardar el programa nuevo");
  if (::close(fd) != 0) {
    fd = -1;
    return abandonar("no se pudo guardar el programa nuevo");
  }
  fd = -1;
  if (::rename(plantilla.c_str(), destino.c_str()) != 0) return abandonar("no se pudo reemplazar el programa");
  int carpeta = ::open(destino.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (carpeta >= 0) {
    ::fsync(carpeta);
    ::close(carpeta);
  }
  return {};
}

std::string reiniciar_proceso(const std::filesystem::path& ejecutable,
                              const std::vector<std::string>& argumentos) {
  std::vector<std::string> args = argumentos;
  if (args.empty()) args.push_back(ejecutable.string());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  marcar_descriptores_cierre();
  ::execve(ejecutable.c_str(), argv.data(), environ);
  return texto_errno("no se pudo reiniciar el programa");
}

}  // namespace cuenzo
