#pragma once
// The update service: asks the configured channel for a newer version of the program, downloads
// and installs its signed package, and restarts the program.
//
// Contract of every implementation:
// - `buscar` never throws and answers within its time limit (plus a few milliseconds). With no
//   channel configured (no endpoint or no public key) it answers at once that there is no update,
//   without touching the network. A version offered that is not newer than the running one is no
//   update, nor is one whose package was refused for holding another version's program. Any
//   failure (network, time limit, a bad answer of the channel) is an error with a short text.
// - `descargar_e_instalar` downloads the package of an update that `buscar` found, reporting every
//   step to `progreso` (one `inicio`, then `avance` events whose lengths add up to the bytes
//   received, then `fin` once the download is complete), checks the package's Ed25519 signature
//   against the configured public key and only then replaces the running executable in one atomic
//   step. Before that step the program in the package must carry the version the manifest names
//   (marca_version.h); when it does not, nothing is installed, the error starts with
//   "version_distinta" and that version is never offered again. The download ends when it lasts
//   longer than its time limit or stays below its lowest speed over a window, with a text that says
//   which. It answers done, or an error text; on any failure the installed
//   program is byte for byte what it was. One install at a time; a second one meanwhile is refused.
//   It blocks for the length of the download: never call it on the window's main thread.
// - `reiniciar` starts the executable again in place of this process, with the same arguments and
//   the same environment. It returns only when that failed, with the error text.
// Every method may be called from any thread.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nucleo/resultado.h"

namespace cuenzo {

// An update found by `buscar`: the version offered, newer than the running one, and its package.
struct Actualizacion {
  std::string version;
  std::string version_actual;
  std::string fecha;  // when the version was published, as the channel gives it; may be empty
  std::string notas;  // the channel's release notes; may be empty
  std::string url;    // the package's address
  std::string firma;  // the package's signature, base64 of 64 bytes
};

// The update found (none: no newer version, or no channel), or why the check failed.
using Busqueda = Resultado<std::optional<Actualizacion>>;

struct EventoDescarga {
  enum class Tipo { inicio, avance, fin };
  Tipo tipo = Tipo::inicio;
  std::optional<std::uint64_t> largo_total;  // `inicio`: the length announced, if any
  std::uint64_t largo_trozo = 0;             // `avance`: bytes received since the previous event
};

using AvisoDescarga = std::function<void(const EventoDescarga&)>;

class ServicioActualizacion {
 public:
  virtual ~ServicioActualizacion() = default;
  virtual Busqueda buscar(std::chrono::milliseconds limite) = 0;
  virtual Hecho descargar_e_instalar(const Actualizacion& actualizacion, const AvisoDescarga& progreso) = 0;
  virtual std::string reiniciar() = 0;
};

// The package download ends when it has lasted this long: at the lowest speed below, a package of
// 40 MB would take hours; at any speed a user would wait for, it is done well before.
inline constexpr std::chrono::milliseconds kDescargaMaxima = std::chrono::minutes(30);
// ... or when it has brought less than this many bytes a second over a whole window: the connection
// is then taken as stalled.
inline constexpr std::uint64_t kVelocidadMinima = 1024;
inline constexpr std::chrono::seconds kVentanaVelocidad = std::chrono::seconds(60);

// What a channel is made of. The endpoint and the public key are settings of the build
// (`config_de_compilacion`); tests build their own.
struct ConfigActualizacion {
  std::string endpoint;       // address of the channel's "latest.json"; empty: no channel
  std::string clave_publica;  // base64 of the raw 32-byte Ed25519 key (or of its DER form)
  std::string version_actual;
  std::string plataforma;     // the manifest's key of this build, e.g. "linux-x86_64"
  std::filesystem::path ejecutable;     // the file to replace; empty: the running executable
  std::vector<std::string> argumentos;  // argv for the restart; empty: the running process's own
  bool admitir_http_local = false;      // test builds: plain http to 127.0.0.1, ::1 or localhost
  std::uint64_t tamano_maximo = 512ull * 1024 * 1024;  // largest package accepted, in bytes
  // The versions whose package held the program of another version, one a line; they are not offered
  // again. Empty: none are kept.
  std::filesystem::path archivo_rechazadas;
  std::chrono::milliseconds descarga_maxima = kDescargaMaxima;
  std::uint64_t velocidad_minima = kVelocidadMinima;  // bytes a second
  std::chrono::seconds ventana_velocidad = kVentanaVelocidad;
};

// "linux-" followed by the architecture this program was built for.
std::string plataforma_de_compilacion();

// The channel configured when the program was built. In a build made with the test channel option
// and only in test mode (a test folder given), "<test folder>/actualizacion.json" with the members
// "endpoint" and "clavePublica" replaces it and loopback http is admitted; the signature check
// applies all the same.
ConfigActualizacion config_de_compilacion(const std::string& version_actual,
                                          const std::optional<std::filesystem::path>& carpeta_prueba);

// Version order: "MAJOR.MINOR.PATCH" with any number of numeric parts (missing parts count as 0)
// and an optional "-pre.release" part, which sorts before the same version without it.
// Returns <0, 0 or >0; none when either text is not a version.
std::optional<int> comparar_versiones(const std::string& a, const std::string& b);

}  // namespace cuenzo
