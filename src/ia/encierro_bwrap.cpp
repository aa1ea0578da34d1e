// The Linux sandbox of codex questions, over bubblewrap.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "ia/ejecucion.h"
#include "ia/encierro.h"
#include "ia/texto_ia.h"
#include "nucleo/bitacora.h"

namespace cuenzo::ia {
namespace fs = std::filesystem;

namespace {

// Where users keep their files or temporary files: hidden from the program.
const char* const kRaicesOcultas[] = {"/home", "/root", "/tmp", "/var/tmp", "/media", "/mnt", "/run/media", "/run/user"};

bool dentro(const fs::path& ruta, const fs::path& carpeta) {
  const std::string r = ruta.lexically_normal().string(), c = carpeta.lexically_normal().string();
  if (c == "/") return true;
  return r == c || (r.size() > c.size() && r.compare(0, c.size(), c) == 0 && r[c.size()] == '/');
}

fs::path canonica(const fs::path& ruta) {
  std::error_code error;
  fs::path resultado = fs::weakly_canonical(fs::absolute(ruta, error), error);
  if (error || resultado.empty()) return fs::absolute(ruta, error).lexically_normal();
  return resultado;
}

bool es_carpeta(const fs::path& ruta) {
  struct stat datos;
  return ::stat(ruta.c_str(), &datos) == 0 && S_ISDIR(datos.st_mode);
}

class Bubblewrap : public Encierro {
 public:
  explicit Bubblewrap(fs::path bwrap) : bwrap_(std::move(bwrap)) {}

  std::optional<std::vector<std::string>> envolver(const fs::path& programa, const std::vector<std::string>& argumentos,
                                                   const fs::path& carpeta_trabajo,
                                                   const fs::path& carpeta_personal) override {
    std::call_once(probado_, [this] { disponible_ = probar(); });
    if (!disponible_) return std::nullopt;

    const fs::path personal = canonica(carpeta_personal);
    const fs::path trabajo = fs::absolute(carpeta_trabajo).lexically_normal();
    std::vector<fs::path> ocultas;
    const auto ocultar = [&](const fs::path& carpeta) {
      const fs::path real = canonica(carpeta);
      if (real == "/" || !es_carpeta(real)) return;
      for (const auto& ya : ocultas)
        if (dentro(real, ya)) return;
      ocultas.push_back(real);
    };
    for (const char* raiz : kRaicesOcultas) ocultar(raiz);
    ocultar(personal);
    ocultar(trabajo.parent_path());  // the temporary folder in force, wherever TMPDIR points
    ocultar(canonica(trabajo).parent_path());
    return argumentos_bubblewrap(bwrap_, programa, argumentos, trabajo, personal, ocultas);
  }

 private:
  bool probar() {
    struct stat datos;
    if (::stat(bwrap_.c_str(), &datos) != 0 || !S_ISREG(datos.st_mode) || (datos.st_mode & 0111) == 0) {
      anotar("ia", "las preguntas a codex corren sin encierro: bubblewrap no está instalado");
      return false;
    }
    OpcionesEjecucion opciones;
    opciones.carpeta = "/";
    opciones.entorno = Entorno{{"PATH", "/usr/bin:/bin"}};
    opciones.limite_ms = 10000;
    const ResultadoEjecucion prueba =
        ejecutar(bwrap_, {"--die-with-parent", "--unshare-pid", "--new-session", "--ro-bind", "/", "/", "--dev", "/dev",
                          "--proc", "/proc", "--tmpfs", "/tmp", "--", "/bin/true"},
                 opciones);
    if (prueba.codigo_salida == 0) return true;
    std::string motivo = prueba.problema.value_or(recortar(prueba.salida_error));
    motivo = primeros_escalares(motivo.substr(0, motivo.find('\n')), 200);
    anotar("ia", "las preguntas a codex corren sin encierro: bubblewrap no puede arrancar aquí" +
                     (motivo.empty() ? std::string() : " (" + motivo + ")"));
    return false;
  }

  fs::path bwrap_;
  std::once_flag probado_;
  bool disponible_ = false;
};

std::mutex candado_encierro;
std::shared_ptr<Encierro> encierro_en_uso;

}  // namespace

std::vector<std::string> argumentos_bubblewrap(const fs::path& bwrap, const fs::path& programa,
                                               const std::vector<std::string>& argumentos,
                                               const fs::path& carpeta_trabajo, const fs::path& carpeta_personal,
                                               const std::vector<fs::path>& ocultas) {
  std::vector<std::string> linea = {bwrap.string(), "--die-with-parent", "--unshare-pid", "--new-session",
                                    "--ro-bind",    "/",                 "/",             "--dev",
                                    "/dev",         "--proc",            "/proc"};
  for (const auto& carpeta : ocultas) {
    linea.push_back("--tmpfs");
    linea.push_back(carpeta.string());
  }
  const fs::path codex = carpeta_personal / ".codex";
  const fs::path npm = carpeta_personal / ".npm-global";
  const auto oculta = [&](const fs::path& ruta) {
    for (const auto& carpeta : ocultas)
      if (dentro(ruta, carpeta)) return true;
    return false;
  };
  const auto contiene_oculta = [&](const fs::path& carpeta) {
    if (dentro(carpeta_personal, carpeta)) return true;
    for (const auto& o : ocultas)
      if (dentro(o, carpeta)) return true;
    return false;
  };
  // The program's own folder, read-only: the folder that holds the file as found and the one that holds
  // its real file, when they lie in a hidden tree. A folder that would reopen a hidden tree (the home
  // folder itself, say) is not opened: only the file is.
  std::vector<std::string> abiertas;
  for (const fs::path& archivo : {programa, canonica(programa)}) {
    const fs::path carpeta = archivo.parent_path();
    if (!oculta(archivo) || dentro(archivo, codex) || dentro(archivo, npm) || dentro(archivo, carpeta_trabajo)) continue;
    const fs::path abrir = contiene_oculta(carpeta) ? archivo : carpeta;
    if (std::find(abiertas.begin(), abiertas.end(), abrir.string()) != abiertas.end()) continue;
    abiertas.push_back(abrir.string());
    linea.insert(linea.end(), {"--ro-bind", abrir.string(), abrir.string()});
  }
  linea.insert(linea.end(), {"--ro-bind-try", npm.string(), npm.string()});
  linea.insert(linea.end(), {"--bind-try", codex.string(), codex.string()});
  linea.insert(linea.end(), {"--bind", carpeta_trabajo.string(), carpeta_trabajo.string()});
  if (const fs::path real = canonica(carpeta_trabajo); real != carpeta_trabajo)
    linea.insert(linea.end(), {"--bind", real.string(), real.string()});
  linea.insert(linea.end(), {"--chdir", carpeta_trabajo.string(), "--", programa.string()});
  linea.insert(linea.end(), argumentos.begin(), argumentos.end());
  return linea;
}

std::shared_ptr<Encierro> encierro_bubblewrap(const fs::path& bwrap) { return std::make_shared<Bubblewrap>(bwrap); }

std::shared_ptr<Encierro> encierro_actual() {
  std::lock_guard<std::mutex> guarda(candado_encierro);
  if (!encierro_en_uso) encierro_en_uso = encierro_bubblewrap();
  return encierro_en_uso;
}

void fijar_encierro(std::shared_ptr<Encierro> encierro) {
  std::lock_guard<std::mutex> guarda(candado_encierro);
  encierro_en_uso = std::move(encierro);
}

}  // namespace cuenzo::ia
