#pragma once
// Whether a path chosen in a save dialog may receive a file: backups, text files and attachment
// copies all write through here first. A rename or an open-for-writing over a device node, a pipe,
// a socket or a folder would replace or feed that object instead of writing a file.
#include <filesystem>
#include <string>

namespace cuenzo {

// Empty when nothing exists at `ruta` (a dangling link included) or what exists there (after
// following links) is a regular file; else a text that says what is there and that a file must be
// chosen, such as "no se puede guardar ahí: es una carpeta, no un archivo".
std::string comprobar_destino(const std::filesystem::path& ruta);

// The same check on a descriptor already opened for writing (closes the gap between the path's
// check and the open): empty for a regular file, else the same text.
std::string comprobar_destino_abierto(int descriptor);

}  // namespace cuenzo
