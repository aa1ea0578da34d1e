// The table generator over a small fixture folder, read back through the run-time lookup.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "recursos.h"

namespace cuenzo::recursos {
const Tabla& tabla_prueba();
}

namespace fs = std::filesystem;
using namespace cuenzo::recursos;

namespace {

const fs::path carpeta = CUENZO_CARPETA_PRUEBA;

std::string leer(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string hash(const std::string& datos) {
  unsigned char r[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(datos.data()), datos.size(), r);
  unsigned char b64[64] = {};
  EVP_EncodeBlock(b64, r, sizeof r);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

std::vector<std::string> hashes_de(const Tabla& t) {
  return {t.hashes_scripts, t.hashes_scripts + t.cuenta_hashes};
}

}  // namespace

TEST(Recursos, CadaArchivoVisibleSeSirveIgualQueEnDisco) {
  const Tabla& t = tabla_prueba();
  std::vector<std::string> esperadas;
  for (const auto& e : fs::recursive_directory_iterator(carpeta)) {
    auto rel = fs::relative(e.path(), carpeta).generic_string();
    if (e.is_regular_file() && rel[0] != '.') esperadas.push_back("/" + rel);
  }
  std::sort(esperadas.begin(), esperadas.end());
  ASSERT_EQ(t.cuenta, esperadas.size());
  for (std::size_t i = 0; i < t.cuenta; ++i) {
    EXPECT_EQ(t.entradas[i].ruta, esperadas[i]);  // byte order of the keys
    const Recurso* r = buscar(t, esperadas[i]);
    ASSERT_NE(r, nullptr) << esperadas[i];
    auto servido = descomprimir(*r);
    ASSERT_TRUE(servido.has_value()) << esperadas[i];
    EXPECT_EQ(*servido, leer(carpeta / esperadas[i].substr(1))) << esperadas[i];
    EXPECT_EQ(r->tipo, tipo_por_extension(esperadas[i]));
  }
  EXPECT_EQ(buscar(t, "/.oculto"), nullptr);
}

TEST(Recursos, LosHashesSonLosDeCadaScriptYSoloDeScripts) {
  const Tabla& t = tabla_prueba();
  std::vector<std::string> esperados = {hash(leer(carpeta / "assets/index-A1.js")),
                                        hash(leer(carpeta / "assets/index-B2.js"))};
  EXPECT_EQ(hashes_de(t), esperados);
  for (const auto& h : esperados) EXPECT_EQ(h.size(), 53u);
  auto lista = hashes_de(t);
  EXPECT_EQ(std::count(lista.begin(), lista.end(), hash(leer(carpeta / "index.html"))), 0);
}

TEST(Recursos, LaBusquedaEsExactaYSinSistemaDeArchivos) {
  const Tabla& t = tabla_prueba();
  for (const char* ruta : {"", "/", "index.html", "/INDEX.HTML", "/index.html/", "//index.html",
                           "/assets/../index.html", "/./index.html", "/index.html?x=1", "/../etc/passwd",
                           "/recursos_test.cpp"}) {
    EXPECT_EQ(buscar(t, ruta), nullptr) << ruta;
  }
  EXPECT_NE(buscar(t, "/index.html"), nullptr);
}

TEST(Recursos, TiposPorExtension) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"/index.html", "text/html"},       {"/assets/x.js", "text/javascript"},
      {"/assets/x.css", "text/css"},      {"/assets/x.png", "image/png"},
      {"/f/x.woff2", "font/woff2"},       {"/f/x.woff", "font/woff"},
      {"/x.svg", "image/svg+xml"},        {"/x.JS", "application/octet-stream"},
      {"/sin-extension", "application/octet-stream"}, {"/carpeta.js/archivo", "application/octet-stream"},
  };
  for (const auto& [ruta, tipo] : casos) EXPECT_EQ(tipo_por_extension(ruta), tipo) << ruta;
}

TEST(Recursos, UnFlujoDanadoNoSeSirve) {
  const Recurso* r = buscar(tabla_prueba(), "/index.html");
  ASSERT_NE(r, nullptr);
  std::vector<unsigned char> danado(r->datos, r->datos + r->tamano);
  danado[danado.size() / 2] ^= 0xff;
  Recurso copia = *r;
  copia.datos = danado.data();
  auto servido = descomprimir(copia);
  EXPECT_TRUE(!servido.has_value() || *servido != *descomprimir(*r));
  Recurso corto = *r;
  corto.tamano = r->tamano / 2;
  EXPECT_FALSE(descomprimir(corto).has_value());
}
