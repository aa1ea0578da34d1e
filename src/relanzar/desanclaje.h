#pragma once
// The relaunch out of a translocated copy, the first step of the run sequence.
//
// A program started from a randomised read-only copy (a path holding "/AppTranslocation/") removes
// the download mark from its real bundle, opens that bundle as a new instance and ends; a marker file
// in the temporary folder allows at most one attempt in any 119 whole seconds. Every failure lets the
// program start normally. The algorithm runs over a small platform interface so that it is tested
// with fakes; on Linux nothing is ever translocated, so the Linux platform always starts normally.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cuenzo {

// True when the path, as text (invalid UTF-8 replaced), contains "/AppTranslocation/" (case-sensitive).
bool esta_traslocada(std::string_view ruta);

class PlataformaDesanclaje {
 public:
  using Reloj = std::chrono::system_clock;
  enum class Marca { quitada, no_existia, fallo };

  virtual ~PlataformaDesanclaje() = default;
  // The running executable's path as recorded at launch; none when it cannot be got.
  virtual std::optional<std::string> ruta_ejecutable() = 0;
  // The current time.
  virtual Reloj::time_point ahora() = 0;
  // The marker's modification time; none when it is missing or its time cannot be read.
  virtual std::optional<Reloj::time_point> hora_marcador() = 0;
  // Writes "1" to the marker (create or truncate, never through a symbolic link, mode 0600).
  // Failures are ignored.
  virtual void escribir_marcador() = 0;
  // The source name of the file system that holds the path (at most 1,024 bytes, up to the first
  // zero byte); none when the statistics cannot be read.
  virtual std::optional<std::string> origen_montaje(const std::string& ruta) = 0;
  // Removes the download mark from the bundle folder itself (no link followed, no descent).
  virtual Marca quitar_marca_descarga(const std::string& paquete) = 0;
  // Opens the bundle as a new instance and waits: the opener's exit status, none when it did not run.
  virtual std::optional<int> abrir_nueva_instancia(const std::string& paquete) = 0;
  // Ends the process at once with this status (after a successful relaunch).
  virtual void salir(int estado) = 0;
};

enum class Desanclaje {
  no_traslocada,     // start normally; the marker was not touched
  intento_reciente,  // an attempt within the last 119 whole seconds
  sin_original,      // the real bundle could not be found
  marca_no_quitada,  // the system kept the download mark
  no_relanzada,      // the opener failed or ended with a non-zero status
  relanzada,         // the new instance was opened; salir(0) has been called
};

// The step. Returns how it ended (after salir(0) when relaunched, for fakes that do not exit).
Desanclaje desanclar(PlataformaDesanclaje& plataforma);

// The log text of each outcome (area "desanclaje"); empty for no_traslocada.
std::string_view mensaje_desanclaje(Desanclaje resultado);

// The marker file "ardel-cuenzo-desanclaje" in the temporary folder (TMPDIR, else "/tmp").
std::filesystem::path ruta_marcador_desanclaje();
// Marker helpers used by the real platform (and tested on real files).
std::optional<std::chrono::system_clock::time_point> leer_hora_archivo(const std::filesystem::path& ruta);
// Create or truncate without following a link, mode 0600, content "1". Returns whether it was written.
bool escribir_marcador_en(const std::filesystem::path& ruta);

// The Linux platform: the executable from /proc/self/exe; no mount source of a bundle, no download
// mark, no opener, so a path that looks translocated still starts normally.
class PlataformaDesanclajeLinux final : public PlataformaDesanclaje {
 public:
  std::optional<std::string> ruta_ejecutable() override;
  Reloj::time_point ahora() override;
  std::optional<Reloj::time_point> hora_marcador() override;
  void escribir_marcador() override;
  std::optional<std::string> origen_montaje(const std::string& ruta) override;
  Marca quitar_marca_descarga(const std::string& paquete) override;
  std::optional<int> abrir_nueva_instancia(const std::string& paquete) override;
  void salir(int estado) override;
};

}  // namespace cuenzo
