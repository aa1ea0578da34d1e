#pragma once
// The sandbox of a codex question: the program sees the system read-only, the home, temporary and data
// folders hidden (and read-only), only the question's work folder and codex's own state in ~/.codex
// writable, ~/.npm-global and the program's own folder readable. Inside ~/.codex every folder of the
// program search lists and every program file stays read-only, so no answer can change what runs next.
// The program has no capabilities, and runs in a user namespace of its own where the system allows one.
//
// Contract of `Encierro::envolver`: given a `Celda`, it answers the whole command line (the sandbox tool
// first) that runs the program confined, or none when no sandbox can run on this computer; the caller
// then runs the program directly. It never fails otherwise, may be called from several threads at once,
// and runs nothing but a one-time probe.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cuenzo::ia {

struct Celda {
  std::filesystem::path programa;
  std::vector<std::string> argumentos;
  std::filesystem::path carpeta_trabajo;
  std::filesystem::path carpeta_personal;
  std::vector<std::filesystem::path> privadas;  // folders the program must not see (the data folder)
};

class Encierro {
 public:
  virtual ~Encierro() = default;
  virtual std::optional<std::vector<std::string>> envolver(const Celda& celda) = 0;
};

// The Linux sandbox: bubblewrap at `bwrap`. When the tool is missing, or a one-time probe shows it cannot
// start here, it answers none and logs that once under "ia". Run as root, it also logs once when it can
// neither drop the capabilities nor make a user namespace.
std::shared_ptr<Encierro> encierro_bubblewrap(const std::filesystem::path& bwrap = "/usr/bin/bwrap");

// The sandbox in force (bubblewrap unless a test replaced it) and its replacement for tests.
std::shared_ptr<Encierro> encierro_actual();
void fijar_encierro(std::shared_ptr<Encierro> encierro);

// The options of bubblewrap that the probe found working, in this order of preference: a new user
// namespace that cannot make further ones, without capabilities; the same allowing further namespaces;
// only without capabilities; none.
std::vector<std::vector<std::string>> escalones_poderes();

// The bubblewrap command line. `ocultas`: existing folders to hide under an empty read-only folder;
// `fijas`: paths inside the writable ~/.codex to keep read-only; `poderes`: one of `escalones_poderes()`.
// Pure, apart from resolving the real paths of the program and the work folder.
std::vector<std::string> argumentos_bubblewrap(const std::filesystem::path& bwrap, const Celda& celda,
                                               const std::vector<std::filesystem::path>& ocultas,
                                               const std::vector<std::filesystem::path>& fijas,
                                               const std::vector<std::string>& poderes);

// The paths inside `codex` (the real path of ~/.codex) that decide what runs later: each folder of
// `carpetas` (the program search lists) that lies there, created when missing so that nothing can be
// planted in it; each program file in `programas` that lies there; and the real file behind every link
// in those folders that lies there. Existing real paths, without repeats.
std::vector<std::filesystem::path> rutas_fijas(const std::filesystem::path& codex,
                                               const std::vector<std::filesystem::path>& carpetas,
                                               const std::vector<std::filesystem::path>& programas);

}  // namespace cuenzo::ia
