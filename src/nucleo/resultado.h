#pragma once
// The host's one shape for "a value or an error": what every function that can fail returns.
//
// Contract:
// - A `Resultado<T>` holds either a value of T or an error text, never both and never neither.
//   The error text is what the caller hands on, unchanged: a short code ("base_no_abierta",
//   "copia_invalida"), a Spanish sentence, or the system's or the engine's own message. Whether a
//   Resultado is an error is never read from its text: an empty text is an error all the same (a
//   function that answers one says what it means there).
// - A value is made from exactly a T (`return valor;` or `Resultado<T>::exito(valor)`), an error from
//   a `Fallo` (`return Fallo{texto};` or `Resultado<T>::fallo(texto)`). Nothing converts an error
//   text into a value by accident: a text returned where a Json is expected does not compile, nor does
//   a text literal made into a Resultado of any type it converts to (`return {"no_hay"};` or
//   `Resultado<std::string>("no_hay")`): a text value is given as one (`std::string("…")`, `exito("…")`).
// - `valor()`, `*` and `->` on an error are faults of the caller: they throw std::logic_error (which
//   the dispatcher answers as an internal error of the command), never read a value that is not
//   there. `error()` on a value answers an empty text.
// - An error is handed on to a Resultado of another type as `Fallo{r.error()}`.
// - `Hecho` (`Resultado<void>`) is the same with no value: a default-made one is a success.
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace cuenzo {

// An error on its way into a Resultado of any type.
struct Fallo {
  std::string texto;
};

template <typename T>
class [[nodiscard]] Resultado {
  static_assert(!std::is_same_v<std::remove_cv_t<T>, Fallo>, "an error is not a value");

 public:
  Resultado(T valor) : valor_(std::move(valor)) {}
  Resultado(Fallo fallo) : error_(std::move(fallo.texto)) {}
  // A literal reads as an error code but would be a value: refused (see the contract above).
  template <typename U = T, std::enable_if_t<std::is_convertible_v<const char*, U>, int> = 0>
  Resultado(const char*) = delete;

  static Resultado exito(T valor = T()) { return Resultado(std::move(valor)); }
  static Resultado fallo(std::string texto) { return Resultado(Fallo{std::move(texto)}); }

  bool ok() const { return valor_.has_value(); }
  explicit operator bool() const { return ok(); }

  T& valor() & {
    exigir_valor();
    return *valor_;
  }
  const T& valor() const& {
    exigir_valor();
    return *valor_;
  }
  T&& valor() && {
    exigir_valor();
    return std::move(*valor_);
  }
  T& operator*() & { return valor(); }
  const T& operator*() const& { return valor(); }
  T&& operator*() && { return std::move(*this).valor(); }
  T* operator->() { return &valor(); }
  const T* operator->() const { return &valor(); }

  const std::string& error() const { return error_; }

 private:
  void exigir_valor() const {
    if (!valor_) throw std::logic_error("se leyó el valor de un resultado con error: " + error_);
  }
  std::optional<T> valor_;
  std::string error_;  // empty while a value is held
};

template <>
class [[nodiscard]] Resultado<void> {
 public:
  Resultado() = default;
  Resultado(Fallo fallo) : ok_(false), error_(std::move(fallo.texto)) {}

  static Resultado exito() { return Resultado(); }
  static Resultado fallo(std::string texto) { return Resultado(Fallo{std::move(texto)}); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  bool ok_ = true;
  std::string error_;
};

// A success with no value, or an error.
using Hecho = Resultado<void>;

}  // namespace cuenzo
