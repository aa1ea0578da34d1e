#pragma once
// The sandbox of a codex question. The program sees only what it needs, built from an allow-list: the
// system's program and library folders and the configuration a program needs to run and resolve
// names, read-only; its own folder and its interpreter's, and ~/.npm-global, read-only; ~/.codex as
// a folder of the question's own over which everything the real ~/.codex holds is shown read-only;
// the question's work folder, writable; an empty private /tmp; nothing else (no home, no data
// folder, no other top-level tree, no secret under /etc, not the kernel's list of keys). Nothing the
// program writes in ~/.codex outlives the question but codex's sign-in in auth.json, which it
// refreshes in place (vista_codex), so no answer can change what runs next, in the sandbox or
// outside it. The program has no capabilities, runs in a user namespace of its own where the system
// allows one, in a session keyring of its own, and reaches no Unix socket but its own connected pairs,
// no netlink socket, no keyring call and no listening socket (filtro_sockets.h): it keeps the network
// as a client.
//
// Contract of `Encierro::envolver`: given a `Celda`, it answers the whole command line (the sandbox tool
// first) that runs the program confined, with the descriptors the tool reads and writes, or none
// when no sandbox can run on this computer; the caller then runs the program directly, and must start
// the tool in a session keyring of its own (`llavero_propio`, ia/ejecucion.h). It never fails otherwise,
// may be called from several threads at once, and runs nothing but a one-time probe.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ia/ejecucion.h"
#include "nucleo/resultado.h"

namespace cuenzo::ia {

struct Celda {
  std::filesystem::path programa;
  std::vector<std::string> argumentos;
  std::filesystem::path carpeta_trabajo;
  std::filesystem::path carpeta_personal;
  std::vector<std::filesystem::path> privadas;  // folders the program must not see (the data folder)
  std::string path;                             // the program's PATH, where `#!/usr/bin/env x` finds x
};

// An open descriptor, closed with its owner.
class DescriptorPropio {
 public:
  DescriptorPropio() = default;
  explicit DescriptorPropio(int fd) : fd_(fd) {}
  DescriptorPropio(DescriptorPropio&& otro) noexcept : fd_(std::exchange(otro.fd_, -1)) {}
  DescriptorPropio& operator=(DescriptorPropio&& otro) noexcept;
  DescriptorPropio(const DescriptorPropio&) = delete;
  DescriptorPropio& operator=(const DescriptorPropio&) = delete;
  ~DescriptorPropio();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// The command line that runs the program confined, the descriptors the child gets as its descriptors
// 3, 4, … in this order, and what is left to wait for once the tool has ended.
struct Envoltura {
  std::vector<std::string> linea;
  std::vector<DescriptorPropio> descriptores;
  // Called after the tool has been reaped, however it ended; returns once nothing the program started
  // still runs, or after a bound. The tool answers as soon as the program ends, a moment before what
  // the program left running in the sandbox has ended with it. None: nothing to wait for.
  std::function<void()> esperar_fin;
};

class Encierro {
 public:
  virtual ~Encierro() = default;
  virtual std::optional<Envoltura> envolver(const Celda& celda) = 0;
};

// The Linux sandbox: bubblewrap at `bwrap`. When the tool is missing, the filter cannot be built, or a
// one-time probe shows the tool cannot start here, it answers none and logs that once under "ia". Run
// as root, it also logs once when it can neither drop the capabilities nor make a user namespace.
// Its one-time probe runs the tool through `arrancadores`, which must outlive it.
std::shared_ptr<Encierro> encierro_bubblewrap(const Arrancadores& arrancadores,
                                              const std::filesystem::path& bwrap = "/usr/bin/bwrap");

// Once bubblewrap has ended: waits, for at most `limite_ms`, until the sandbox's first process has
// ended, and with it every process of its pid namespace. `informe`: the read end (non-blocking) of the
// descriptor bubblewrap reported on (`{"child-pid": N, "pid-namespace": M, …}`). That process, when it
// is still the sandbox's (its pid namespace is the one reported), is killed first. A report that
// cannot be read, or a process already gone, ends the wait at once.
void esperar_fin_bubblewrap(int informe, int limite_ms);

// The options of bubblewrap that the probe found working, in this order of preference: a new user
// namespace that cannot make further ones, without capabilities; the same allowing further namespaces;
// only without capabilities; none.
std::vector<std::vector<std::string>> escalones_poderes();

// What the program sees of ~/.codex, read from the real folder: each name in it is shown read-only
// (a link as a link with the same text), but those that codex writes during a question, which start
// missing in the question's own folder and go with it; auth.json is the real file, writable, where
// codex refreshes its sign-in in place, but only when it is a regular file of this user with no other
// name (through a second name the refresh would write another file).
struct VistaCodex {
  std::filesystem::path real;        // the real path of ~/.codex; empty: there is none
  std::vector<std::string> fijas;    // names shown read-only
  std::vector<std::pair<std::string, std::string>> enlaces;  // names that are links, with their text
  bool credenciales = false;         // auth.json is shown writable
};

// The view of the folder at `real` (the real path of ~/.codex). What codex writes during a question,
// measured with codex 0.169 run as the host runs it and from its documented layout: its state and log
// databases ("*.sqlite" with their "-wal", "-shm" and "-journal"), which it opens for writing or
// fails; "installation_id", which it opens for writing at every start; ".tmp", "tmp" and
// "shell_snapshots", its scratch; "log" and "sessions", its logs and the sessions a question run with
// "--ephemeral" does not keep; and auth.json. It also writes its own skills under "skills/.system",
// and goes on when it cannot: "skills" stays read-only, as every other name does.
VistaCodex vista_codex(const std::filesystem::path& real);

// What this computer's view is made of, as found on its disk.
struct Vista {
  // The system's program and library folders: bound read-only, or, where the folder is a link (a
  // merged /usr), made as the same link: (path, the link's text).
  std::vector<std::filesystem::path> sistema;
  std::vector<std::pair<std::filesystem::path, std::string>> enlaces;
  // The program as found, its real file, and its interpreter (as found and real) when it is a script
  // whose interpreter lies elsewhere: each opened with its folder, read-only.
  std::vector<std::filesystem::path> programas;
  // Existing folders to hide under an empty read-only folder: the data folder, where it lies inside
  // something opened.
  std::vector<std::filesystem::path> ocultas;
  VistaCodex codex;
  // The kernel's lists of keys in /proc that this computer has ("/proc/keys", "/proc/key-users"), with
  // the null device over them, which does not open there: they name the keys of every keyring the user
  // can see.
  std::vector<std::filesystem::path> claves_proc;
};

// The folders of the system's programs and libraries, and the files and folders under /etc that a
// program needs to run and resolve names (opened when present; never shadow, gshadow, the SSH keys,
// sudoers or /etc/ssl/private).
const std::vector<std::filesystem::path>& carpetas_sistema();
const std::vector<std::filesystem::path>& configuracion_sistema();

// The interpreter a script names on its first line (`#!/path`, or the program `x` of
// `#!/usr/bin/env [-S] x`, looked up in `path`), or none.
std::optional<std::filesystem::path> interprete_de(const std::string& primera_linea, const std::string& path);

// The bubblewrap command line reading its filter from descriptor 3 and reporting its first process on
// descriptor 4. `poderes`: one of `escalones_poderes()`. Pure, apart from resolving the real path of
// the work folder.
std::vector<std::string> argumentos_bubblewrap(const std::filesystem::path& bwrap, const Celda& celda,
                                               const Vista& vista, const std::vector<std::string>& poderes);

// The file a question may write outside its own folders (~/.codex/auth.json, by its real path, with
// `personal` the home folder) when `programa`, or the interpreter its first line names, or that
// one's, and so on five deep (each by its real path, an `env` program looked up in `path`), is that
// file: a run outside the sandbox (a status, version or login run) must not start it. None otherwise.
std::optional<std::filesystem::path> escrito_en_preguntas(const std::filesystem::path& programa,
                                                          const std::filesystem::path& personal,
                                                          const std::string& path);

// Done when a run outside the sandbox may start `programa`, with `path` the PATH of its environment
// and the home folder of carpeta_personal(); else the reason, logged under "ia".
Hecho lanzable_fuera(const std::filesystem::path& programa, const std::string& path);

}  // namespace cuenzo::ia
