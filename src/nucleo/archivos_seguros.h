#pragma once
// Reading a file the user chose, and writing one where the user (or the program) chose, without the
// two hazards of the plain forms: a read that is bounded before it starts (a huge file, a FIFO or a
// device never exhausts memory nor blocks), and a write that never leaves a partial file at the target
// (the bytes go to a private file beside it, which is renamed over the target only once complete).
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cuenzo {

struct LecturaAcotada {
  std::optional<std::string> bytes;  // the whole content, when it was read
  bool grande = false;               // over the limit (by its size on disk, or while reading)
  std::string error;                 // the system's text of a failure (or of a target that is not a file)
};

// Reads a regular file of at most `limite` bytes. The size on disk is checked before anything is read,
// and at most `limite` + 1 bytes are read, so a file that grows meanwhile is still refused.
LecturaAcotada leer_acotado(const std::filesystem::path& ruta, std::size_t limite);

// Writes `bytes` to `destino`, creating it or replacing it, through a file beside it that is renamed
// over it only when complete. A target that exists and is not a regular file (a folder, a device, a
// FIFO) is refused with the text of comprobar_destino (nucleo/destino.h) before anything is written. The new file has mode `modo` from its first byte.
// Returns the system's text of a failure, empty on success; a failure leaves the target as it was.
std::string escribir_reemplazando(const std::filesystem::path& destino, std::string_view bytes, mode_t modo);

// The mode a new file gets by default: 0666 without the process's file mode mask.
mode_t modo_archivo_nuevo();

}  // namespace cuenzo
