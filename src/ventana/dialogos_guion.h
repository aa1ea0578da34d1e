#pragma once
// File dialogs answered from a script, for end-to-end tests: in test mode only, the window uses this
// service instead of the real dialogs, so that no person is needed and a hidden window never waits.
//
// The script is the text file "dialogos.txt" in the test folder, read anew at every dialog. Its lines
// answer the dialogs of this process in order: the first dialog takes line 1, the second line 2, and
// so on. A line holding an absolute path chooses that path; an empty line, "-", or any other text
// cancels. A dialog past the last line, or with no script file, is cancelled.
// Callable from any thread; it never blocks.
#include <filesystem>
#include <mutex>

#include "nucleo/servicios.h"

namespace cuenzo::ventana {

class DialogosGuion final : public Dialogos {
 public:
  explicit DialogosGuion(std::filesystem::path guion) : guion_(std::move(guion)) {}

  std::optional<std::filesystem::path> guardar(const std::string& titulo, const std::string& nombre_sugerido,
                                               const std::vector<FiltroArchivo>& filtros) override;
  std::optional<std::filesystem::path> abrir(const std::string& titulo,
                                             const std::vector<FiltroArchivo>& filtros) override;

 private:
  std::optional<std::filesystem::path> siguiente();
  std::filesystem::path guion_;
  std::mutex mutex_;
  std::size_t usadas_ = 0;
};

}  // namespace cuenzo::ventana
