#pragma once
// A backup under way leaves a note in the data folder naming its partial file beside the chosen name
// (with the file's identity on disk), taken away once that file is in place or removed. A backup cut
// short by a crash leaves the note and the file: the next backup removes that file (and the engine's
// companions beside it) before it starts, only when it is still the very file the note names.
#include <sys/types.h>

#include <filesystem>

namespace cuenzo {

// The note's name in the data folder.
inline constexpr const char* kNotaCopiaAMedias = "copia-a-medias.json";

// Removes what an earlier backup cut short left (its partial file, then the note). Never fails: what
// cannot be removed stays.
void quitar_copia_a_medias(const std::filesystem::path& carpeta_datos);

// Holds the note for one partial file, opened on `descriptor`: written when made, right after the
// file (a note that cannot be written leaves the backup to go on without it), removed when the holder
// leaves scope.
class NotaCopiaAMedias {
 public:
  NotaCopiaAMedias(const std::filesystem::path& carpeta_datos, const std::filesystem::path& parcial, int descriptor);
  ~NotaCopiaAMedias();
  NotaCopiaAMedias(const NotaCopiaAMedias&) = delete;
  NotaCopiaAMedias& operator=(const NotaCopiaAMedias&) = delete;

 private:
  std::filesystem::path nota_;
};

}  // namespace cuenzo
