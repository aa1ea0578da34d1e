/*
 * Installs one AI program at a time, codex or claude, from a download whose SHA-256 has to match
 * the published one. iniciar_instalacion claims the process-wide slot and starts a thread that
 * runs instalar_programa; this goes down the codex or the claude path, checks that the program can
 * be found and writes the result to the slot. Both paths fetch a small JSON text first, for the
 * expected digest, and download the program after it. The thread and the polling side share just
 * that slot, under one mutex, so it has to be filled before the thread starts: con_instalacion
 * does nothing on an empty one.
 */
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

#include "config/configuracion.h"
#include "ia/direcciones_ia.h"
#include "ia/ejecucion.h"
#include "ia/programas.h"
#include "ia/texto_ia.h"
#include "nucleo/bitacora.h"
#include "nucleo/hex.h"
#include "nucleo/modo_prueba.h"
#include "plataforma/descarga.h"

namespace cuenzo::ia {
namespace fs = std::filesystem;

namespace {

const char* const kTar = "/usr/bin/tar";

// fase goes from "descargando" to "preparando" and ends in "listo" or "fallo"; a failed download
// skips "preparando". descarga stays empty until the program's own download begins, and total is 0
// while its size is unknown.
struct Instalacion {
  std::string programa;
  fs::path descarga;
  std::string fase;
  std::uint64_t total = 0;
};

std::mutex progreso_actual;
// Keeps the last install after it has ended, so that a later poll can still read how it went; the
// next install replaces it.
std::optional<Instalacion> instalacion;

// cambio runs with the mutex held, and std::mutex is not recursive: a change that called
// con_instalacion or progreso_instalacion would lock twice. With no install in the slot nothing
// happens, so descargar also works outside an install.
void con_instalacion(const std::function<void(Instalacion&)>& cambio) {
  std::lock_guard<std::mutex> guarda(progreso_actual);
  if (instalacion) cambio(*instalacion);
}

// Called once the digest has matched. From this phase on the progress no longer looks at the
// downloaded file, which the install is about to remove.
void marcar_preparando() {
  con_instalacion([](Instalacion& i) { i.fase = "preparando"; });
}

// A missing file is no error here, and a failed removal is dropped: the callers clean up with it
// and report their own failure instead.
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
  // O_NOFOLLOW makes the open fail on a link, and fchmod then acts on the opened descriptor, so a
  // path replaced in between cannot redirect the change.
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Fallo{std::strerror(errno)};
  const int r = ::fchmod(fd, 0755);
  // Saved before close, which may overwrite errno.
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

// Callers join with "/" themselves: "base//" becomes "base", and the joined address gets a single
// slash.
std::string quitar_barra_final(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// The codex install, or the failure text.
Hecho instalar_codex(const MediosInstalacion& medios, const fs::path& carpeta, const Direcciones& direcciones) {
  const Plataforma plataforma = plataforma_actual();
  // The archive must match the digest its release publishes before anything of it is unpacked or run.
  const auto lanzamiento = texto_remoto(medios.descargas, direcciones.lanzamiento_codex);
  if (!lanzamiento) return Fallo{lanzamiento.error()};
  Json datos;
  try {
    datos = Json::parse(*lanzamiento);
  } catch (const Json::parse_error& e) {
    return Fallo{std::string("los datos de la versión de ChatGPT no se pudieron leer: ") + e.what()};
  }
  // Looked up before the download, so a release without a usable digest fails without fetching the
  // whole archive.
  const std::string huella = huella_publicada(datos, plataforma.archivo_codex);
  if (huella.empty()) return Fallo{"el servicio de descargas de ChatGPT no publicó la huella del paquete"};

  const fs::path archivo = carpeta / plataforma.archivo_codex;
  const std::string url = quitar_barra_final(direcciones.base_codex) + "/" + plataforma.archivo_codex;
  if (auto descargado = descargar_con_tamano(medios.descargas, url, archivo);
      !descargado) {
    quitar(archivo);
    return descargado;
  }
  // Both sides are lower-case hexadecimal, so comparing the texts is enough. A file that cannot be
  // hashed fails like one that differs, but with its own error text.
  const auto calculada = huella_archivo(archivo);
  if (!calculada || *calculada != huella) {
    quitar(archivo);
    return Fallo{calculada ? "la descarga de ChatGPT no coincide con la huella publicada" : calculada.error()};
  }
  marcar_preparando();

  const fs::path miembro = carpeta / plataforma.miembro_codex;
  // A leftover from an earlier run must go first; otherwise the check after tar could take the old
  // file for the one just unpacked.
  quitar(miembro);
  // Only the expected member is unpacked: any other member stays in the archive, and a missing one makes
  // tar fail without writing anything.
  OpcionesEjecucion opciones;
  opciones.limite_ms = 300000;
  // The two "--no-same" options keep the archive's owner and exact modes from being applied, and
  // "--" ends the options, so the last argument is read as a member name.
  const ResultadoEjecucion tar =
      ejecutar(medios.arrancadores, kTar,
               {"-xzf", archivo.string(), "-C", carpeta.string(), "--no-same-owner", "--no-same-permissions", "--",
                plataforma.miembro_codex},
               opciones);
  quitar(archivo);
  // Covers a run that ended with neither a timeout nor an exit code; the other failures fall into
  // the check below.
  if (tar.problema && !tar.tiempo_agotado && !tar.codigo_salida) {
    quitar(miembro);
    return Fallo{"no se pudo abrir el paquete: " + *tar.problema};
  }
  struct stat datos_miembro;
  // An exit code that is absent also differs from 0, so a timeout fails here. lstat looks at the
  // entry itself, which refuses a link, and a link count other than 1 means the same file has
  // another name that the mode change would reach too.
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
  // Done before the move, so that with rename the program shows up in its place already
  // executable.
  if (auto ejecutable = hacer_ejecutable(miembro); !ejecutable) {
    quitar(miembro);
    return ejecutable;
  }
  const fs::path destino = bin / "codex";
  // rename swaps an existing codex in one step, but it cannot cross file systems. When the data
  // folder and the home folder are on different ones it fails, and the copy takes over; the mode
  // is then set again on the copy.
  if (::rename(miembro.c_str(), destino.c_str()) != 0) {
    fs::copy_file(miembro, destino, fs::copy_options::overwrite_existing, error);
    quitar(miembro);
    if (error) return Fallo{error.message()};
    fs::permissions(destino, static_cast<fs::perms>(0755), error);
  }

  // The digest says the bytes are right, not that they run on this computer. The program is
  // therefore asked for its version, with 30 s to answer, and is removed from its place if it does
  // not exit with 0.
  const auto trabajo = preparar_carpeta_temporal();
  if (!trabajo) {
    quitar(destino);
    return Fallo{trabajo.error()};
  }
  const ResultadoEjecucion prueba = ejecutar_programa(
      medios.arrancadores, destino, argumentos_version(), *trabajo, entorno_programa("codex", destino, *trabajo),
      std::nullopt, 30000);
  borrar_carpeta_temporal(*trabajo);
  if (prueba.tiempo_agotado || prueba.codigo_salida != 0) {
    quitar(destino);
    return Fallo{"el programa de ChatGPT instalado no contestó"};
  }
  return {};
}

// The claude install, or the failure text.
Hecho instalar_claude(const MediosInstalacion& medios, const fs::path& carpeta, const Direcciones& direcciones) {
  const std::string base = quitar_barra_final(direcciones.base_claude);
  const auto ultima = texto_remoto(medios.descargas, base + "/latest");
  if (!ultima) return Fallo{ultima.error()};
  const std::string version = recortar(*ultima);
  // The version becomes part of the addresses and of a file name, so this check must come before
  // both: digits and dots alone leave no room for a "/" that would lead to another folder.
  if (!es_version(version)) return Fallo{"el servicio de descargas de Claude no contestó una versión"};

  const auto texto_manifiesto = texto_remoto(medios.descargas, base + "/" + version + "/manifest.json");
  if (!texto_manifiesto) return Fallo{texto_manifiesto.error()};
  Json manifiesto;
  try {
    manifiesto = Json::parse(*texto_manifiesto);
  } catch (const Json::parse_error& e) {
    return Fallo{std::string("el manifiesto no se pudo leer: ") + e.what()};
  }
  const std::string plataforma = plataforma_actual().plataforma_claude;
  std::string huella;
  // Every level is checked before it is indexed. A missing platform or checksum leaves huella
  // empty, which the length check below turns into the failure text.
  if (manifiesto.is_object() && manifiesto.contains("platforms") && manifiesto["platforms"].is_object() &&
      manifiesto["platforms"].contains(plataforma) && manifiesto["platforms"][plataforma].is_object()) {
    const Json& entrada = manifiesto["platforms"][plataforma];
    if (entrada.contains("checksum") && entrada["checksum"].is_string()) huella = entrada["checksum"].get<std::string>();
  }
  if (huella.size() != 64 || huella.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return Fallo{"el manifiesto no trae la huella de esta computadora"};
  // huella_archivo writes lower-case digits, and the comparison is made on the texts.
  for (char& c : huella) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  // Version 1.2.3 gives ".claude-1.2.3.parcial" in the install's folder; it is a working file,
  // removed on every way out.
  const fs::path archivo = carpeta / (".claude-" + version + ".parcial");
  const std::string url = base + "/" + version + "/" + plataforma + "/claude";
  if (auto descargado = descargar_con_tamano(medios.descargas, url, archivo); !descargado) {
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
  // Comes after the digest check, so a file that does not match never gets the execute permission.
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
  // The downloaded program installs itself with its "install" command and needs the user's real
  // home for that. Any HOME already in the list is dropped first, so the appended one has no rival
  // entry.
  Entorno entorno = quitar_home(entorno_programa("claude", archivo, *trabajo));
  entorno.emplace_back("HOME", carpeta_personal());
  const ResultadoEjecucion corrida =
      ejecutar_programa(medios.arrancadores, archivo, {"install"}, *trabajo, entorno, std::nullopt, 600000);
  // The program runs from this file, so it can go only after the run has ended, whether it went
  // well or not.
  quitar(archivo);
  borrar_carpeta_temporal(*trabajo);
  if (corrida.tiempo_agotado || corrida.codigo_salida != 0)
    return Fallo{"la preparación de Claude no terminó bien: " + primeros_escalares(corrida.salida_error, 200)};
  return {};
}

}  // namespace

// The values follow the field order of Direcciones. All three are strings, so swapping two would
// still compile.
Direcciones direcciones_descarga() {
  return {variable_prueba("ARDEL_CUENZO_PRUEBA_IA_CODEX", CUENZO_IA_BASE_CODEX),
          variable_prueba("ARDEL_CUENZO_PRUEBA_IA_CODEX_LANZAMIENTO", CUENZO_IA_LANZAMIENTO_CODEX),
          variable_prueba("ARDEL_CUENZO_PRUEBA_IA_CLAUDE", CUENZO_IA_BASE_CLAUDE)};
}

// A build for anything other than aarch64 gets the x86_64 names.
Plataforma plataforma_actual() {
#if defined(__aarch64__)
  return {"codex-aarch64-unknown-linux-musl.tar.gz", "codex-aarch64-unknown-linux-musl", "linux-arm64"};
#else
  return {"codex-x86_64-unknown-linux-musl.tar.gz", "codex-x86_64-unknown-linux-musl", "linux-x64"};
#endif
}

namespace {

// A download ends when it has lasted `maxima_s`, or when it has brought less than `velocidad` bytes a
// second over a whole `ventana_s` (the connection is then taken as stalled). In test mode the
// ARDEL_CUENZO_PRUEBA_IA_DESCARGA_* variables replace them.
struct LimitesDescarga {
  // Within 900 s, a download of the full kTopePrograma (524288000 bytes) has to average about
  // 582543 bytes a second.
  unsigned maxima_s = 900;
  // Together with the window: fewer than 1024 * 60 = 61440 bytes in 60 s counts as stalled.
  unsigned velocidad = 1024;
  unsigned ventana_s = 60;
};

// Zero, a sign, leading spaces, an overflow or no digits at all give the default. Reading stops at
// the first non-digit, so "12x" counts as 12.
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

// The download of `url` with the installer's limits, each piece handed to `al_recibir`; the failure
// text. In test mode the authorities in CURL_CA_BUNDLE are trusted (a loopback server's own).
Hecho bajar(Descargador& descargas, const std::string& url, std::uint64_t tope,
            std::function<std::optional<std::string>(std::optional<std::uint64_t>)> al_iniciar,
            std::function<std::optional<std::string>(std::string_view)> al_recibir) {
  const LimitesDescarga limites = limites_descarga();
  PedidoDescarga pedido;
  pedido.url = url;
  pedido.tope = tope;
  pedido.maxima = std::chrono::seconds(limites.maxima_s);
  pedido.velocidad_minima = limites.velocidad;
  pedido.ventana = std::chrono::seconds(limites.ventana_s);
  pedido.agente = "ArdelCuenzo/" + std::string(config::version);
  if (const char* certificados = std::getenv("CURL_CA_BUNDLE"); certificados && carpeta_prueba())
    pedido.certificados = certificados;
  pedido.al_iniciar = std::move(al_iniciar);
  pedido.al_recibir = std::move(al_recibir);
  const auto fallo = descargas.descargar(pedido);
  // descargar answers with the failure, so an empty result means the download succeeded.
  if (!fallo) return {};
  using M = FalloDescarga::Motivo;
  switch (fallo->motivo) {
    case M::tamano:
      return Fallo{"la descarga falló: el archivo pasa del tamaño permitido"};
    case M::red:
      // As the system's curl said it, the form the log has always had.
      return Fallo{"la descarga falló: curl: (" + std::to_string(fallo->codigo) + ") " + fallo->texto};
    default:
      return Fallo{"la descarga falló: " + fallo->texto};
  }
}

}  // namespace

Hecho descargar(Descargador& descargas, const std::string& url, const fs::path& archivo, std::uint64_t tope) {
  // An existing file is emptied, while a link under that name makes the open fail instead of being
  // written through.
  const int fd = ::open(archivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return Fallo{"la descarga no arrancó: " + std::string(std::strerror(errno))};
  Hecho bajado = bajar(
      descargas, url, tope,
      [&](std::optional<std::uint64_t> largo) -> std::optional<std::string> {
        con_instalacion([&](Instalacion& i) {
          // The slot may belong to another download, so the size is stored only when the path is
          // the one it follows. An unannounced size is stored as 0.
          if (i.descarga == archivo) i.total = largo.value_or(0);
        });
        return std::nullopt;
      },
      [&](std::string_view trozo) -> std::optional<std::string> {
        // write may take less than it is given: if 10000 of 16384 bytes go out, the loop comes
        // round with the other 6384. An interrupted call is repeated with the same bytes.
        while (!trozo.empty()) {
          const ssize_t n = ::write(fd, trozo.data(), trozo.size());
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) return std::string(std::strerror(errno));
          trozo.remove_prefix(static_cast<std::size_t>(n));
        }
        return std::nullopt;
      });
  // close can report a write error that came late, so it counts as a failed download. It runs in
  // either case, but an earlier failure keeps its own text.
  if (::close(fd) != 0 && bajado) return Fallo{"la descarga falló: " + std::string(std::strerror(errno))};
  return bajado;
}

Hecho descargar_con_tamano(Descargador& descargas, const std::string& url, const fs::path& archivo) {
  // The slot is pointed at the new file before any byte arrives, so a poll measures this download
  // and not an earlier total.
  con_instalacion([&](Instalacion& i) {
    i.total = 0;
    i.descarga = archivo;
  });
  // Keeps a poll from counting the bytes of a leftover file, and removes a link that would make
  // the open fail.
  quitar(archivo);
  return descargar(descargas, url, archivo, kTopePrograma);
}

// The text is held in memory, bounded by kTopeTexto. UTF-8 is checked on the whole, because a
// piece may end in the middle of a character.
Resultado<std::string> texto_remoto(Descargador& descargas, const std::string& url) {
  std::string bytes;
  const auto guardar = [&](std::string_view trozo) -> std::optional<std::string> {
    bytes.append(trozo);
    return std::nullopt;
  };
  if (auto bajado = bajar(descargas, url, kTopeTexto, nullptr, guardar); !bajado) {
    return Fallo{bajado.error()};
  }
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
  // The file is read 1 MiB at a time, so hashing a large program does not load it whole; the
  // buffer is too big to put comfortably on a thread's stack.
  std::vector<unsigned char> pieza(1048576);
  std::string error;
  for (;;) {
    const ssize_t n = ::read(fd, pieza.data(), pieza.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept instead of returned, so that the descriptor and the context are released in one place
      // below.
      error = std::strerror(errno);
      break;
    }
    if (n == 0) break;
    EVP_DigestUpdate(contexto, pieza.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  // EVP_MAX_MD_SIZE fits any digest; SHA-256 fills 32 bytes, which become 64 hexadecimal digits.
  unsigned char resumen[EVP_MAX_MD_SIZE];
  unsigned int largo = 0;
  EVP_DigestFinal_ex(contexto, resumen, &largo);
  EVP_MD_CTX_free(contexto);
  if (!error.empty()) return Fallo{error};
  return hex_minusculas(resumen, largo);
}

// The whole text must match: "1.2.3" passes, while "1.2", "1.2.3-beta" and "1.2.3" with a line
// break do not. The caller does the trimming.
bool es_version(const std::string& texto) {
  static const RE2 patron("[0-9]+\\.[0-9]+\\.[0-9]+");
  return RE2::FullMatch(texto, patron);
}

// Returns the 64 digits without the "sha256:" prefix, ready to compare with huella_archivo. The
// first asset with the name decides: if its digest is missing or malformed the answer is empty,
// and no later asset is tried.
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

// Any name other than "codex" takes the claude path, so programa must have passed
// proveedor_valido, as iniciar_instalacion ensures.
void instalar_programa(const MediosInstalacion& medios, const std::string& programa, const fs::path& carpeta,
                       const Direcciones& direcciones) {
  std::string error;
  std::error_code creacion;
  fs::create_directories(carpeta, creacion);
  if (creacion) {
    error = creacion.message();
  } else {
    const Hecho instalado = programa == "codex" ? instalar_codex(medios, carpeta, direcciones)
                                                  : instalar_claude(medios, carpeta, direcciones);
    error = instalado.error();
    // A path that ended well is not enough: the program must also turn up in the search the app
    // uses, or the install counts as failed.
    if (error.empty() && !buscar_programa(programa)) error = "terminó sin dejar el programa donde la app lo busca";
  }
  anotar("ia", "instalar " + programa + ": " + (error.empty() ? std::string("listo") : error));
  // Comes last because an end phase frees the slot: from here on iniciar_instalacion may start
  // another install.
  con_instalacion([&](Instalacion& i) { i.fase = error.empty() ? "listo" : "fallo"; });
}

Hecho iniciar_instalacion(const MediosInstalacion& medios, const std::string& programa, const fs::path& carpeta_datos) {
  if (auto valido = proveedor_valido(programa); !valido) return valido;
  if (carpeta_datos.empty()) return Fallo{"no se pudo preparar la carpeta de programas: la carpeta de datos no está lista"};
  {
    std::lock_guard<std::mutex> guarda(progreso_actual);
    // Checking and claiming happen under one lock, so two calls at once cannot both start. A call
    // during a running install answers done, even when it names the other program.
    if (instalacion && (instalacion->fase == "descargando" || instalacion->fase == "preparando")) return {};
    instalacion = Instalacion{programa, {}, "descargando", 0};
  }
  const Direcciones direcciones = direcciones_descarga();
  // Everything is captured by value because the caller returns before the thread ends; the copy of
  // medios still refers to the caller's Descargador. The lock is already released here, since
  // instalar_programa takes it.
  if (!medios.arrancadores.hilos.soltar([medios, programa, carpeta = carpeta_datos / "programas", direcciones] {
        instalar_programa(medios, programa, carpeta, direcciones);
      })) {
    // A thread that could not start still answers done: the failure shows in the log and in the
    // phase, which must leave "descargando" or later installs would be turned away.
    anotar("ia", "instalar " + programa + ": " + std::strerror(EAGAIN));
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
  // While downloading, hechos is the file's size on disk: 400 bytes of 1000 give 400 and 1000. In
  // later phases it equals total, as the file may be gone. total can be 0, so a reader must not
  // divide by it unchecked.
  std::uint64_t hechos = instalacion->total;
  if (instalacion->fase == "descargando")
    hechos = instalacion->descarga.empty() ? 0 : tamano_archivo(instalacion->descarga).value_or(0);
  valor["hechos"] = hechos;
  valor["total"] = instalacion->total;
  return valor;
}

}  // namespace cuenzo::ia
