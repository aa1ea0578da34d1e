#include "nucleo/utf8.h"

namespace cuenzo {
namespace {

// Length of the well-formed sequence starting at texto[i], or 0 when it is ill-formed. When ill-formed,
// *malos receives the length of the maximal ill-formed subpart (at least 1).
std::size_t secuencia(std::string_view t, std::size_t i, std::size_t* malos) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
  const unsigned char c = b(i);
  std::size_t largo;
  unsigned char min2 = 0x80, max2 = 0xBF;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    largo = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    largo = 3;
    if (c == 0xE0) min2 = 0xA0;
    if (c == 0xED) max2 = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    largo = 4;
    if (c == 0xF0) min2 = 0x90;
    if (c == 0xF4) max2 = 0x8F;
  } else {
    *malos = 1;
    return 0;
  }
  for (std::size_t k = 1; k < largo; ++k) {
    const unsigned char lo = k == 1 ? min2 : 0x80, hi = k == 1 ? max2 : 0xBF;
    if (i + k >= t.size() || b(i + k) < lo || b(i + k) > hi) {
      *malos = k;
      return 0;
    }
  }
  return largo;
}

}  // namespace

bool es_utf8_valido(std::string_view texto) {
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t malos = 0;
    const std::size_t n = secuencia(texto, i, &malos);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

namespace {

// Each ill-formed subpart replaced by one U+FFFD, or by one per byte.
std::string reparar(std::string_view texto, bool por_byte) {
  std::string salida;
  salida.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t malos = 0;
    const std::size_t n = secuencia(texto, i, &malos);
    if (n == 0) {
      for (std::size_t k = 0; k < (por_byte ? malos : 1); ++k) salida += "\xEF\xBF\xBD";
      i += malos;
    } else {
      salida.append(texto.substr(i, n));
      i += n;
    }
  }
  return salida;
}

}  // namespace

std::string reparar_utf8(std::string_view texto) { return reparar(texto, false); }

std::string reparar_utf8_por_byte(std::string_view texto) { return reparar(texto, true); }

RecuentoUtf8 recontar_utf8(std::string_view texto) {
  RecuentoUtf8 r;
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t malos = 0;
    const std::size_t n = secuencia(texto, i, &malos);
    if (n == 0) {
      r.invalidos += malos;
      i += malos;
    } else {
      if (n > 1) ++r.multibyte;
      i += n;
    }
  }
  return r;
}

std::string primeros_escalares(std::string_view texto, std::size_t maximo) {
  std::size_t i = 0, cuenta = 0;
  while (i < texto.size() && cuenta < maximo) {
    const unsigned char c = static_cast<unsigned char>(texto[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++cuenta;
  }
  return std::string(texto.substr(0, std::min(i, texto.size())));
}

}  // namespace cuenzo
