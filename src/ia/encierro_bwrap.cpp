// The Linux sandbox of codex questions, over bubblewrap.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "ia/ejecucion.h"
#include "ia/encierro.h"
#include "ia/filtro_sockets.h"
#include "ia/programas.h"
#include "ia/texto_ia.h"
#include "nucleo/bitacora.h"
#include "nucleo/json.h"

namespace cuenzo::ia {
namespace fs = std::filesystem;

namespace {

// Compares text only, component by component: "/usr/lib" is inside "/usr", "/usrx" is not, and a
// path is inside itself. Links are not followed, so a caller that cares about the real place
// passes paths through `canonica` first.
bool dentro(const fs::path& ruta, const fs::path& carpeta) {
  const std::string r = ruta.lexically_normal().string(), c = carpeta.lexically_normal().string();
  // The root is its own separator: for "/usr" the test below would look for '/' at position 1 and
  // find 'u'.
  if (c == "/") return true;
  return r == c || (r.size() > c.size() && r.compare(0, c.size(), c) == 0 && r[c.size()] == '/');
}

// Resolves the links of the part of the path that exists and keeps a missing tail as written. When
// the system reports an error, the answer is the absolute path tidied as text, with its links
// unresolved.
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

// The first line of a file, at most 256 bytes; empty when it cannot be read.
std::string primera_linea(const fs::path& archivo) {
  // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, and O_NOCTTY keeps a
  // terminal from becoming the host's own. The kind of file is then checked on the open
  // descriptor, so what is checked is what is read.
  const int fd = ::open(archivo.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat datos;
  char trozo[256];
  ssize_t n = -1;
  if (::fstat(fd, &datos) == 0 && S_ISREG(datos.st_mode)) n = ::read(fd, trozo, sizeof trozo);
  ::close(fd);
  if (n <= 0) return {};
  const std::string texto(trozo, static_cast<std::size_t>(n));
  return texto.substr(0, texto.find('\n'));
}

// Any one of the three execute bits is enough; whether this very user may run the file is not
// asked. Links are followed.
bool ejecutable_regular(const fs::path& ruta) {
  struct stat datos;
  return ::stat(ruta.c_str(), &datos) == 0 && S_ISREG(datos.st_mode) && (datos.st_mode & 0111) != 0;
}

// How long the sandbox's processes may take to end once bubblewrap has.
constexpr int kEsperaFinMs = 5000;

// The text waiting in a non-blocking descriptor, at most 64 KiB.
std::string leer_lo_escrito(int fd) {
  std::string texto;
  char trozo[4096];
  while (texto.size() < 65536) {
    const ssize_t n = ::read(fd, trozo, sizeof trozo);
    if (n < 0 && errno == EINTR) continue;
    // An empty pipe whose writing end is still open (EAGAIN), the end of the data and a read error
    // all end the reading alike, with what was gathered so far.
    if (n <= 0) break;
    texto.append(trozo, static_cast<std::size_t>(n));
  }
  return texto;
}

// Two phases: the first `envolver` runs `probar`, which leaves the working options in `poderes_`
// and the filter in `filtro_`; from then on each call only looks at the disk, gathers a `Vista`
// and turns it into a command line.
class Bubblewrap : public Encierro {
 public:
  Bubblewrap(Arrancadores arrancadores, fs::path bwrap) : arrancadores_(arrancadores), bwrap_(std::move(bwrap)) {}

  std::optional<Envoltura> envolver(const Celda& celda) override {
    // Callers that arrive together wait here for the one probe. Nothing writes `poderes_` or
    // `filtro_` afterwards, so they are read without a lock.
    std::call_once(probado_, [this] { poderes_ = probar(); });
    if (!poderes_) return std::nullopt;

    Celda normal = celda;
    const fs::path personal = canonica(celda.carpeta_personal);
    normal.carpeta_personal = personal;
    // Made absolute but with its links kept, since the program is started in the folder under this
    // name; `argumentos_bubblewrap` opens the real path as well when the two differ.
    normal.carpeta_trabajo = fs::absolute(celda.carpeta_trabajo).lexically_normal();
    // The private folders are rebuilt by real path, once each, without empty or missing ones: they
    // are compared as text with what is opened, and a link would hide that they lie inside it.
    normal.privadas.clear();
    for (const auto& privada : celda.privadas)
      if (!privada.empty() && es_carpeta(privada)) agregar_unica(normal.privadas, canonica(privada));

    Vista vista;
    for (const auto& carpeta : carpetas_sistema()) {
      struct stat datos;
      if (::lstat(carpeta.c_str(), &datos) != 0) continue;
      // On a merged /usr, "/bin" is a link with the text "usr/bin": the pair goes to `enlaces` and
      // the sandbox gets the same link, not a second view of the folder. A folder this computer
      // lacks was skipped just above.
      if (S_ISLNK(datos.st_mode)) {
        std::error_code error;
        const fs::path texto = fs::read_symlink(carpeta, error);
        if (!error) vista.enlaces.emplace_back(carpeta, texto.string());
      } else if (S_ISDIR(datos.st_mode)) {
        vista.sistema.push_back(carpeta);
      }
    }
    // A program is often started through a link, so both the name as given and the real file are
    // opened, and once only when they are equal. The script's first line is read from the real
    // file.
    const fs::path real = canonica(celda.programa);
    for (const fs::path& archivo : {fs::absolute(celda.programa).lexically_normal(), real})
      agregar_unica(vista.programas, archivo);
    if (auto interprete = interprete_de(primera_linea(real), celda.path)) {
      agregar_unica(vista.programas, fs::absolute(*interprete).lexically_normal());
      agregar_unica(vista.programas, canonica(*interprete));
    }

    // Without such a folder `vista.codex.real` stays empty, and the program meets an empty
    // ~/.codex.
    if (const fs::path codex = canonica(personal / ".codex"); es_carpeta(codex)) vista.codex = vista_codex(codex);
    for (const fs::path claves : {"/proc/keys", "/proc/key-users"}) {
      std::error_code error;
      if (fs::exists(claves, error)) vista.claves_proc.push_back(claves);
    }
    // Without its filter or its report the tool cannot start (a descriptor is then not open): the
    // question fails rather than run with the sockets open.
    Envoltura envoltura{argumentos_bubblewrap(bwrap_, normal, vista, *poderes_), {}, {}};
    // The order is part of the contract with the command line: the first descriptor becomes the
    // child's 3 (`--seccomp 3`), the second its 4 (`--info-fd 4`).
    envoltura.descriptores.emplace_back(descriptor_con(*filtro_));
    int informe[2] = {-1, -1};
    // Non-blocking because the host may still hold a writing end when the report is read: waiting
    // for the end of the data would then never finish.
    if (::pipe2(informe, O_CLOEXEC | O_NONBLOCK) != 0) informe[0] = informe[1] = -1;
    envoltura.descriptores.emplace_back(informe[1]);
    // Shared because a `std::function` must be copyable and `DescriptorPropio` is not; the reading
    // end closes with the last copy of the function.
    auto lectura = std::make_shared<DescriptorPropio>(informe[0]);
    envoltura.esperar_fin = [lectura] { esperar_fin_bubblewrap(lectura->fd(), kEsperaFinMs); };
    return envoltura;
  }

 private:
  // The first step of `escalones_poderes()` with which bubblewrap starts here, with the filter; none
  // when it cannot start.
  std::optional<std::vector<std::string>> probar() {
    struct stat datos;
    if (::stat(bwrap_.c_str(), &datos) != 0 || !S_ISREG(datos.st_mode) || (datos.st_mode & 0111) == 0) {
      anotar("ia", "las preguntas a codex corren sin encierro: bubblewrap no está instalado");
      return std::nullopt;
    }
    const auto& filtro = filtro_sockets();
    if (!filtro) {
      anotar("ia", "las preguntas a codex corren sin encierro: no se pudo preparar el filtro de sockets (" +
                       filtro.error() + ")");
      return std::nullopt;
    }
    // Kept before the first step is tried, so whenever `poderes_` has a value `filtro_` has one
    // too, and `envolver` uses it untested.
    filtro_ = *filtro;
    OpcionesEjecucion opciones;
    opciones.carpeta = "/";
    opciones.entorno = Entorno{{"PATH", "/usr/bin:/bin"}};
    // Per step: with four steps, the first question may wait some 40 s in the worst case.
    opciones.limite_ms = 10000;
    std::string motivo;
    for (const auto& poderes : escalones_poderes()) {
      // The isolation options and the filter are those of the real command line, so a step that
      // passes here shows they work together. The rest is the least that runs /bin/true: the whole
      // disk read-only, with new /dev, /proc and /tmp mounts.
      std::vector<std::string> linea = {"--die-with-parent", "--unshare-pid", "--new-session"};
      linea.insert(linea.end(), poderes.begin(), poderes.end());
      linea.insert(linea.end(), {"--seccomp", "3", "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc",
                                 "--tmpfs", "/tmp", "--remount-ro", "/tmp", "--", "/bin/true"});
      // A new descriptor for each step: what one run has read from it would not be there for the
      // next. As the only one handed over, it becomes the child's 3.
      const DescriptorPropio filtro(descriptor_con(*filtro_));
      opciones.descriptores = {filtro.fd()};
      const ResultadoEjecucion prueba = ejecutar(arrancadores_, bwrap_, linea, opciones);
      // An empty optional never equals 0, so a failed start and an exhausted time limit count as
      // failures too.
      if (prueba.codigo_salida == 0) {
        if (poderes.empty() && ::geteuid() == 0)
          anotar("ia", "las preguntas a codex corren con los poderes de root: bubblewrap no puede quitar las "
                       "capacidades ni crear un espacio de usuarios aquí");
        return poderes;
      }
      // The first text found is the one logged, normally that of the strictest step: the system's
      // message if the start failed, else the first line of the tool's error output.
      if (motivo.empty()) {
        motivo = prueba.problema.value_or(recortar(prueba.salida_error));
        motivo = primeros_escalares(motivo.substr(0, motivo.find('\n')), 200);
      }
    }
    anotar("ia", "las preguntas a codex corren sin encierro: bubblewrap no puede arrancar aquí" +
                     (motivo.empty() ? std::string() : " (" + motivo + ")"));
    return std::nullopt;
  }

  // The copy still holds references to the two starters, which is why these must outlive the
  // sandbox.
  Arrancadores arrancadores_;
  fs::path bwrap_;
  std::once_flag probado_;
  std::optional<std::vector<std::string>> poderes_;
  std::optional<std::string> filtro_;
};


}  // namespace

// The probe and the real command line both append a step exactly as it stands here, and the probe
// stops at the first that works, so a looser step must never come before a stricter one.
std::vector<std::vector<std::string>> escalones_poderes() {
  return {{"--unshare-user", "--disable-userns", "--cap-drop", "ALL"},
          {"--unshare-user", "--cap-drop", "ALL"},
          {"--cap-drop", "ALL"},
          {}};
}

namespace {

// codex's names in ~/.codex that start missing in the question's own folder (see vista_codex).
bool escrito_por_codex(const std::string& nombre) {
  for (const char* propio : {"log", "sessions", ".tmp", "tmp", "shell_snapshots", "installation_id"})
    if (nombre == propio) return true;
  // The name must be longer than the ending: "state.sqlite-wal" (16 characters) is compared from
  // position 5 with ".sqlite-wal" (11) and matches, while a file called just ".sqlite" does not.
  for (const char* final : {".sqlite", ".sqlite-wal", ".sqlite-shm", ".sqlite-journal"}) {
    const std::string f = final;
    if (nombre.size() > f.size() && nombre.compare(nombre.size() - f.size(), f.size(), f) == 0) return true;
  }
  return false;
}

// More names than any ~/.codex holds: past them the rest stays unseen.
constexpr std::size_t kNombresCodex = 1000;

}  // namespace

VistaCodex vista_codex(const fs::path& real) {
  VistaCodex vista;
  vista.real = real;
  std::error_code error;
  // Errors are collected, not thrown: a folder that cannot be read gives a view with `real` set
  // and no names, and a failure midway keeps the names seen so far.
  for (fs::directory_iterator it(real, error), fin; !error && it != fin; it.increment(error)) {
    if (vista.fijas.size() + vista.enlaces.size() >= kNombresCodex) break;
    const std::string nombre = it->path().filename().string();
    struct stat datos;
    if (::lstat(it->path().c_str(), &datos) != 0) continue;
    // Links are dealt with before any name is looked at: an auth.json that is a link is shown as
    // that link and leaves `credenciales` false.
    if (S_ISLNK(datos.st_mode)) {
      std::error_code sin_texto;
      const fs::path texto = fs::read_symlink(it->path(), sin_texto);
      if (!sin_texto) vista.enlaces.emplace_back(nombre, texto.string());
      continue;
    }
    if (nombre == "auth.json") {
      if (S_ISREG(datos.st_mode) && datos.st_nlink == 1 && datos.st_uid == ::geteuid()) {
        vista.credenciales = true;
      } else {
        anotar("ia", "la pregunta a codex corre sin su sesión: " + it->path().string() +
                         (S_ISREG(datos.st_mode) ? " tiene otro nombre en el disco o es de otro usuario"
                                                 : " no es un archivo"));
      }
      continue;
    }
    if (escrito_por_codex(nombre)) continue;
    // Sockets, pipes and devices are left out without a word.
    if (S_ISDIR(datos.st_mode) || S_ISREG(datos.st_mode)) vista.fijas.push_back(nombre);
  }
  // The disk lists names in no particular order; sorted, the same folder gives the same command
  // line.
  std::sort(vista.fijas.begin(), vista.fijas.end());
  std::sort(vista.enlaces.begin(), vista.enlaces.end());
  return vista;
}

std::optional<fs::path> escrito_en_preguntas(const fs::path& programa, const fs::path& personal,
                                             const std::string& path) {
  // Only the folder is resolved, not the last name: auth.json is writable in a question only when
  // it is a regular file, and this is then its real path.
  const fs::path credenciales = canonica(personal / ".codex") / "auth.json";
  fs::path actual = programa;
  // The kernel follows at most four interpreters past the program.
  for (int nivel = 0; nivel < 5; ++nivel) {
    const fs::path real = canonica(actual);
    if (real == credenciales) return real;
    // Each turn tests a file before reading its first line: turn 0 is the program, turn 1 its
    // interpreter, and so on. A binary or an unreadable file names no interpreter and ends the
    // chain.
    const auto interprete = interprete_de(primera_linea(real), path);
    if (!interprete) break;
    actual = *interprete;
  }
  return std::nullopt;
}

Hecho lanzable_fuera(const fs::path& programa, const std::string& path) {
  const auto escrito = escrito_en_preguntas(programa, carpeta_personal(), path);
  if (!escrito) return {};
  const std::string motivo = programa.string() + " lleva a " + escrito->string() + ", que una pregunta puede escribir";
  anotar("ia", "no se ejecuta fuera del encierro: " + motivo);
  return Fallo{motivo};
}

// A path missing on this computer does no harm: `envolver` checks each one and skips it.
const std::vector<fs::path>& carpetas_sistema() {
  static const std::vector<fs::path> carpetas = {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
  return carpetas;
}

// Each is opened at its own path with `--ro-bind-try`, which passes over the missing ones.
// Whatever is added here becomes readable to every question.
const std::vector<fs::path>& configuracion_sistema() {
  static const std::vector<fs::path> archivos = {
      // the dynamic loader and the alternatives its programs are reached through
      "/etc/ld.so.cache", "/etc/ld.so.conf", "/etc/ld.so.conf.d", "/etc/alternatives",
      // names: of computers, services, users (no password is kept in these two) and how they resolve
      "/etc/resolv.conf", "/etc/hosts", "/etc/host.conf", "/etc/nsswitch.conf", "/etc/gai.conf",
      "/etc/services", "/etc/protocols", "/etc/passwd", "/etc/group",
      // the certificates a secure connection is checked against, never their private keys
      "/etc/ssl/certs", "/etc/ssl/openssl.cnf", "/etc/ca-certificates", "/etc/ca-certificates.conf",
      "/etc/pki/tls/certs", "/etc/pki/ca-trust/extracted",
      // the clock and the system's name
      "/etc/localtime", "/etc/timezone", "/etc/os-release"};
  return archivos;
}

std::optional<fs::path> interprete_de(const std::string& linea, const std::string& path) {
  if (linea.rfind("#!", 0) != 0) return std::nullopt;
  std::vector<std::string> partes;
  std::string parte;
  // The added space ends the last word, so it is stored by the same branch as the others. Empty
  // words are never stored, which lets the code below read a word's first character untested.
  for (const char c : linea.substr(2) + " ") {
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!parte.empty()) partes.push_back(std::move(parte));
      parte.clear();
    } else {
      parte += c;
    }
  }
  // An interpreter given by a relative path is not followed.
  if (partes.empty() || partes.front().front() != '/') return std::nullopt;
  if (fs::path(partes.front()).filename() != "env") return fs::path(partes.front());
  // env's own options and variable settings come before the program's name.
  for (std::size_t i = 1; i < partes.size(); ++i) {
    const std::string& nombre = partes[i];
    // With "#!/usr/bin/env -S A=1 node" and the path "/opt/bin:/usr/bin", "-S" and "A=1" are
    // passed over, then /opt/bin/node and /usr/bin/node are tried in that order.
    if (nombre.front() == '-' || nombre.find('=') != std::string::npos) continue;
    if (nombre.find('/') != std::string::npos) return fs::path(nombre);
    for (std::size_t desde = 0; desde <= path.size();) {
      // Past the last ':' `find` gives npos, cut here to the length: "a:b" yields 0–1, then 2–3,
      // and `desde` = 4 ends the loop. Empty entries are skipped, not taken as the current folder.
      const std::size_t hasta = std::min(path.find(':', desde), path.size());
      const std::string carpeta = path.substr(desde, hasta - desde);
      if (!carpeta.empty() && ejecutable_regular(fs::path(carpeta) / nombre)) return fs::path(carpeta) / nombre;
      desde = hasta + 1;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// Bubblewrap carries out its file system options in the order given, and a later mount lies over
// an earlier one, so the order of the blocks below is part of the result. `celda` must come with
// the paths `envolver` has normalised.
std::vector<std::string> argumentos_bubblewrap(const fs::path& bwrap, const Celda& celda, const Vista& vista,
                                               const std::vector<std::string>& poderes) {
  const fs::path& carpeta_trabajo = celda.carpeta_trabajo;
  const fs::path& carpeta_personal = celda.carpeta_personal;
  const fs::path codex = carpeta_personal / ".codex";
  const fs::path npm = carpeta_personal / ".npm-global";
  std::vector<std::string> linea = {bwrap.string(), "--die-with-parent", "--unshare-pid", "--new-session"};
  linea.insert(linea.end(), poderes.begin(), poderes.end());
  linea.insert(linea.end(), {"--seccomp", "3", "--info-fd", "4"});
  // Everything opened below, read-only or not: the program may see these and nothing else.
  std::vector<fs::path> abiertas;
  // Opens a path under its own name and records it in `abiertas`, which later decides whether a
  // program needs opening and whether a private folder needs hiding.
  const auto abrir = [&](const char* como, const fs::path& ruta) {
    linea.insert(linea.end(), {como, ruta.string(), ruta.string()});
    abiertas.push_back(ruta);
  };
  for (const auto& carpeta : vista.sistema) abrir("--ro-bind", carpeta);
  for (const auto& [ruta, texto] : vista.enlaces) {
    linea.insert(linea.end(), {"--symlink", texto, ruta.string()});
    abiertas.push_back(ruta);  // a link into a folder opened above
  }
  for (const auto& archivo : configuracion_sistema()) abrir("--ro-bind-try", archivo);
  // The new /tmp is not recorded in `abiertas`: it is empty, so a program that lies under /tmp
  // still has to be opened over it.
  linea.insert(linea.end(), {"--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp"});
  // After `--proc`, or the new /proc would cover these again.
  for (const auto& claves : vista.claves_proc) linea.insert(linea.end(), {"--ro-bind", "/dev/null", claves.string()});

  // The program's own folder and its interpreter's, read-only. A folder that holds more than programs
  // (the root, the home folder, the temporary folder, a data folder) is not opened: only the file is.
  const auto abierta = [&](const fs::path& ruta) {
    // These three are mounted further down and are not in `abiertas` yet, but a program inside
    // them needs no mount of its own.
    if (dentro(ruta, npm) || dentro(ruta, codex) || dentro(ruta, carpeta_trabajo)) return true;
    return std::any_of(abiertas.begin(), abiertas.end(), [&](const fs::path& a) { return dentro(ruta, a); });
  };
  // With the home folder /home/u, a program /home/u/x would open all of /home/u, so only the file
  // is opened; for /home/u/bin/x the folder bin is. The parent of the work folder is guarded the
  // same way, as it may hold other folders beside this one.
  const auto demasiado_ancha = [&](const fs::path& carpeta) {
    if (carpeta == "/" || dentro(carpeta_personal, carpeta) || dentro(carpeta_trabajo.parent_path(), carpeta))
      return true;
    return std::any_of(celda.privadas.begin(), celda.privadas.end(),
                       [&](const fs::path& privada) { return dentro(privada, carpeta); });
  };
  // `abrir` records as it goes, so a second path in a folder just opened is found open and not
  // mounted again.
  for (const auto& archivo : vista.programas) {
    if (abierta(archivo)) continue;
    const fs::path carpeta = archivo.parent_path();
    abrir("--ro-bind", demasiado_ancha(carpeta) ? archivo : carpeta);
  }
  abrir("--ro-bind-try", npm);
  // ~/.codex where the program meets it (also where it is a link): a folder of the question's own,
  // showing the real one's names read-only, and auth.json writable.
  linea.insert(linea.end(), {"--tmpfs", codex.string()});
  abiertas.push_back(codex);
  const VistaCodex& propia = vista.codex;
  if (!propia.real.empty()) {
    // Source and destination differ when ~/.codex is a link: with /home/u/.codex leading to
    // /data/c, the file /data/c/a appears as /home/u/.codex/a.
    for (const auto& nombre : propia.fijas)
      linea.insert(linea.end(), {"--ro-bind", (propia.real / nombre).string(), (codex / nombre).string()});
    for (const auto& [nombre, texto] : propia.enlaces)
      linea.insert(linea.end(), {"--symlink", texto, (codex / nombre).string()});
    // The mount covers this one file: what codex writes into it reaches the real file, while a new
    // file cannot be renamed over the name, since it is a mount point.
    if (propia.credenciales)
      linea.insert(linea.end(), {"--bind", (propia.real / "auth.json").string(), (codex / "auth.json").string()});
  }
  // Late in the order, so that the writable work folder lies over any read-only folder opened
  // above that contains it.
  abrir("--bind", carpeta_trabajo);
  if (const fs::path real = canonica(carpeta_trabajo); real != carpeta_trabajo) abrir("--bind", real);
  // A data folder inside something opened is hidden under an empty folder that takes no writes.
  std::vector<fs::path> ocultas;
  // A private folder outside everything opened is not visible anyway and needs no option.
  for (const auto& privada : celda.privadas)
    if (std::any_of(abiertas.begin(), abiertas.end(), [&](const fs::path& a) { return dentro(privada, a); }))
      ocultas.push_back(privada);
  // First all the empty folders, then all the remounts: when one private folder lies inside
  // another, its mount point has to be made while the outer one still takes writes.
  for (const auto& carpeta : ocultas) linea.insert(linea.end(), {"--tmpfs", carpeta.string()});
  for (const auto& carpeta : ocultas) linea.insert(linea.end(), {"--remount-ro", carpeta.string()});
  // Last, because mount points can no longer be made in a read-only root. The remount touches that
  // one mount only: /tmp, ~/.codex and the work folder stay writable.
  linea.insert(linea.end(), {"--remount-ro", "/", "--chdir", carpeta_trabajo.string(), "--", celda.programa.string()});
  linea.insert(linea.end(), celda.argumentos.begin(), celda.argumentos.end());
  return linea;
}

DescriptorPropio& DescriptorPropio::operator=(DescriptorPropio&& otro) noexcept {
  // Without this test, moving an object onto itself would close the descriptor and keep its
  // number.
  if (this != &otro) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(otro.fd_, -1);
  }
  return *this;
}

DescriptorPropio::~DescriptorPropio() {
  if (fd_ >= 0) ::close(fd_);
}

void esperar_fin_bubblewrap(int informe, int limite_ms) {
  if (informe < 0) return;
  // With exceptions off, a cut or empty report gives a discarded value, which is no object and
  // ends the wait below.
  const Json datos = Json::parse(leer_lo_escrito(informe), nullptr, false);
  if (!datos.is_object() || !datos.contains("child-pid") || !datos["child-pid"].is_number_integer() ||
      !datos.contains("pid-namespace") || !datos["pid-namespace"].is_number_unsigned())
    return;
  const auto pid = datos["child-pid"].get<long long>();
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return;
  // The descriptor stands for the process itself, not its number, so it is taken before the checks
  // that follow. On failure it is -1, which the owner never closes.
  const DescriptorPropio proceso(static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)));
  if (proceso.fd() < 0) return;  // already gone
  // A process descriptor becomes readable when its process ends, so a poll with no wait asks
  // whether it already has.
  pollfd espera{proceso.fd(), POLLIN, 0};
  if (::poll(&espera, 1, 0) == 1) return;  // ended, and with it its namespace
  // The number may have been given to another process since: only the sandbox's own is waited for.
  std::error_code error;
  // The link's text carries the namespace's number: for a reported 4026532589 it must read
  // "pid:[4026532589]".
  const fs::path espacio = fs::read_symlink("/proc/" + std::to_string(pid) + "/ns/pid", error);
  if (error || espacio.string() != "pid:[" + std::to_string(datos["pid-namespace"].get<unsigned long long>()) + "]")
    return;
  // A signal through the descriptor reaches that very process, never one that took its number.
  ::syscall(SYS_pidfd_send_signal, proceso.fd(), SIGKILL, nullptr, 0);
  // When the first process of a pid namespace dies, the kernel kills the others and lets it finish
  // only after them, so waiting for this one covers them all. A signal that interrupts the poll
  // starts it again.
  for (;;) {
    const int r = ::poll(&espera, 1, limite_ms);
    if (r < 0 && errno == EINTR) continue;
    break;
  }
}

// Nothing is probed or logged yet: that happens at the first `envolver`.
std::shared_ptr<Encierro> encierro_bubblewrap(const Arrancadores& arrancadores, const fs::path& bwrap) {
  return std::make_shared<Bubblewrap>(arrancadores, bwrap);
}

}  // namespace cuenzo::ia
