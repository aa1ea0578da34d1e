// The Linux sandbox of codex questions, over bubblewrap.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "ia/ejecucion.h"
#include "ia/encierro.h"
#include "ia/programas.h"
#include "ia/texto_ia.h"
#include "nucleo/bitacora.h"

namespace cuenzo::ia {
namespace fs = std::filesystem;

namespace {

// Where users keep their files, temporary files or the sockets of system services (which a program
// running as root could use to act as root outside): hidden from the program.
const char* const kRaicesOcultas[] = {"/home", "/root",       "/tmp",     "/var/tmp", "/media",
                                      "/mnt",  "/run/media", "/run/user", "/run"};
// Inside the hidden /run, what name resolution needs, opened again read-only.
const char* const kResolutores[] = {"/run/systemd/resolve", "/run/NetworkManager", "/run/resolvconf"};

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

void agregar_unica(std::vector<fs::path>& lista, const fs::path& ruta) {
  if (std::find(lista.begin(), lista.end(), ruta) == lista.end()) lista.push_back(ruta);
}

class Bubblewrap : public Encierro {
 public:
  explicit Bubblewrap(fs::path bwrap) : bwrap_(std::move(bwrap)) {}

  std::optional<std::vector<std::string>> envolver(const Celda& celda) override {
    std::call_once(probado_, [this] { poderes_ = probar(); });
    if (!poderes_) return std::nullopt;

    Celda normal = celda;
    const fs::path personal = canonica(celda.carpeta_personal);
    normal.carpeta_personal = personal;
    normal.carpeta_trabajo = fs::absolute(celda.carpeta_trabajo).lexically_normal();
    std::vector<fs::path> ocultas;
    const auto ocultar = [&](const fs::path& carpeta) {
      const fs::path real = canonica(carpeta);
      if (real == "/" || !es_carpeta(real)) return;
      for (const auto& ya : ocultas)
        if (dentro(real, ya)) return;
      // A wider folder met later takes the place of the narrower ones it holds.
      std::erase_if(ocultas, [&](const fs::path& ya) { return dentro(ya, real); });
      ocultas.push_back(real);
    };
    for (const char* raiz : kRaicesOcultas) ocultar(raiz);
    ocultar(personal);
    ocultar(normal.carpeta_trabajo.parent_path());  // the temporary folder in force, wherever TMPDIR points
    ocultar(canonica(normal.carpeta_trabajo).parent_path());
    for (const auto& privada : celda.privadas)
      if (!privada.empty()) ocultar(privada);

    std::vector<fs::path> fijas;
    const fs::path codex = canonica(personal / ".codex");
    if (es_carpeta(codex)) {
      std::vector<fs::path> carpetas, programas = {celda.programa};
      const char* path = std::getenv("PATH");
      for (const char* nombre : {"claude", "codex"}) {
        for (const auto& candidato :
             candidatos_programa(nombre, path ? std::optional<std::string>(path) : std::nullopt, personal.string()))
          agregar_unica(carpetas, fs::path(candidato).parent_path());
        if (auto hallado = buscar_programa(nombre)) programas.push_back(*hallado);
      }
      fijas = rutas_fijas(codex, carpetas, programas);
    }
    return argumentos_bubblewrap(bwrap_, normal, ocultas, fijas, *poderes_);
  }

 private:
  // The first step of `escalones_poderes()` with which bubblewrap starts here; none when it cannot start.
  std::optional<std::vector<std::string>> probar() {
    struct stat datos;
    if (::stat(bwrap_.c_str(), &datos) != 0 || !S_ISREG(datos.st_mode) || (datos.st_mode & 0111) == 0) {
      anotar("ia", "las preguntas a codex corren sin encierro: bubblewrap no está instalado");
      return std::nullopt;
    }
    OpcionesEjecucion opciones;
    opciones.carpeta = "/";
    opciones.entorno = Entorno{{"PATH", "/usr/bin:/bin"}};
    opciones.limite_ms = 10000;
    std::string motivo;
    for (const auto& poderes : escalones_poderes()) {
      std::vector<std::string> linea = {"--die-with-parent", "--unshare-pid", "--new-session"};
      linea.insert(linea.end(), poderes.begin(), poderes.end());
      linea.insert(linea.end(), {"--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp",
                                 "--remount-ro", "/tmp", "--", "/bin/true"});
      const ResultadoEjecucion prueba = ejecutar(bwrap_, linea, opciones);
      if (prueba.codigo_salida == 0) {
        if (poderes.empty() && ::geteuid() == 0)
          anotar("ia", "las preguntas a codex corren con los poderes de root: bubblewrap no puede quitar las "
                       "capacidades ni crear un espacio de usuarios aquí");
        return poderes;
      }
      if (motivo.empty()) {
        motivo = prueba.problema.value_or(recortar(prueba.salida_error));
        motivo = primeros_escalares(motivo.substr(0, motivo.find('\n')), 200);
      }
    }
    anotar("ia", "las preguntas a codex corren sin encierro: bubblewrap no puede arrancar aquí" +
                     (motivo.empty() ? std::string() : " (" + motivo + ")"));
    return std::nullopt;
  }

  fs::path bwrap_;
  std::once_flag probado_;
  std::optional<std::vector<std::string>> poderes_;
};

std::mutex candado_encierro;
std::shared_ptr<Encierro> encierro_en_uso;

}  // namespace

std::vector<std::vector<std::string>> escalones_poderes() {
  return {{"--unshare-user", "--disable-userns", "--cap-drop", "ALL"},
          {"--unshare-user", "--cap-drop", "ALL"},
          {"--cap-drop", "ALL"},
          {}};
}

std::vector<fs::path> rutas_fijas(const fs::path& codex, const std::vector<fs::path>& carpetas,
                                  const std::vector<fs::path>& programas) {
  std::vector<fs::path> fijas;
  std::error_code error;
  for (const auto& carpeta : carpetas) {
    if (carpeta.empty() || !dentro(canonica(carpeta), codex)) continue;
    if (!fs::exists(carpeta, error)) {
      fs::create_directories(carpeta, error);
      if (error) continue;
    }
    const fs::path real = canonica(carpeta);
    if (!es_carpeta(real) || !dentro(real, codex)) continue;
    agregar_unica(fijas, real);
    for (fs::directory_iterator it(real, error), fin; !error && it != fin; it.increment(error)) {
      if (!it->is_symlink(error)) continue;
      const fs::path destino = canonica(it->path());
      if (dentro(destino, codex) && !dentro(destino, real) && fs::exists(destino, error)) agregar_unica(fijas, destino);
    }
  }
  for (const auto& programa : programas) {
    const fs::path real = canonica(programa);
    if (dentro(real, codex) && fs::exists(real, error)) agregar_unica(fijas, real);
  }
  // A path inside one already kept read-only needs no mount of its own.
  std::vector<fs::path> resultado;
  for (const auto& ruta : fijas) {
    const bool cubierta = std::any_of(fijas.begin(), fijas.end(),
                                      [&](const fs::path& otra) { return otra != ruta && dentro(ruta, otra); });
    if (!cubierta) resultado.push_back(ruta);
  }
  return resultado;
}

std::vector<std::string> argumentos_bubblewrap(const fs::path& bwrap, const Celda& celda,
                                               const std::vector<fs::path>& ocultas, const std::vector<fs::path>& fijas,
                                               const std::vector<std::string>& poderes) {
  const fs::path& programa = celda.programa;
  const fs::path& carpeta_trabajo = celda.carpeta_trabajo;
  const fs::path& carpeta_personal = celda.carpeta_personal;
  std::vector<std::string> linea = {bwrap.string(), "--die-with-parent", "--unshare-pid", "--new-session"};
  linea.insert(linea.end(), poderes.begin(), poderes.end());
  linea.insert(linea.end(), {"--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc"});
  for (const auto& carpeta : ocultas) {
    linea.push_back("--tmpfs");
    linea.push_back(carpeta.string());
  }
  const auto oculta = [&](const fs::path& ruta) {
    for (const auto& carpeta : ocultas)
      if (dentro(ruta, carpeta)) return true;
    return false;
  };
  for (const char* resolutor : kResolutores)
    if (oculta(resolutor)) linea.insert(linea.end(), {"--ro-bind-try", resolutor, resolutor});
  const fs::path codex = carpeta_personal / ".codex";
  const fs::path npm = carpeta_personal / ".npm-global";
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
  // Over the writable ~/.codex: the search folders and program files in it stay as they are.
  for (const auto& fija : fijas) linea.insert(linea.end(), {"--ro-bind", fija.string(), fija.string()});
  linea.insert(linea.end(), {"--bind", carpeta_trabajo.string(), carpeta_trabajo.string()});
  if (const fs::path real = canonica(carpeta_trabajo); real != carpeta_trabajo)
    linea.insert(linea.end(), {"--bind", real.string(), real.string()});
  // The hiding folders take no writes either, once every mount point inside them is made.
  for (const auto& carpeta : ocultas) linea.insert(linea.end(), {"--remount-ro", carpeta.string()});
  linea.insert(linea.end(), {"--chdir", carpeta_trabajo.string(), "--", programa.string()});
  linea.insert(linea.end(), celda.argumentos.begin(), celda.argumentos.end());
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
