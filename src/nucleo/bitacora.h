#pragma once
// The host's log: "bitacora.log" in the data folder, with one rotated copy. Never fails visibly.
#include <filesystem>
#include <optional>
#include <string>

namespace cuenzo {

// Appends one redacted line; dropped until the log folder is set. Thread-safe, never throws, never
// blocks: the file is opened without following a link and without waiting, and only a regular file
// with one name, owned by this user, is written (created 0600); one with a second name (a hard link)
// or another owner is set aside under its name and the time, and a new log started. When it cannot
// be opened the line is dropped, and the first time the reason goes to standard error and stays at
// the head of diagnostico's answer.
void anotar(const std::string& area, const std::string& mensaje);
// The redaction applied to every area and message. Pure.
std::string depurar_texto(const std::string& texto);
// Sets the process-wide log folder once; later calls change nothing. Returns whether it was set now.
bool fijar_carpeta_bitacora(const std::filesystem::path& carpeta);
// The log file's path once the folder is set.
std::optional<std::filesystem::path> ruta_bitacora();
// The last 300 lines, redacted once more (the body of "cuenzo_diagnostico"), after the line saying
// why the log could not be opened, when that happened. Neither file is read through a link, nor when
// it has a second name or another owner.
std::string diagnostico();

// For tests only: forget the log folder, so that a test can set another one.
void olvidar_carpeta_bitacora_para_pruebas();

}  // namespace cuenzo
