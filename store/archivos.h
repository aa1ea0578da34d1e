#pragma once
// Deleting all data, and the text files the interface reads and writes through file dialogs.
#include <cstddef>
#include <string>
#include <string_view>

#include "nucleo/respuesta.h"

namespace cuenzo {

class Estado;
class Dialogos;

inline constexpr std::size_t kLimiteLectura = 5242880;  // 5 MiB; a file of exactly this size is read

// "cuenzo_borrar_todo": null, or the error `confirmacion` unless the trimmed text is "BORRAR".
Respuesta borrar_todo(Estado& estado, const std::string& confirmacion);

// Each byte as its Windows-1252 character, in UTF-8; the five bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) are dropped, so no C1 control comes out. Its printable characters
// are a superset of ISO 8859-1's.
std::string windows1252_a_texto(std::string_view bytes);
// The file's text: UTF-32 or UTF-16 when it begins with the byte order mark of either; else the bytes
// when they are UTF-8; else each line by itself: the line when it is UTF-8, or when its well-formed
// multi-byte sequences outnumber its invalid bytes (each invalid byte then U+FFFD), else its Windows-1252
// reading. Leading U+FEFF removed.
std::string decodificar_texto(std::string_view bytes);
// The extension that `cuenzo_exportar` uses: after the last dot of the last component ("csv" when
// there is none, when the name begins with its only dot, or when nothing follows the dot).
std::string extension_de(const std::string& nombre);

// "cuenzo_leer_texto": [name, text], null when cancelled, `archivo_grande`, or the system's text.
Respuesta leer_texto(Dialogos& dialogos);
// "cuenzo_exportar": true when written, false when cancelled, or the system's text.
Respuesta exportar(Dialogos& dialogos, const std::string& nombre, const std::string& contenido);

}  // namespace cuenzo
