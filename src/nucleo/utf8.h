#pragma once
// UTF-8 helpers shared by the host: validation, repair and cutting at whole code points.
#include <cstddef>
#include <string>
#include <string_view>

namespace cuenzo {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool es_utf8_valido(std::string_view texto);
// The text with every ill-formed sequence replaced by U+FFFD (one per maximal ill-formed subpart).
std::string reparar_utf8(std::string_view texto);
// The text with every byte of an ill-formed sequence replaced by one U+FFFD.
std::string reparar_utf8_por_byte(std::string_view texto);
// How many well-formed sequences of two to four bytes the bytes hold, and how many bytes belong to
// ill-formed sequences.
struct RecuentoUtf8 {
  std::size_t multibyte = 0;
  std::size_t invalidos = 0;
};
RecuentoUtf8 recontar_utf8(std::string_view texto);
// The first `maximo` code points of a well-formed UTF-8 text.
std::string primeros_escalares(std::string_view texto, std::size_t maximo);

}  // namespace cuenzo
