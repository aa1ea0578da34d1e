#pragma once
// The sandbox of a codex question: the program sees the system read-only, the home and temporary folders
// hidden, only the question's work folder and ~/.codex writable, ~/.npm-global and the program's own
// folder readable.
//
// Contract of `Encierro::envolver`: given the program file, its arguments, the work folder and the home
// folder, it answers the whole command line (the sandbox tool first) that runs the program confined, or
// none when no sandbox can run on this computer; the caller then runs the program directly. It never
// fails otherwise, may be called from several threads at once, and runs nothing but a one-time probe.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cuenzo::ia {

class Encierro {
 public:
  virtual ~Encierro() = default;
  virtual std::optional<std::vector<std::string>> envolver(const std::filesystem::path& programa,
                                                           const std::vector<std::string>& argumentos,
                                                           const std::filesystem::path& carpeta_trabajo,
                                                           const std::filesystem::path& carpeta_personal) = 0;
};

// The Linux sandbox: bubblewrap at `bwrap`. When the tool is missing, or a one-time probe shows it cannot
// start here (no user namespaces), it answers none and logs that once under "ia".
std::shared_ptr<Encierro> encierro_bubblewrap(const std::filesystem::path& bwrap = "/usr/bin/bwrap");

// The sandbox in force (bubblewrap unless a test replaced it) and its replacement for tests.
std::shared_ptr<Encierro> encierro_actual();
void fijar_encierro(std::shared_ptr<Encierro> encierro);

// The bubblewrap command line, for the existing folders to hide (`ocultas`). It reads the file system
// only to resolve the real paths of the program and the work folder.
std::vector<std::string> argumentos_bubblewrap(const std::filesystem::path& bwrap,
                                               const std::filesystem::path& programa,
                                               const std::vector<std::string>& argumentos,
                                               const std::filesystem::path& carpeta_trabajo,
                                               const std::filesystem::path& carpeta_personal,
                                               const std::vector<std::filesystem::path>& ocultas);

}  // namespace cuenzo::ia
