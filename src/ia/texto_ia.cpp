#include "ia/texto_ia.h"

namespace cuenzo::ia {
namespace {

bool es_blanco(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point at `i` and its length; an ill-formed byte gives U+FFFD and length 1.
char32_t leer(std::string_view s, std::size_t i, std::size_t& largo) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  largo = 1;
  if (n == 1) return c;
  if (n == 0 || i + n > s.size() || !es_utf8_valido(s.substr(i, n))) return 0xFFFD;
  char32_t valor = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) valor = (valor << 6) | (b(i + k) & 0x3F);
  largo = n;
  return valor;
}

}  // namespace

std::string recortar(std::string_view texto) {
  std::size_t inicio = 0, fin = 0, i = 0;
  bool visto = false;
  while (i < texto.size()) {
    std::size_t n = 1;
    const char32_t cp = leer(texto, i, n);
    if (!es_blanco(cp)) {
      if (!visto) inicio = i;
      visto = true;
      fin = i + n;
    }
    i += n;
  }
  return visto ? std::string(texto.substr(inicio, fin - inicio)) : std::string();
}

}  // namespace cuenzo::ia
