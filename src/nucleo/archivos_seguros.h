#pragma once
// Reading a file the user chose, and writing one where the user (or the program) chose, without the
// two hazards of the plain forms: a read that is bounded before it starts (a huge file, a FIFO or a
// device never exhausts memory nor blocks), and a write that never leaves a partial file at the target
// (the bytes go to a private file beside it, which is renamed over the target only once complete).
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/destino.h"
#include "nucleo/resultado.h"

namespace cuenzo {

struct LecturaAcotada {
  std::optional<std::string> bytes;  // the whole content, when it was read
  bool grande = false;               // over the limit (by its size on disk, or while reading)
  std::string error;                 // the system's text of a failure (or of a target that is not a file)
  std::uint64_t nombres = 0;         // the file's names on disk (its link count), once it was opened
};

// The error of a file of the program's own that has a second name (a hard link) or another owner.
inline constexpr const char* kOtroNombreUOtroDueno = "tiene otro nombre en el disco o es de otro usuario";

// Reads a regular file of at most `limite` bytes. The size on disk is checked before anything is read,
// and at most `limite` + 1 bytes are read, so a file that grows meanwhile is still refused.
// `sin_enlaces`: for files of the program's own, a link at the last component is refused (ELOOP), and
// so is a file with a second name (a hard link, which may be a file of anyone's elsewhere) or another
// owner (kOtroNombreUOtroDueno).
LecturaAcotada leer_acotado(const std::filesystem::path& ruta, std::size_t limite, bool sin_enlaces = false);

// A new file being written in a folder under a short private name (".parcial-" and six random
// characters, so that any valid target name still fits), mode 0600 from its first byte. Dropped
// without `colocar`, it is removed with the companions an engine may have made beside it
// ("-journal", "-wal", "-shm").
class ArchivoParcial {
 public:
  // A new file in `carpeta`. `con_nombre`: it needs a name while it is written (an engine that opens
  // it by path); without it the file stays unnamed until it is put in place where the file system
  // allows (O_TMPFILE), so a crash part-way leaves nothing behind. The system's text on failure.
  static Resultado<std::unique_ptr<ArchivoParcial>> crear(const std::filesystem::path& carpeta, bool con_nombre);
  // The same in the folder open on `carpeta_abierta` (any descriptor of it, O_PATH included), which
  // stays the folder written to whatever `carpeta` names by now; `carpeta` only names the file.
  static Resultado<std::unique_ptr<ArchivoParcial>> crear(int carpeta_abierta, const std::filesystem::path& carpeta,
                                                          bool con_nombre);
  ~ArchivoParcial();
  ArchivoParcial(const ArchivoParcial&) = delete;
  ArchivoParcial& operator=(const ArchivoParcial&) = delete;

  int descriptor() const { return fd_; }
  // Its path while it is written; empty for an unnamed file.
  const std::filesystem::path& ruta() const { return ruta_; }
  // Appends all of `bytes`; the system's text of a failure.
  Hecho escribir(std::string_view bytes);
  // Puts it in place as `nombre` in its folder, replacing what is there: its content is synced, it is
  // renamed over the target, and the folder is synced so the new name survives a power cut. The
  // system's text of a failure (the target is then as it was).
  Hecho colocar(const std::string& nombre);

 private:
  ArchivoParcial(std::filesystem::path carpeta, int carpeta_fd, int fd, std::filesystem::path ruta);
  // Takes `carpeta_fd` (opened for reading) whatever the outcome.
  static Resultado<std::unique_ptr<ArchivoParcial>> crear_en(int carpeta_fd, const std::filesystem::path& carpeta,
                                                             bool con_nombre);
  void quitar();
  std::filesystem::path carpeta_;
  int carpeta_fd_;
  int fd_;
  std::filesystem::path ruta_;
  bool colocado_ = false;
};

// Writes `bytes` to `destino`, creating it or replacing it, through an ArchivoParcial beside it that
// is put in place only when complete. A link the user chose at `destino` is written through: the file
// it points to is replaced, the link stays (a link among the program's own files is replaced). A target that exists and is not a regular file (a folder, a device, a
// FIFO), or for a target the user chose one inside the data folder, is refused with the text of
// comprobar_destino (nucleo/destino.h) before anything is written. The new file has mode `modo` from
// its first byte. The file is written in the folder the check opened, by its descriptor, so a folder
// swapped meanwhile under the same path receives nothing. The system's text of a failure; a failure
// leaves the target as it was.
Hecho escribir_reemplazando(const std::filesystem::path& destino, std::string_view bytes, mode_t modo,
                            Autor autor = Autor::persona);
// For tests only: called by escribir_reemplazando once the target is checked, before anything is
// written (none: nothing is called).
void fijar_tras_comprobar_para_pruebas(std::function<void()> gancho);

// Removes the program's own partial files that a crash left in `carpeta` (not in its subfolders):
// regular files named as ArchivoParcial names them, with their engine companions, and those of the
// older form "<name>.parcial-XXXXXX". Run at start on the data folder and its attachments folder.
void limpiar_parciales(const std::filesystem::path& carpeta);

// The mode a new file gets by default: 0666 without the process's file mode mask.
mode_t modo_archivo_nuevo();

}  // namespace cuenzo
