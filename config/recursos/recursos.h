#pragma once
// The files the window serves, stored inside the program at build time: each under its path ("/" +
// its path in the embedded folder), Brotli-compressed, with the content type of its extension; plus
// the script hashes ('sha256-<base64>', one per .js file, in path order) that the page's content
// security policy admits. Nothing is ever read from disk at run time.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cuenzo::recursos {

struct Recurso {
  std::string_view ruta;        // "/index.html", "/assets/index-XXXX.js", ...
  const unsigned char* datos;   // Brotli stream
  std::size_t tamano;           // bytes of the stream
  std::size_t tamano_original;  // bytes once decompressed
  std::string_view tipo;        // content type, from the extension
};

struct Tabla {
  const Recurso* entradas;
  std::size_t cuenta;
  const std::string_view* hashes_scripts;
  std::size_t cuenta_hashes;
};

// The content type served for a path, by its extension (lower case); unknown extensions give
// "application/octet-stream".
std::string_view tipo_por_extension(std::string_view ruta);

// The entry whose key equals the path exactly; none otherwise (no normalisation, no file system).
const Recurso* buscar(const Tabla& tabla, std::string_view ruta);

// The served bytes of an entry, decompressed anew on every call; none when the stream is damaged.
std::optional<std::string> descomprimir(const Recurso& recurso);

}  // namespace cuenzo::recursos

namespace cuenzo::recursos {
// The generated tables (each executable links exactly one table of each kind).
const Tabla& tabla_interfaz();  // the page and its files
const Tabla& tabla_iconos();    // the program's icons (config/iconos)
}  // namespace cuenzo::recursos
