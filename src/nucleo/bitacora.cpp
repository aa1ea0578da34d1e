#include "nucleo/bitacora.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include <re2/re2.h>

#include "nucleo/archivos_seguros.h"
#include "nucleo/una_vez.h"
#include "nucleo/utf8.h"

namespace cuenzo {
namespace {

constexpr std::uintmax_t kTamanoRotacion = 262144;
constexpr std::size_t kLineasDiagnostico = 300;
constexpr std::size_t kEscalaresMaximos = 2000;
// What diagnostico reads of each file: the rotation keeps the current one near 256 KiB, so a larger
// file is not the log this program wrote.
constexpr std::size_t kLecturaMaxima = 4 * 1024 * 1024;

// Unicode White_Space (what a blank means in the redaction patterns); RE2's \s is ASCII-only.
#define CUENZO_BLANCO "\\t\\n\\x{0B}\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}"

const RE2& patron_correo() {
  static const RE2 re("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}");
  return re;
}
const RE2& patron_numero() {
  static const RE2 re("\\p{Nd}[\\p{Nd}" CUENZO_BLANCO "-]{6,}\\p{Nd}");
  return re;
}
const RE2& patron_persona() {
  static const RE2 re("(/Users/|/home/|C:\\\\Users\\\\)[^/\\\\" CUENZO_BLANCO "]+");
  return re;
}

std::mutex& candado_bitacora() {
  static std::mutex m;
  return m;
}

// The log folder: set once, then only read.
FijadoUnaVez<std::filesystem::path>& carpeta_global() {
  static FijadoUnaVez<std::filesystem::path> c;
  return c;
}

// What a terminal or a text viewer would act on instead of showing. Every character that starts a
// new line becomes one blank, so no area or message can forge a line of its own: line feed, carriage
// return, vertical tab, form feed, NEL (U+0085), and the line and paragraph separators (U+2028,
// U+2029). Every other control character becomes a visible escape, so none can move the cursor, erase
// the line above or hide text: the C0 controls and DEL as "\x1b", the C1 controls (U+0080-U+009F) as
// "\u009b".
std::string a_la_vista(const std::string& texto) {
  static const char* const kHex = "0123456789abcdef";
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto c = static_cast<unsigned char>(texto[i]);
    const auto sig = [&](std::size_t k) { return i + k < texto.size() ? static_cast<unsigned char>(texto[i + k]) : 0u; };
    if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      r += ' ';
    } else if (c == 0xC2 && sig(1) == 0x85) {
      r += ' ';
      i += 1;
    } else if (c == 0xE2 && sig(1) == 0x80 && (sig(2) == 0xA8 || sig(2) == 0xA9)) {
      r += ' ';
      i += 2;
    } else if (c < 0x20 || c == 0x7F) {
      r += "\\x";
      r += kHex[c >> 4];
      r += kHex[c & 0xF];
    } else if (c == 0xC2 && sig(1) >= 0x80 && sig(1) <= 0x9F) {
      r += "\\u00";
      r += kHex[sig(1) >> 4];
      r += kHex[sig(1) & 0xF];
      i += 1;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

// A whole log file as text; empty when missing, unreadable, not a regular file (a FIFO never blocks
// the read), a link, too large, or not valid UTF-8.
std::string leer_texto(const std::filesystem::path& ruta) {
  LecturaAcotada leida = leer_acotado(ruta, kLecturaMaxima, true);
  if (!leida.bytes || !es_utf8_valido(*leida.bytes)) return {};
  return std::move(*leida.bytes);
}

// Why the log file could not be opened, said once per process: on standard error when it first
// happens, and at the head of every diagnostics answer (the feedback form shows it). Under the log lock.
std::string& aviso_sin_bitacora() {
  static std::string aviso;
  return aviso;
}

void avisar_sin_bitacora(const std::string& motivo) {
  std::string& aviso = aviso_sin_bitacora();
  if (!aviso.empty()) return;
  aviso = "[bitacora] no se pudo abrir el archivo de la bitácora: " + motivo;
  std::fprintf(stderr, "ardel-cuenzo: %s\n", aviso.c_str());
}

// Whether the file open on `fd` is the program's own log to write: a regular file with one name (no
// hard link gives it another, in or out of the data folder) owned by this user.
bool es_bitacora_propia(const struct stat& datos) {
  return S_ISREG(datos.st_mode) && datos.st_nlink == 1 && datos.st_uid == ::geteuid();
}

// The name a log that is not the program's own is set aside under: the log's, with the time (UTC).
std::filesystem::path nombre_apartado(const std::filesystem::path& ruta) {
  const std::time_t ahora = std::time(nullptr);
  std::tm tm {};
  char fecha[32] = "";
  if (::gmtime_r(&ahora, &tm) != nullptr) std::strftime(fecha, sizeof fecha, "%Y%m%d-%H%M%S", &tm);
  std::filesystem::path apartado = ruta;
  apartado += std::string(".") + fecha;
  return apartado;
}

// Opens the log file to append, as the program's own files are opened: never through a link, never
// waiting (a FIFO in its place is refused, not written to), a regular file only, created 0600. A
// log with a second name (a hard link to a file elsewhere) or another owner is never written: it is
// set aside, renamed with the time as rotation renames, and a new log is started in its place.
// The descriptor, or -1 after saying why.
int abrir_bitacora(const std::filesystem::path& ruta) {
  constexpr int kBanderas = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int fd = ::open(ruta.c_str(), kBanderas, 0600);
  if (fd < 0) {
    // ENXIO: a FIFO with no reader (or a socket), which a non-blocking open refuses.
    const int e = errno;
    avisar_sin_bitacora(e == ELOOP ? "es un enlace" : e == ENXIO ? "no es un archivo común" : std::strerror(e));
    return -1;
  }
  struct stat datos {};
  if (::fstat(fd, &datos) != 0 || !S_ISREG(datos.st_mode)) {
    ::close(fd);
    avisar_sin_bitacora("no es un archivo común");
    return -1;
  }
  if (es_bitacora_propia(datos)) return fd;
  ::close(fd);
  // Renaming moves only this name: the file it also names elsewhere stays as it was. The new log is
  // made where no file is (O_EXCL), so one put back in its place meanwhile is not written either.
  const std::filesystem::path apartado = nombre_apartado(ruta);
  fd = ::rename(ruta.c_str(), apartado.c_str()) == 0 ? ::open(ruta.c_str(), kBanderas | O_EXCL, 0600) : -1;
  if (fd < 0 || ::fstat(fd, &datos) != 0 || !es_bitacora_propia(datos)) {
    if (fd >= 0) ::close(fd);
    avisar_sin_bitacora(kOtroNombreUOtroDueno);
    return -1;
  }
  return fd;
}

}  // namespace

std::string depurar_texto(const std::string& texto) {
  std::string t = reparar_utf8(texto);
  RE2::GlobalReplace(&t, patron_correo(), "[correo]");
  RE2::GlobalReplace(&t, patron_numero(), "[número]");
  RE2::GlobalReplace(&t, patron_persona(), "\\1[persona]");
  return primeros_escalares(t, kEscalaresMaximos);
}

bool fijar_carpeta_bitacora(const std::filesystem::path& carpeta) { return carpeta_global().fijar(carpeta); }

void olvidar_carpeta_bitacora_para_pruebas() {
  carpeta_global().olvidar();
  std::lock_guard<std::mutex> guardia(candado_bitacora());
  aviso_sin_bitacora().clear();
}

std::optional<std::filesystem::path> ruta_bitacora() {
  const auto carpeta = carpeta_global().leer();
  if (!carpeta) return std::nullopt;
  return *carpeta / "bitacora.log";
}

void anotar(const std::string& area, const std::string& mensaje) {
  try {
    const auto ruta = ruta_bitacora();
    if (!ruta) return;
    // Redact before taking the lock: the lock guards only the file.
    // Line breaks and control characters are replaced in the area as well as in the message, so no
    // caller can forge a line or rewrite one on a terminal.
    const std::string linea_sin_tiempo =
        "[" + a_la_vista(depurar_texto(area)) + "] " + a_la_vista(depurar_texto(mensaje)) + "\n";

    std::lock_guard<std::mutex> guardia(candado_bitacora());
    struct stat info {};
    // lstat: a link in the file's place is neither followed nor rotated into the copy's place.
    if (::lstat(ruta->c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uintmax_t>(info.st_size) > kTamanoRotacion) {
      std::filesystem::path copia = *ruta;
      copia += ".1";
      ::rename(ruta->c_str(), copia.c_str());
    }
    const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    const std::string linea = std::to_string(segundos < 0 ? 0 : segundos) + " " + linea_sin_tiempo;
    const int fd = abrir_bitacora(*ruta);
    if (fd < 0) return;
    std::size_t escritos = 0;
    while (escritos < linea.size()) {
      const ssize_t n = ::write(fd, linea.data() + escritos, linea.size() - escritos);
      if (n <= 0) break;
      escritos += static_cast<std::size_t>(n);
    }
    ::close(fd);
  } catch (...) {
    // The log never fails visibly: the line is lost.
  }
}

std::string diagnostico() {
  const auto ruta = ruta_bitacora();
  if (!ruta) return {};
  std::filesystem::path copia = *ruta;
  copia += ".1";
  const std::string todo = leer_texto(copia) + leer_texto(*ruta);

  std::deque<std::string> lineas;
  std::size_t inicio = 0;
  while (inicio < todo.size()) {
    std::size_t fin = todo.find('\n', inicio);
    const bool con_salto = fin != std::string::npos;
    if (!con_salto) fin = todo.size();
    std::string linea = todo.substr(inicio, fin - inicio);
    if (con_salto && !linea.empty() && linea.back() == '\r') linea.pop_back();
    lineas.push_back(std::move(linea));
    if (lineas.size() > kLineasDiagnostico) lineas.pop_front();
    inicio = fin + 1;
  }
  std::string salida;
  {
    std::lock_guard<std::mutex> guardia(candado_bitacora());
    salida = aviso_sin_bitacora();
  }
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    if (!salida.empty() || i) salida += '\n';
    salida += depurar_texto(lineas[i]);
  }
  return salida;
}

}  // namespace cuenzo
