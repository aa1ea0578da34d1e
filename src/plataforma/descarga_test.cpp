#include "plataforma/descarga.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cuenzo {
namespace {

TEST(Descarga, OnlyHttpsAndLoopbackHttpWhereAdmitted) {
  struct Caso {
    std::string url;
    bool admitida;       // in a build that admits no plain http
    bool admitida_local;  // in a test build
  };
  const std::vector<Caso> casos = {
      {"https://example.com/latest.json", true, true},
      {"HTTPS://example.com/x", true, true},
      {"http://example.com/x", false, false},
      {"http://127.0.0.1:8080/x", false, true},
      {"http://[::1]:8080/x", false, true},
      {"http://localhost/x", false, true},
      {"http://127.0.0.2/x", false, false},
      {"ftp://example.com/x", false, false},
      {"file:///etc/passwd", false, false},
      {"no es una dirección", false, false},
      {"", false, false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(direccion_admitida(c.url, false).ok(), c.admitida) << c.url;
    EXPECT_EQ(direccion_admitida(c.url, true).ok(), c.admitida_local) << c.url;
  }
  EXPECT_EQ(direccion_admitida("http://example.com/x", false).error(), "la dirección no es https: http://example.com/x");
}

// A refused address is refused before the network, and nothing is handed on.
TEST(Descarga, ARefusedAddressIsNeverFetched) {
  bool llamado = false;
  PedidoDescarga pedido;
  pedido.url = "http://example.com/x";
  pedido.tope = 10;
  pedido.maxima = std::chrono::seconds(1);
  pedido.al_iniciar = [&](std::optional<std::uint64_t>) -> std::optional<std::string> {
    llamado = true;
    return std::nullopt;
  };
  DescargadorCurl curl;
  const auto fallo = curl.descargar(pedido);
  ASSERT_TRUE(fallo);
  EXPECT_EQ(fallo->motivo, FalloDescarga::Motivo::direccion);
  EXPECT_EQ(fallo->texto, "la dirección no es https: http://example.com/x");
  EXPECT_FALSE(llamado);
}

TEST(Descarga, LimitsAreNamedInWholeMinutesOrSeconds) {
  EXPECT_EQ(duracion_descarga(std::chrono::minutes(30)), "30 min");
  EXPECT_EQ(duracion_descarga(std::chrono::seconds(60)), "1 min");
  EXPECT_EQ(duracion_descarga(std::chrono::seconds(90)), "90 s");
  EXPECT_EQ(duracion_descarga(std::chrono::milliseconds(2000)), "2 s");
}

}  // namespace
}  // namespace cuenzo
