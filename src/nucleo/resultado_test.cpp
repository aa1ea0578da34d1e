#include "nucleo/resultado.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "nucleo/json.h"

namespace cuenzo {
namespace {

// A value that is moved, never copied, through a Resultado.
struct SoloMovible {
  std::unique_ptr<int> n;
};

Resultado<int> mitad(int n) {
  if (n % 2 != 0) return Fallo{"impar: " + std::to_string(n)};
  return n / 2;
}

// An error handed on unchanged to a Resultado of another type.
Resultado<std::string> mitad_en_texto(int n) {
  auto m = mitad(n);
  if (!m) return Fallo{m.error()};
  return std::to_string(*m);
}

Hecho par(int n) {
  if (n % 2 != 0) return Fallo{"impar"};
  return {};
}

TEST(Resultado, HoldsEitherAValueOrAnError) {
  const auto bien = mitad(8);
  ASSERT_TRUE(bien.ok());
  EXPECT_TRUE(static_cast<bool>(bien));
  EXPECT_EQ(*bien, 4);
  EXPECT_EQ(bien.valor(), 4);
  EXPECT_EQ(bien.error(), "");

  const auto mal = mitad(7);
  EXPECT_FALSE(mal.ok());
  EXPECT_FALSE(static_cast<bool>(mal));
  EXPECT_EQ(mal.error(), "impar: 7");

  EXPECT_EQ(mitad_en_texto(10).valor(), "5");
  EXPECT_EQ(mitad_en_texto(3).error(), "impar: 3");
}

TEST(Resultado, AnEmptyErrorTextIsStillAnError) {
  const Resultado<std::string> r = Fallo{""};
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "");
  // An empty string is a value when it is given as one.
  const Resultado<std::string> vacio = std::string();
  EXPECT_TRUE(vacio.ok());
}

TEST(Resultado, ReadingTheValueOfAnErrorThrowsInsteadOfReadingNothing) {
  const Resultado<std::string> mal = Fallo{"base_no_abierta"};
  EXPECT_THROW((void)mal.valor(), std::logic_error);
  EXPECT_THROW((void)*mal, std::logic_error);
  EXPECT_THROW((void)mal->size(), std::logic_error);
  Resultado<std::string> movido = Fallo{"x"};
  EXPECT_THROW((void)std::move(movido).valor(), std::logic_error);
}

TEST(Resultado, TheNamedMakersMatchTheImplicitOnes) {
  EXPECT_TRUE(Resultado<int>::exito(3).ok());
  EXPECT_EQ(*Resultado<int>::exito(3), 3);
  EXPECT_EQ(*Resultado<int>::exito(), 0);
  const auto f = Resultado<int>::fallo("no");
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(f.error(), "no");
  // A command's answer with no value is null, as the bridge writes it.
  EXPECT_TRUE(Resultado<Json>::exito().valor().is_null());
  EXPECT_EQ(Resultado<Json>::exito(true).valor().dump(), "true");
}

TEST(Resultado, AValueMovesOutWithoutACopy) {
  Resultado<SoloMovible> r = SoloMovible{std::make_unique<int>(9)};
  ASSERT_TRUE(r.ok());
  SoloMovible sacado = std::move(r).valor();
  ASSERT_NE(sacado.n, nullptr);
  EXPECT_EQ(*sacado.n, 9);

  Resultado<std::vector<int>> lista = std::vector<int>{1, 2, 3};
  lista->push_back(4);
  EXPECT_EQ(lista->size(), 4u);
}

TEST(Resultado, AnErrorTextNeverBecomesAValue) {
  // Json is built from a string, so a Resultado<Json> made from one would turn an error into a value;
  // only a Json (or a Fallo) makes one.
  static_assert(!std::is_convertible_v<std::string, Resultado<Json>>);
  static_assert(!std::is_convertible_v<const char*, Resultado<Json>>);
  static_assert(std::is_convertible_v<Json, Resultado<Json>>);
  static_assert(std::is_convertible_v<Fallo, Resultado<Json>>);
  // A text literal is no value of a Resultado of text either, however it is written.
  static_assert(!std::is_constructible_v<Resultado<std::string>, const char*>);
  static_assert(!std::is_constructible_v<Resultado<std::string>, const char (&)[8]>);
  static_assert(std::is_constructible_v<Resultado<std::string>, std::string>);
  static_assert(std::is_constructible_v<Resultado<std::string>, Fallo>);
  EXPECT_EQ(Resultado<std::string>::exito("texto").valor(), "texto");
  const Resultado<Json> r = Fallo{"base_no_abierta"};
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "base_no_abierta");
}

TEST(Hecho, IsASuccessUnlessMadeFromAnError) {
  EXPECT_TRUE(Hecho().ok());
  EXPECT_TRUE(Hecho::exito().ok());
  EXPECT_TRUE(par(2).ok());
  EXPECT_EQ(par(2).error(), "");
  const Hecho mal = par(1);
  EXPECT_FALSE(mal.ok());
  EXPECT_FALSE(static_cast<bool>(mal));
  EXPECT_EQ(mal.error(), "impar");
  EXPECT_EQ(Hecho::fallo("x").error(), "x");
}

}  // namespace
}  // namespace cuenzo
