#include "nucleo/json_de_fuera.h"

#include <gtest/gtest.h>

namespace cuenzo {
namespace {

std::string anidado(std::size_t niveles, const std::string& abre = "[", const std::string& cierra = "]") {
  std::string t;
  for (std::size_t i = 0; i < niveles; ++i) t += abre;
  t += "1";
  for (std::size_t i = 0; i < niveles; ++i) t += cierra;
  return t;
}

TEST(JsonDeFuera, ProfundidadContada) {
  struct Caso {
    std::string texto;
    bool demasiado;
  };
  const std::vector<Caso> casos = {
      {anidado(kProfundidadJson), false},
      {anidado(kProfundidadJson + 1), true},
      {anidado(kProfundidadJson + 1, "{\"a\":", "}"), true},
      {"[\"" + std::string(100000, '[') + "\"]", false},           // brackets inside a string
      {"[\"\\\"" + std::string(100000, '{') + "\"]", false},       // after an escaped quote
      {"{\"x\": 1, \"y\": " + anidado(100000) + "}", true},        // deep in an unused member
      {std::string(100000, ']') + anidado(10), false},              // stray closers do not go negative
      {"", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(anida_demasiado(c.texto), c.demasiado) << c.texto.substr(0, 40);
}

TEST(JsonDeFuera, LeerRechazaAntesDeConstruir) {
  auto hondo = leer_json_de_fuera("{\"id\": 1, \"args\": " + anidado(100000) + "}");
  ASSERT_TRUE(std::holds_alternative<std::string>(hondo));
  EXPECT_EQ(std::get<std::string>(hondo), "el JSON anida más de 256 niveles");
  auto malo = leer_json_de_fuera("{\"id\": ");
  ASSERT_TRUE(std::holds_alternative<std::string>(malo));
  EXPECT_EQ(std::get<std::string>(malo), "");
  auto bien = leer_json_de_fuera(anidado(kProfundidadJson));
  ASSERT_TRUE(std::holds_alternative<Json>(bien));
  EXPECT_TRUE(std::get<Json>(bien).is_array());
}

}  // namespace
}  // namespace cuenzo
