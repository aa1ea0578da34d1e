#pragma once
// Installing an AI program: the provider's published build is downloaded (plataforma/descarga.h), checked
// against the SHA-256 its publisher gives for it, put where the program search finds it, and (for codex)
// run once more as a second check. One install at a time, on a detached thread of its own; the
// interface polls its progress.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ia/ejecucion.h"
#include "nucleo/json.h"
#include "nucleo/resultado.h"
#include "plataforma/descarga.h"

namespace cuenzo::ia {

inline constexpr std::uint64_t kTopePrograma = 524288000;  // bytes, the program downloads
inline constexpr std::uint64_t kTopeTexto = 1048576;       // bytes, the small texts

// The download addresses: build configuration; in test mode only, the variables
// ARDEL_CUENZO_PRUEBA_IA_CODEX, ARDEL_CUENZO_PRUEBA_IA_CODEX_LANZAMIENTO and ARDEL_CUENZO_PRUEBA_IA_CLAUDE
// replace them when they begin with "https://".
struct Direcciones {
  std::string base_codex;         // the release's download folder; the archive is base + "/" + its name
  std::string lanzamiento_codex;  // the release's metadata (JSON), holding each asset's published digest
  std::string base_claude;        // the release storage: base + "/latest", base/v/manifest.json, ...
};
Direcciones direcciones_descarga();

// The names of this build's architecture.
struct Plataforma {
  std::string archivo_codex;      // "codex-<target>.tar.gz"
  std::string miembro_codex;      // "codex-<target>"
  std::string plataforma_claude;  // "linux-x64" or "linux-arm64"
};
Plataforma plataforma_actual();

// What an install takes of the platform: its downloads, and the children (tar, the program's own check)
// and the thread it starts. Each must outlive the install's thread.
struct MediosInstalacion {
  Descargador& descargas;
  Arrancadores arrancadores;
};

// cuenzo_ia_instalar: done (the answer null) or an error text. Starts the install thread unless an
// install is downloading or preparing, for either program.
Hecho iniciar_instalacion(const MediosInstalacion& medios, const std::string& programa,
                          const std::filesystem::path& carpeta_datos);
// cuenzo_ia_instalacion: ProgresoInstalacion {programa, fase, hechos, total}, or none before any install.
std::optional<Json> progreso_instalacion();

// The body of the install thread: reports through the progress slot and exactly one log line "ia".
void instalar_programa(const MediosInstalacion& medios, const std::string& programa,
                       const std::filesystem::path& carpeta, const Direcciones& direcciones);

// Pieces, open for tests.
// The download of `url` into `archivo` (made anew), at most `tope` bytes, within the installer's limits
// (15 min, 1024 bytes a second over 60 s; in test mode the ARDEL_CUENZO_PRUEBA_IA_DESCARGA_* variables).
Hecho descargar(Descargador& descargas, const std::string& url, const std::filesystem::path& archivo,
                std::uint64_t tope);
// The same for the install's program, at most kTopePrograma, with its progress in the install's slot.
Hecho descargar_con_tamano(Descargador& descargas, const std::string& url, const std::filesystem::path& archivo);
// The text at `url` (valid UTF-8), at most kTopeTexto bytes.
Resultado<std::string> texto_remoto(Descargador& descargas, const std::string& url);
// The SHA-256 of the file as 64 lower-case hexadecimal digits.
Resultado<std::string> huella_archivo(const std::filesystem::path& ruta);
// A version text of three groups of digits joined by ".", after trimming.
bool es_version(const std::string& texto);
// "sha256:<64 hex>" of the asset named `archivo` in a release's metadata, lower-cased; empty when none.
std::string huella_publicada(const Json& lanzamiento, const std::string& archivo);

}  // namespace cuenzo::ia
