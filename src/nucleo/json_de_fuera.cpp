#include "nucleo/json_de_fuera.h"

namespace cuenzo {

std::string texto_json_profundo() {
  return "el JSON anida más de " + std::to_string(kProfundidadJson) + " niveles";
}

bool anida_demasiado(std::string_view texto, std::size_t limite) {
  std::size_t profundidad = 0;
  bool en_cadena = false;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (en_cadena) {
      if (c == '\\') {
        ++i;  // the escaped character, whatever it is
      } else if (c == '"') {
        en_cadena = false;
      }
    } else if (c == '"') {
      en_cadena = true;
    } else if (c == '[' || c == '{') {
      if (++profundidad > limite) return true;
    } else if ((c == ']' || c == '}') && profundidad > 0) {
      --profundidad;
    }
  }
  return false;
}

std::variant<Json, std::string> leer_json_de_fuera(std::string_view texto) {
  if (anida_demasiado(texto)) return texto_json_profundo();
  Json valor = Json::parse(texto, nullptr, false);
  if (valor.is_discarded()) return std::string();
  return valor;
}

}  // namespace cuenzo
