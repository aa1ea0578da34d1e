#include "ia/instalacion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include <re2/re2.h>

#include "ia/direcciones_ia.h"
#include "ia/ejecucion.h"
#include "ia/programas.h"
#include "ia/texto_ia.h"
#include "nucleo/bitacora.h"
#include "nucleo/hex.h"
#include "nucleo/modo_prueba.h"

namespace cuenzo::ia {
namespace fs = std::filesystem;

namespace {

const char* const kCurl = "/usr/bin/curl";
const char* const kTar = "/usr/bin/tar";

struct Instalacion {
  std::string programa;
  fs::path descarga;
  std::string fase;
  std::uint64_t total = 0;
};

std::mutex progreso_actual;
std::optional<Instalacion> instalacion;

void con_instalacion(const std::function<void(Instalacion&)>& cambio) {
  std::lock_guard<std::mutex> guarda(progreso_actual);
  if (instalacion) cambio(*instalacion);
}

void marcar_preparando() {
  con_instalacion([](Instalacion& i) { i.fase = "preparando"; });
}

void quitar(const fs::path& ruta) {
  std::error_code error;
  fs::remove(ruta, error);
}

std::optional<std::uint64_t> tamano_archivo(const fs::path& ruta) {
  struct stat datos;
  if (::stat(ruta.c_str(), &datos) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(datos.st_size);
}

// Sets 0755 on a file of our own making, refusing a link (its target could be any file of the user).
Hecho hacer_ejecutable(const fs::path& ruta) {
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Fallo{std::strerror(errno)};
  const int r = ::fchmod(fd, 0755);
  const int e = errno;
  ::close(fd);
  if (r == 0) return {};
  return Fallo{std::strerror(e)};
}

Entorno quitar_home(Entorno entorno) {
  std::erase_if(entorno, [](const auto& par) { return par.first == "HOME"; });
  return entorno;
}

std::string variable_prueba(const char* nombre, const char* por_omision) {
  if (carpeta_prueba()) {
    if (const char* valor = std::getenv(nombre); valor && std::string(valor).rfind("https://", 0) == 0) return valor;
  }
  return por_omision;
}

std::string quitar_barra_final(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// The codex install, or the failure text.
Hecho instalar_codex(const fs::path& carpeta, const Direcciones& direcciones) {
  const Plataforma plataforma = plataforma_actual();
  // The archive must match the digest its release publishes before anything of it is unpacked or run.
  const auto lanzamiento = texto_remoto(direcciones.lanzamiento_codex, carpeta);
  if (!lanzamiento) return Fallo{lanzamiento.error()};
  Json datos;
  try {
    datos = Json::parse(*lanzamiento);
  } catch (const Json::parse_error& e) {
    return Fallo{std::string("los datos de la versión de ChatGPT no se pudieron leer: ") + e.what()};
  }
  const std::string huella = huella_publicada(datos, plataforma.archivo_codex);
  if (huella.empty()) return Fallo{"el servicio de descargas de ChatGPT no publicó la huella del paquete"};

  const fs::path archivo = carpeta / plataforma.archivo_codex;
  if (auto descargado = descargar_con_tamano(quitar_barra_final(direcciones.base_codex) + "/" + plataforma.archivo_codex,
                                             archivo);
      !descargado) {
    quitar(archivo);
    return descargado;
  }
  const auto calculada = huella_archivo(archivo);
  if (!calculada || *calculada != huella) {
    quitar(archivo);
    return Fallo{calculada ? "la descarga de ChatGPT no coincide con la huella publicada" : calculada.error()};
  }
  marcar_preparando();

  const fs::path miembro = carpeta / plataforma.miembro_codex;
  quitar(miembro);
  // Only the expected member is unpacked: any other member stays in the archive, and a missing one makes
  // tar fail without writing anything.
  OpcionesEjecucion opciones;
  opciones.limite_ms = 300000;
  const ResultadoEjecucion tar =
      ejecutar(kTar,
               {"-xzf", archivo.string(), "-C", carpeta.string(), "--no-same-owner", "--no-same-permissions", "--",
                plataforma.miembro_codex},
               opciones);
  quitar(archivo);
  if (tar.problema && !tar.tiempo_agotado && !tar.codigo_salida) {
    quitar(miembro);
    return Fallo{"no se pudo abrir el paquete: " + *tar.problema};
  }
  struct stat datos_miembro;
  if (tar.codigo_salida != 0 || ::lstat(miembro.c_str(), &datos_miembro) != 0 || !S_ISREG(datos_miembro.st_mode) ||
      datos_miembro.st_nlink != 1) {
    quitar(miembro);
    return Fallo{"el paquete de ChatGPT no traía el programa esperado"};
  }

  const fs::path bin = fs::path(carpeta_personal()) / ".codex" / "bin";
  std::error_code error;
  fs::create_directories(bin, error);
  if (error) {
    quitar(miembro);
    return Fallo{error.message()};
  }
  if (auto ejecutable = hacer_ejecutable(miembro); !ejecutable) {
    quitar(miembro);
    return ejecutable;
  }
  const fs::path destino = bin / "codex";
  if (::rename(miembro.c_str(), destino.c_str()) != 0) {
    fs::copy_file(miembro, destino, fs::copy_options::overwrite_existing, error);
    quitar(miembro);
    if (error) return Fallo{error.message()};
    fs::permissions(destino, static_cast<fs::perms>(0755), error);
  }

  const auto trabajo = preparar_carpeta_temporal();
  if (!trabajo) {
    quitar(destino);
    return Fallo{trabajo.error()};
  }
  const ResultadoEjecucion prueba = ejecutar_programa(
      destino, argumentos_version(), *trabajo, entorno_programa("codex", destino, *trabajo), std::nullopt, 30000);
  borrar_carpeta_temporal(*trabajo);
  if (prueba.tiempo_agotado || prueba.codigo_salida != 0) {
    quitar(destino);
    return Fallo{"el programa de ChatGPT instalado no contestó"};
  }
  return {};
}

// The claude install, or the failure text.
Hecho instalar_claude(const fs::path& carpeta, const Direcciones& direcciones) {
  const std::string base = quitar_barra_final(direcciones.base_claude);
  const auto ultima = texto_remoto(base + "/latest", carpeta);
  if (!ultima) return Fallo{ultima.error()};
  const std::string version = recortar(*ultima);
  if (!es_version(version)) return Fallo{"el servicio de descargas de Claude no contestó una versión"};

  const auto texto_manifiesto = texto_remoto(base + "/" + version + "/manifest.json", carpeta);
  if (!texto_manifiesto) return Fallo{texto_manifiesto.error()};
  Json manifiesto;
  try {
    manifiesto = Json::parse(*texto_manifiesto);
  } catch (const Json::parse_error& e) {
    return Fallo{std::string("el manifiesto no se pudo leer: ") + e.what()};
  }
  const std::string plataforma = plataforma_actual().plataforma_claude;
  std::string huella;
  if (manifiesto.is_object() && manifiesto.contains("platforms") && manifiesto["platforms"].is_object() &&
      manifiesto["platforms"].contains(plataforma) && manifiesto["platforms"][plataforma].is_object()) {
    const Json& entrada = manifiesto["platforms"][plataforma];
    if (entrada.contains("checksum") && entrada["checksum"].is_string()) huella = entrada["checksum"].get<std::string>();
  }
  if (huella.size() != 64 || huella.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return Fallo{"el manifiesto no trae la huella de esta computadora"};
  for (char& c : huella) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  const fs::path archivo = carpeta / (".claude-" + version + ".parcial");
  if (auto descargado = descargar_con_tamano(base + "/" + version + "/" + plataforma + "/claude", archivo); !descargado) {
    quitar(archivo);
    return descargado;
  }
  const auto calculada = huella_archivo(archivo);
  if (!calculada) {
    quitar(archivo);
    return Fallo{calculada.error()};
  }
  if (*calculada != huella) {
    quitar(archivo);
    return Fallo{"la descarga de Claude no coincide con la huella publicada"};
  }
  if (auto ejecutable = hacer_ejecutable(archivo); !ejecutable) {
    quitar(archivo);
    return ejecutable;
  }
  marcar_preparando();

  const auto trabajo = preparar_carpeta_temporal();
  if (!trabajo) {
    quitar(archivo);
    return Fallo{trabajo.error()};
  }
  Entorno entorno = quitar_home(entorno_programa("claude", archivo, *trabajo));
  entorno.emplace_back("HOME", carpeta_personal());
  const ResultadoEjecucion corrida =
      ejecutar_programa(archivo, {"install"}, *trabajo, entorno, std::nullopt, 600000);
  quitar(archivo);
  borrar_carpeta_temporal(*trabajo);
  if (corrida.tiempo_agotado || corrida.codigo_salida != 0)
    return Fallo{"la preparación de Claude no terminó bien: " + primeros_escalares(corrida.salida_error, 200)};
  return {};
}

}  // namespace

Direcciones direcciones_descarga() {
  return {variable_prueba("ARDEL_CUENZO_PRUEBA_IA_CODEX", CUENZO_IA_BASE_CODEX),
          variable_prueba("ARDEL_CUENZO_PRUEBA_IA_CODEX_LANZAMIENTO", CUENZO_IA_LANZAMIENTO_CODEX),
          variable_prueba("ARDEL_CUENZO_PRUEBA_IA_CLAUDE", CUENZO_IA_BASE_CLAUDE)};
}

Plataforma plataforma_actual() {
#if defined(__aarch64__)
  return {"codex-aarch64-unknown-linux-musl.tar.gz", "codex-aarch64-unknown-linux-musl", "linux-arm64"};
#else
  return {"codex-x86_64-unknown-linux-musl.tar.gz", "codex-x86_64-unknown-linux-musl", "linux-x64"};
#endif
}

// A download ends when it has lasted `maxima_s`, or when it has brought less than `velocidad` bytes a
// second over a whole `ventana_s` (the connection is then taken as stalled). In test mode the
// ARDEL_CUENZO_PRUEBA_IA_DESCARGA_* variables replace them.
struct LimitesDescarga {
  unsigned maxima_s = 900;
  unsigned velocidad = 1024;
  unsigned ventana_s = 60;
};
constexpr unsigned kConexionMaximaS = 30;  // below the window: a slow connection is not a slow download

unsigned numero_prueba(const char* nombre, unsigned por_omision) {
  if (!carpeta_prueba()) return por_omision;
  const char* valor = std::getenv(nombre);
  unsigned n = 0;
  if (!valor || std::from_chars(valor, valor + std::strlen(valor), n).ec != std::errc() || n == 0) return por_omision;
  return n;
}

LimitesDescarga limites_descarga() {
  const LimitesDescarga omision;
  return {numero_prueba("ARDEL_CUENZO_PRUEBA_IA_DESCARGA_MAXIMA_S", omision.maxima_s),
          numero_prueba("ARDEL_CUENZO_PRUEBA_IA_DESCARGA_VELOCIDAD", omision.velocidad),
          numero_prueba("ARDEL_CUENZO_PRUEBA_IA_DESCARGA_VENTANA_S", omision.ventana_s)};
}

std::string duracion(unsigned s) {
  return s >= 60 && s % 60 == 0 ? std::to_string(s / 60) + " min" : std::to_string(s) + " s";
}

// The text of a download curl ended for lasting too long (exit 28), `transcurrido_ms` after it began:
// the lowest speed is only checked once a whole window of the transfer has passed, and the time limit
// when it is over (by curl's clock, which may run a millisecond ahead of this one), so the two are
// told apart by the time taken. None when it is neither (the connection was not made in time: curl's
// own text says so).
std::optional<std::string> limite_alcanzado(long long transcurrido_ms, const LimitesDescarga& l) {
  if (transcurrido_ms + 100 >= 1000LL * l.maxima_s)
    return "la descarga falló: superó su tiempo máximo de " + duracion(l.maxima_s);
  if (transcurrido_ms >= 1000LL * l.ventana_s) {
    return "la descarga falló: trajo menos de " + std::to_string(l.velocidad) + " bytes por segundo durante " +
           duracion(l.ventana_s);
  }
  return std::nullopt;
}

Hecho descargar(const std::string& url, const fs::path& archivo, std::uint64_t tope) {
  // curl's --max-filesize does nothing for a download of unknown size, so the file is also watched here
  // and the download stopped as soon as it grows past the cap.
  bool demasiado = false;
  const LimitesDescarga limites = limites_descarga();
  OpcionesEjecucion opciones;
  opciones.limite_ms = 1000 * (limites.maxima_s + 5);
  opciones.vigilar = [&]() -> std::optional<std::string> {
    if (tamano_archivo(archivo).value_or(0) > tope) {
      demasiado = true;
      return "el archivo pasa del tamaño permitido";
    }
    return std::nullopt;
  };
  const std::string tope_texto = std::to_string(tope);
  // "--disable" first: no .curlrc of the user changes what these options say.
  const auto inicio = std::chrono::steady_clock::now();
  const ResultadoEjecucion curl =
      ejecutar(kCurl,
               {"--disable", "--silent", "--show-error", "--fail", "--location", "--proto", "=https", "--proto-redir",
                "=https", "--tlsv1.2", "--connect-timeout", std::to_string(kConexionMaximaS), "--max-time",
                std::to_string(limites.maxima_s), "--speed-limit", std::to_string(limites.velocidad), "--speed-time",
                std::to_string(limites.ventana_s), "--max-filesize", tope_texto, "--output", archivo.string(), url},
               opciones);
  const auto transcurrido =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
  if (demasiado || tamano_archivo(archivo).value_or(0) > tope)
    return Fallo{"la descarga falló: el archivo pasa del tamaño permitido"};
  if (curl.problema) return Fallo{"la descarga no arrancó: " + *curl.problema};
  if (curl.tiempo_agotado) return Fallo{"la descarga falló: se acabó el tiempo"};
  if (curl.codigo_salida == 28) {
    if (auto texto = limite_alcanzado(transcurrido, limites)) return Fallo{*texto};
  }
  if (curl.codigo_salida != 0) return Fallo{"la descarga falló: " + recortar(curl.salida_error)};
  return {};
}

std::uint64_t tamano_anunciado(const std::string& cabeceras) {
  std::uint64_t tamano = 0;
  std::size_t inicio = 0;
  while (inicio < cabeceras.size()) {
    std::size_t fin = cabeceras.find('\n', inicio);
    if (fin == std::string::npos) fin = cabeceras.size();
    const std::string linea = cabeceras.substr(inicio, fin - inicio);
    inicio = fin + 1;
    const auto dos_puntos = linea.find(':');
    if (dos_puntos == std::string::npos) continue;
    std::string nombre = linea.substr(0, dos_puntos);
    for (char& c : nombre) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (nombre != "content-length") continue;
    std::string valor = recortar(linea.substr(dos_puntos + 1));
    if (!valor.empty() && valor[0] == '+') valor.erase(0, 1);
    if (valor.empty() || valor.size() > 20 || valor.find_first_not_of("0123456789") != std::string::npos) continue;
    errno = 0;
    char* final = nullptr;
    const unsigned long long n = std::strtoull(valor.c_str(), &final, 10);
    if (errno == ERANGE) continue;
    tamano = n;
  }
  return tamano;
}

Hecho descargar_con_tamano(const std::string& url, const fs::path& archivo) {
  OpcionesEjecucion opciones;
  opciones.limite_ms = 65000;
  const ResultadoEjecucion cabeza = ejecutar(
      kCurl, {"--disable", "--silent", "--head", "--location", "--proto", "=https", "--max-time", "60", url}, opciones);
  const std::uint64_t total = cabeza.problema ? 0 : tamano_anunciado(cabeza.salida);
  con_instalacion([&](Instalacion& i) {
    i.total = total;
    i.descarga = archivo;
  });
  quitar(archivo);
  return descargar(url, archivo, kTopePrograma);
}

Resultado<std::string> texto_remoto(const std::string& url, const fs::path& carpeta) {
  const fs::path archivo = carpeta / ".texto-remoto";
  quitar(archivo);
  if (auto descargado = descargar(url, archivo, kTopeTexto); !descargado) {
    quitar(archivo);
    return Fallo{descargado.error()};
  }
  std::ifstream entrada(archivo, std::ios::binary);
  if (!entrada) {
    const std::string error = std::strerror(errno);
    quitar(archivo);
    return Fallo{error};
  }
  std::string bytes((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
  entrada.close();
  quitar(archivo);
  if (!es_utf8_valido(bytes)) return Fallo{"el texto descargado no es UTF-8 válido"};
  return bytes;
}

Resultado<std::string> huella_archivo(const fs::path& ruta) {
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fallo{std::strerror(errno)};
  EVP_MD_CTX* contexto = EVP_MD_CTX_new();
  if (!contexto || EVP_DigestInit_ex(contexto, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(contexto);
    ::close(fd);
    return Fallo{"no se pudo calcular la huella"};
  }
  std::vector<unsigned char> pieza(1048576);
  std::string error;
  for (;;) {
    const ssize_t n = ::read(fd, pieza.data(), pieza.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      break;
    }
    if (n == 0) break;
    EVP_DigestUpdate(contexto, pieza.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  unsigned char resumen[EVP_MAX_MD_SIZE];
  unsigned int largo = 0;
  EVP_DigestFinal_ex(contexto, resumen, &largo);
  EVP_MD_CTX_free(contexto);
  if (!error.empty()) return Fallo{error};
  return hex_minusculas(resumen, largo);
}

bool es_version(const std::string& texto) {
  static const RE2 patron("[0-9]+\\.[0-9]+\\.[0-9]+");
  return RE2::FullMatch(texto, patron);
}

std::string huella_publicada(const Json& lanzamiento, const std::string& archivo) {
  if (!lanzamiento.is_object() || !lanzamiento.contains("assets") || !lanzamiento["assets"].is_array()) return {};
  for (const Json& activo : lanzamiento["assets"]) {
    if (!activo.is_object() || !activo.contains("name") || activo["name"] != archivo) continue;
    if (!activo.contains("digest") || !activo["digest"].is_string()) return {};
    std::string digest = activo["digest"].get<std::string>();
    if (digest.rfind("sha256:", 0) != 0) return {};
    digest.erase(0, 7);
    if (digest.size() != 64 || digest.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return {};
    for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return digest;
  }
  return {};
}

void instalar_programa(const std::string& programa, const fs::path& carpeta, const Direcciones& direcciones) {
  std::string error;
  std::error_code creacion;
  fs::create_directories(carpeta, creacion);
  if (creacion) {
    error = creacion.message();
  } else {
    const Hecho instalado = programa == "codex" ? instalar_codex(carpeta, direcciones) : instalar_claude(carpeta, direcciones);
    error = instalado.error();
    if (error.empty() && !buscar_programa(programa)) error = "terminó sin dejar el programa donde la app lo busca";
  }
  anotar("ia", "instalar " + programa + ": " + (error.empty() ? std::string("listo") : error));
  con_instalacion([&](Instalacion& i) { i.fase = error.empty() ? "listo" : "fallo"; });
}

Hecho iniciar_instalacion(const std::string& programa, const fs::path& carpeta_datos) {
  if (auto valido = proveedor_valido(programa); !valido) return valido;
  if (carpeta_datos.empty()) return Fallo{"no se pudo preparar la carpeta de programas: la carpeta de datos no está lista"};
  {
    std::lock_guard<std::mutex> guarda(progreso_actual);
    if (instalacion && (instalacion->fase == "descargando" || instalacion->fase == "preparando")) return {};
    instalacion = Instalacion{programa, {}, "descargando", 0};
  }
  const Direcciones direcciones = direcciones_descarga();
  try {
    std::thread(instalar_programa, programa, carpeta_datos / "programas", direcciones).detach();
  } catch (const std::system_error& e) {
    anotar("ia", "instalar " + programa + ": " + e.what());
    con_instalacion([](Instalacion& i) { i.fase = "fallo"; });
  }
  return {};
}

std::optional<Json> progreso_instalacion() {
  std::lock_guard<std::mutex> guarda(progreso_actual);
  if (!instalacion) return std::nullopt;
  Json valor = Json::object();
  valor["programa"] = instalacion->programa;
  valor["fase"] = instalacion->fase;
  std::uint64_t hechos = instalacion->total;
  if (instalacion->fase == "descargando")
    hechos = instalacion->descarga.empty() ? 0 : tamano_archivo(instalacion->descarga).value_or(0);
  valor["hechos"] = hechos;
  valor["total"] = instalacion->total;
  return valor;
}

}  // namespace cuenzo::ia
