#pragma once
// The host's log: "bitacora.log" in the data folder, with one rotated copy. Never fails visibly.
#include <filesystem>
#include <optional>
#include <string>

namespace cuenzo {

// Appends one redacted line; dropped until the log folder is set. Thread-safe, never throws.
void anotar(const std::string& area, const std::string& mensaje);
// The redaction applied to every area and message. Pure.
std::string depurar_texto(const std::string& texto);
// Sets the process-wide log folder once; later calls change nothing. Returns whether it was set now.
bool fijar_carpeta_bitacora(const std::filesystem::path& carpeta);
// The log file's path once the folder is set.
std::optional<std::filesystem::path> ruta_bitacora();
// The last 300 lines, redacted once more (the body of "cuenzo_diagnostico").
std::string diagnostico();

// For tests only: forget the log folder, so that a test can set another one.
void olvidar_carpeta_bitacora_para_pruebas();

}  // namespace cuenzo
