#pragma once
// Test mode, decided anew at every call from ARDEL_CUENZO_PRUEBA and its marker file.
#include <filesystem>
#include <optional>
#include <string>

namespace cuenzo {

std::optional<std::filesystem::path> carpeta_prueba();
std::string paso_prueba();
// "clave-prueba-" + 12 hex digits in test mode; none otherwise.
std::optional<std::string> cuenta_llavero_prueba();
// The test account of a test folder: from the SHA-256 of its path text (ill-formed UTF-8 repaired).
std::string cuenta_llavero_de(const std::filesystem::path& carpeta);
// The key account in force: the test account in test mode, else "kifku-kpfc-n7".
std::string cuenta_llavero();

}  // namespace cuenzo
