#pragma once
// The sandbox of a codex question. The program sees only what it needs, built from an allow-list: the
// system's program and library folders and the configuration a program needs to run and resolve
// names, read-only; its own folder and its interpreter's, and ~/.npm-global, read-only; codex's own
// state in ~/.codex and the question's work folder, writable; an empty private /tmp; nothing else (no
// home, no data folder, no other top-level tree, no secret under /etc). Inside ~/.codex every folder
// of the program search lists, every program file and codex's own configuration stay read-only, so no
// answer can change what runs next, in the sandbox or outside it; what codex writes while it answers
// (its sign-in in auth.json, its logs, sessions and caches) stays writable. The program has no
// capabilities, runs in a user namespace of its own where the system allows one, and reaches no Unix
// socket but its own connected pairs (filtro_sockets.h): it keeps the network but reaches no local
// service through the abstract socket namespace.
//
// Contract of `Encierro::envolver`: given a `Celda`, it answers the whole command line (the sandbox tool
// first) that runs the program confined, with the descriptors the tool reads and writes, or none
// when no sandbox can run on this computer; the caller then runs the program directly. It refuses the
// question (`Envoltura::rechazo`, logged under "ia") when codex's configuration in ~/.codex is a link:
// the link lies in the writable ~/.codex and no mount can lie on a link, so a question could rename its
// own file over it and the next run outside the sandbox would read that. It never fails otherwise, may
// be called from several threads at once, and runs nothing but a one-time probe.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
  // Not empty: the question must not run, neither confined nor directly; the question's error, a code
  // the interface shows in the user's language with what it names after ": "; nothing else is set.
  std::string rechazo;
};

class Encierro {
 public:
  virtual ~Encierro() = default;
  virtual std::optional<Envoltura> envolver(const Celda& celda) = 0;
};

// The Linux sandbox: bubblewrap at `bwrap`. When the tool is missing, the filter cannot be built, or a
// one-time probe shows the tool cannot start here, it answers none and logs that once under "ia". Run
// as root, it also logs once when it can neither drop the capabilities nor make a user namespace.
std::shared_ptr<Encierro> encierro_bubblewrap(const std::filesystem::path& bwrap = "/usr/bin/bwrap");

// Once bubblewrap has ended: waits, for at most `limite_ms`, until the sandbox's first process has
// ended, and with it every process of its pid namespace. `informe`: the read end (non-blocking) of the
// descriptor bubblewrap reported on (`{"child-pid": N, "pid-namespace": M, …}`). That process, when it
// is still the sandbox's (its pid namespace is the one reported), is killed first. A report that
// cannot be read, or a process already gone, ends the wait at once.
void esperar_fin_bubblewrap(int informe, int limite_ms);

// The sandbox in force (bubblewrap unless a test replaced it) and its replacement for tests.
std::shared_ptr<Encierro> encierro_actual();
void fijar_encierro(std::shared_ptr<Encierro> encierro);

// The options of bubblewrap that the probe found working, in this order of preference: a new user
// namespace that cannot make further ones, without capabilities; the same allowing further namespaces;
// only without capabilities; none.
std::vector<std::vector<std::string>> escalones_poderes();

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
// descriptor 4. `fijas`: paths inside the writable ~/.codex to keep read-only; `poderes`: one of
// `escalones_poderes()`. Pure, apart from resolving the real paths of the work folder and of ~/.codex.
std::vector<std::string> argumentos_bubblewrap(const std::filesystem::path& bwrap, const Celda& celda,
                                               const Vista& vista, const std::vector<std::filesystem::path>& fijas,
                                               const std::vector<std::string>& poderes);

// The paths inside `codex` (the real path of ~/.codex) that decide what runs later: each folder of
// `carpetas` (the program search lists) that lies there, created when missing so that nothing can be
// planted in it; each program file in `programas` that lies there; and the real file behind every link
// in those folders that lies there. Existing real paths, without repeats.
std::vector<std::filesystem::path> rutas_fijas(const std::filesystem::path& codex,
                                               const std::vector<std::filesystem::path>& carpetas,
                                               const std::vector<std::filesystem::path>& programas);

// codex's own configuration in `codex` (the real path of ~/.codex): "config.toml" and ".env", which
// its runs outside the sandbox read (the status check, the version, the login; ".env" at every start,
// its variables reaching what the program starts). Each is made empty (0600) when missing, and its
// folders with it when it is a link to nothing yet, so that no question can plant one. Existing real
// paths inside `codex`; a file that is a link out of ~/.codex is left out, as nothing writable inside
// the sandbox shows its target. Where the name is a link, only its target is kept: no mount can lie
// on the link itself, which stays in the writable ~/.codex: the sandbox then refuses the question.
std::vector<std::filesystem::path> configuracion_fija(const std::filesystem::path& codex);

}  // namespace cuenzo::ia
