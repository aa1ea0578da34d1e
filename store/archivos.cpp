#include "archivos.h"

#include <filesystem>

#include "base.h"
#include "nucleo/archivos_seguros.h"
#include "nucleo/bitacora.h"
#include "nucleo/estado.h"
#include "nucleo/servicios.h"
#include "nucleo/utf8.h"

namespace cuenzo {

namespace {

// The length of a Unicode White_Space character at i, or 0.
std::size_t blanco_en(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  const unsigned c = b(i);
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20) return 1;
  if (c == 0xC2 && (b(i + 1) == 0x85 || b(i + 1) == 0xA0)) return 2;
  if (c == 0xE1 && b(i + 1) == 0x9A && b(i + 2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && b(i + 1) == 0x80 && ((b(i + 2) >= 0x80 && b(i + 2) <= 0x8A) || b(i + 2) == 0xA8 ||
                                        b(i + 2) == 0xA9 || b(i + 2) == 0xAF)) {
    return 3;  // U+2000-200A, U+2028, U+2029, U+202F
  }
  if (c == 0xE2 && b(i + 1) == 0x81 && b(i + 2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && b(i + 1) == 0x80 && b(i + 2) == 0x80) return 3;  // U+3000
  return 0;
}

std::string_view recortar(std::string_view s) {
  std::size_t n;
  while (!s.empty() && (n = blanco_en(s, 0)) > 0) s.remove_prefix(n);
  // From the end: try each width of a trailing blank.
  bool quitado = true;
  while (quitado && !s.empty()) {
    quitado = false;
    for (std::size_t w = 1; w <= 3 && w <= s.size(); ++w) {
      if (blanco_en(s, s.size() - w) == w) {
        s.remove_suffix(w);
        quitado = true;
        break;
      }
    }
  }
  return s;
}

}  // namespace

Respuesta borrar_todo(Estado& estado, const std::string& confirmacion) {
  if (recortar(confirmacion) != "BORRAR") return Respuesta::fallo("confirmacion");
  estado.vaciar_base();
  const std::filesystem::path carpeta = estado.carpeta_datos();
  // Without a data folder nothing is deleted: never files of the working folder.
  if (!carpeta.empty()) {
    for (const char* sufijo : {"", "-wal", "-shm"}) {
      std::error_code ec;
      std::filesystem::remove(carpeta / (std::string(kNombreBase) + sufijo), ec);
    }
    std::error_code ec;
    std::filesystem::remove_all(carpeta / "adjuntos", ec);
  }
  anotar("datos", "la persona borró sus datos de esta computadora");
  return Respuesta::exito(nullptr);
}

namespace {

void anadir_utf8(std::string& r, char32_t c) {
  if (c < 0x80) {
    r += static_cast<char>(c);
  } else if (c < 0x800) {
    r += static_cast<char>(0xC0 | (c >> 6));
    r += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    r += static_cast<char>(0xE0 | (c >> 12));
    r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    r += static_cast<char>(0xF0 | (c >> 18));
    r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The characters Windows-1252 gives the bytes 0x80 to 0x9F; 0 for the five it leaves undefined.
constexpr char32_t kWindows1252Altos[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char32_t kReemplazo = 0xFFFD;

// UTF-16 code units of `ancho` 2 or UTF-32 of 4, in the given byte order, after a byte order mark of
// that width. A lone surrogate, a code point beyond U+10FFFF and a cut unit at the end give U+FFFD.
std::string desde_unidades(std::string_view bytes, std::size_t ancho, bool grande_primero) {
  const auto unidad = [&](std::size_t i) {
    char32_t v = 0;
    for (std::size_t k = 0; k < ancho; ++k) {
      const char32_t b = static_cast<unsigned char>(bytes[i + (grande_primero ? k : ancho - 1 - k)]);
      v = (v << 8) | b;
    }
    return v;
  };
  std::string r;
  r.reserve(bytes.size());
  std::size_t i = ancho;
  for (; i + ancho <= bytes.size(); i += ancho) {
    char32_t c = unidad(i);
    if (ancho == 2 && c >= 0xD800 && c <= 0xDBFF && i + 2 * ancho <= bytes.size()) {
      const char32_t baja = unidad(i + ancho);
      if (baja >= 0xDC00 && baja <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (baja - 0xDC00);
        i += ancho;
      }
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReemplazo;
    anadir_utf8(r, c);
  }
  if (i < bytes.size()) anadir_utf8(r, kReemplazo);
  return r;
}

bool empieza_con(std::string_view bytes, std::string_view marca) { return bytes.substr(0, marca.size()) == marca; }


}  // namespace

std::string windows1252_a_texto(std::string_view bytes) {
  std::string r;
  r.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    if (c >= 0x80 && c <= 0x9F) {
      if (const char32_t w = kWindows1252Altos[c - 0x80]; w != 0) anadir_utf8(r, w);
    } else {
      anadir_utf8(r, c);
    }
  }
  return r;
}

namespace {

// One line of a file that is not all UTF-8: UTF-8 when its well-formed multi-byte sequences outnumber
// its stray bytes (each of which becomes U+FFFD), so one bad byte in a UTF-8 line does not turn every
// accented letter into two characters; a line with as many stray bytes as accented letters or more is
// Windows-1252.
std::string decodificar_linea(std::string_view linea) {
  const RecuentoUtf8 recuento = recontar_utf8(linea);
  if (recuento.invalidos == 0) return std::string(linea);
  return recuento.multibyte > recuento.invalidos ? reparar_utf8_por_byte(linea) : windows1252_a_texto(linea);
}

}  // namespace

std::string decodificar_texto(std::string_view bytes) {
  using namespace std::string_view_literals;
  // A byte order mark of UTF-32 or UTF-16 names the encoding (the four bytes of UTF-32's little-endian
  // mark begin like UTF-16's, so they are tried first): what spreadsheets save as "Unicode text".
  std::string texto;
  if (empieza_con(bytes, "\xFF\xFE\x00\x00"sv)) {
    texto = desde_unidades(bytes, 4, false);
  } else if (empieza_con(bytes, "\x00\x00\xFE\xFF"sv)) {
    texto = desde_unidades(bytes, 4, true);
  } else if (empieza_con(bytes, "\xFF\xFE"sv)) {
    texto = desde_unidades(bytes, 2, false);
  } else if (empieza_con(bytes, "\xFE\xFF"sv)) {
    texto = desde_unidades(bytes, 2, true);
  } else if (es_utf8_valido(bytes)) {
    texto = std::string(bytes);
  } else {
    // Line by line (a line feed never falls inside a UTF-8 sequence): a file put together from a UTF-8
    // export and a Windows-1252 one keeps the letters of both.
    texto.reserve(bytes.size() + bytes.size() / 2);
    std::size_t inicio = 0;
    while (inicio < bytes.size()) {
      const std::size_t salto = bytes.find('\n', inicio);
      const std::size_t fin = salto == std::string_view::npos ? bytes.size() : salto + 1;
      texto += decodificar_linea(bytes.substr(inicio, fin - inicio));
      inicio = fin;
    }
  }
  std::size_t inicio = 0;
  while (texto.compare(inicio, 3, "\xEF\xBB\xBF") == 0) inicio += 3;
  return texto.substr(inicio);
}

std::string extension_de(const std::string& nombre) {
  const std::string ultimo = std::filesystem::path(nombre).filename().string();
  const std::size_t punto = ultimo.rfind('.');
  if (punto == std::string::npos || punto == 0 || punto + 1 == ultimo.size()) return "csv";
  return ultimo.substr(punto + 1);
}

Respuesta leer_texto(Dialogos& dialogos) {
  const auto ruta = dialogos.abrir("", {FiltroArchivo{"CSV", {"csv", "txt"}}});
  if (!ruta) return Respuesta::exito(nullptr);
  // Size on disk first, regular files only, and a bounded read (nucleo/archivos_seguros.h).
  const LecturaAcotada leido = leer_acotado(*ruta, kLimiteLectura);
  if (leido.grande) return Respuesta::fallo("archivo_grande");
  if (!leido.bytes) return Respuesta::fallo(leido.error);
  const std::string& bytes = *leido.bytes;
  Json r = Json::array();
  r.push_back(reparar_utf8(ruta->filename().string()));
  r.push_back(decodificar_texto(bytes));
  return Respuesta::exito(std::move(r));
}

Respuesta exportar(Dialogos& dialogos, const std::string& nombre, const std::string& contenido) {
  const std::string extension = extension_de(nombre);
  const auto ruta = dialogos.guardar("", nombre, {FiltroArchivo{extension, {extension}}});
  if (!ruta) return Respuesta::exito(false);
  const std::string bytes = extension == "csv" ? "\xEF\xBB\xBF" + contenido : contenido;
  // Written beside the chosen file and put in place only once complete: a write that fails (a full
  // disk, a size limit) leaves no partial file and keeps a file that was there before. A folder, a
  // device, a pipe or a file of the program's data folder is refused (nucleo/archivos_seguros.h).
  if (auto e = escribir_reemplazando(*ruta, bytes, modo_archivo_nuevo()); !e) {
    return Respuesta::fallo(e.error());
  }
  return Respuesta::exito(true);
}

}  // namespace cuenzo
