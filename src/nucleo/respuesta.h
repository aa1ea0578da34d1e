#pragma once
// What a command body answers: a JSON value, or an error text (a short code or a Spanish sentence).
#include <string>
#include <utility>

#include "nucleo/json.h"

namespace cuenzo {

class Respuesta {
 public:
  static Respuesta exito(Json valor = nullptr) { return Respuesta(true, std::move(valor), {}); }
  static Respuesta fallo(std::string texto) { return Respuesta(false, nullptr, std::move(texto)); }

  bool ok() const { return ok_; }
  const Json& valor() const { return valor_; }
  const std::string& error() const { return error_; }

 private:
  Respuesta(bool ok, Json valor, std::string error)
      : ok_(ok), valor_(std::move(valor)), error_(std::move(error)) {}
  bool ok_;
  Json valor_;
  std::string error_;
};

}  // namespace cuenzo
