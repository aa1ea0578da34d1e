#pragma once
// One program per data folder: a second program on the same books would clean up the first one's
// files in progress (a restore's private copy among them) and write the same database.
//
// Contract: tomar_carpeta_datos takes an exclusive flock on a descriptor of the folder itself, held
// (close-on-exec) for the rest of the process, so the kernel releases it when the process ends, by a
// crash or a kill -9 too; nothing is left on disk. A folder locked by another process is waited for up
// to `espera` (a program that is closing lets it go), then refused. Called once at start, before
// anything in the folder is cleaned up or opened; a second call in the same process succeeds at once.
#include <chrono>
#include <filesystem>
#include <string>

namespace cuenzo {

// Empty once the lock is held; else "Ardel Cuenzo ya está abierto con estos datos", followed by the
// running program's process id when the system's lock table has it (" (proceso 1234)"), or the
// system's text of a failure.
std::string tomar_carpeta_datos(const std::filesystem::path& carpeta,
                                std::chrono::milliseconds espera = std::chrono::seconds(5));

}  // namespace cuenzo
