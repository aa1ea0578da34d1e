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

// Each byte as the code point of its value (ISO 8859-1), in UTF-8.
std::string latin1_a_texto(std::string_view bytes);
// The file's text: the bytes when they are UTF-8, or when their well-formed multi-byte sequences
// outnumber their invalid bytes (each invalid byte then U+FFFD); else their Latin-1 reading. Leading
// U+FEFF removed.
std::string decodificar_texto(std::string_view bytes);
// The extension that `cuenzo_exportar` uses: after the last dot of the last component ("csv" when
// there is none, when the name begins with its only dot, or when nothing follows the dot).
std::string extension_de(const std::string& nombre);

// "cuenzo_leer_texto": [name, text], null when cancelled, `archivo_grande`, or the system's text.
Respuesta leer_texto(Dialogos& dialogos);
// "cuenzo_exportar": true when written, false when cancelled, or the system's text.
Respuesta exportar(Dialogos& dialogos, const std::string& nombre, const std::string& contenido);

}  // namespace cuenzo
