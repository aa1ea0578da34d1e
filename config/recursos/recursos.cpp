#include "recursos.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace cuenzo::recursos {

std::string_view tipo_por_extension(std::string_view ruta) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> tipos{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain"},
      {".map", "application/json"},
  }};
  auto barra = ruta.rfind('/');
  auto nombre = barra == std::string_view::npos ? ruta : ruta.substr(barra + 1);
  auto punto = nombre.rfind('.');
  if (punto != std::string_view::npos) {
    auto ext = nombre.substr(punto);
    for (const auto& [e, t] : tipos) {
      if (e == ext) return t;
    }
  }
  return "application/octet-stream";
}

const Recurso* buscar(const Tabla& tabla, std::string_view ruta) {
  for (std::size_t i = 0; i < tabla.cuenta; ++i) {
    if (tabla.entradas[i].ruta == ruta) return &tabla.entradas[i];
  }
  return nullptr;
}

std::optional<std::string> descomprimir(const Recurso& recurso) {
  std::string salida(recurso.tamano_original, '\0');
  std::size_t tamano = salida.size();
  auto* destino = reinterpret_cast<uint8_t*>(salida.data());
  // A zero-length original still decodes (the stream is the one-byte empty stream).
  uint8_t vacio = 0;
  if (salida.empty()) destino = &vacio;
  if (BrotliDecoderDecompress(recurso.tamano, recurso.datos, &tamano, destino) != BROTLI_DECODER_RESULT_SUCCESS ||
      tamano != recurso.tamano_original) {
    return std::nullopt;
  }
  return salida;
}

}  // namespace cuenzo::recursos
