// The migration scripts that have shipped stay as they shipped: books made by a script keep what it
// made, so a change to one after its release would leave books that differ under the same version.
// A change goes into a new migration; a new script's hash joins this table when it ships.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>

#include "nucleo/hex.h"
#include "migraciones.h"
#include "scripts_sql.h"

namespace cuenzo {
namespace {

std::string sha256(const std::string& texto) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> resumen{};
  SHA256(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), resumen.data());
  return hex_minusculas(resumen.data(), resumen.size());
}

TEST(MigracionesPublicadas, CadaScriptConservaSuHuella) {
  const std::map<std::string, std::string> publicadas = {
      {"0001_inicial.sql", "f370f1c90345f64b0d6c863b29be88cde8f833998b9beaace5fc685ef9249040"},
      {"0001_inicial_vuelta.sql", "99a18c66202b4f186fd8700354a019920fdd17e3eaaa1599918eeeae57ca9f53"},
      {"0002_informes.sql", "032a09c7a3bf340943d9c5b1e24346e12b55ebf75dd1bf30affba77b323e5d19"},
      {"0002_informes_vuelta.sql", "aef2e35564832a4c5c8a456b944dd324efa04e17aaaf8ea6c4cfa82d9a909e14"},
      {"0003_busquedas.sql", "43bb8e3536dc9c3c2ccc52d6db0cd4deb3763aae1b9afae37e7814b6d49f2fab"},
      {"0003_busquedas_vuelta.sql", "b1bfdb37988f3a200b7dabfc175e7c9c38cf6916e00ff22c0a702f41fc7b4d8d"},
      {"0004_lineas.sql", "31aaac868836648e802c9cc5be21df7c251efd076d2786ee50a9860d247d2a61"},
      {"0004_lineas_vuelta.sql", "f92c4eed62f5267e488f187f59947aab5b1be2d635f04e309e08853696f2a3b4"},
      {"0005_asientos_por_numero.sql", "47735d71fed7a67d04a1ccd433432a30d82e900d9b9a8eabf2173a12a4766824"},
      {"0005_asientos_por_numero_vuelta.sql", "e3828e6ba620e4328f8950a52348847564653c1a96fb03dfc51166a7f87a171b"},
      {"0006_lineas_origen.sql", "1005ab97b7ab2940debd609c75ebf359ea064bb74ed4f7b455447c74c6b01502"},
      {"0006_lineas_origen_vuelta.sql", "ceb4ca1407b83374f29f168c72fb87db10c51a9f584456aa4694ee81409479e8"},
      {"0007_vencidas_e_iva.sql", "2af8aeb3b3b2e846e5bffa38568319af1b86660b0b6128923dc494f65dcf3a6e"},
      {"0007_vencidas_e_iva_vuelta.sql", "13b25dccc48c0ee66d9300537c2a2803bc8a76cb0b6c072b26bc4d97bc2275c9"},
      {"0008_lineas_numero.sql", "7f0a5ff9f7af04e3f1b90f8f99e6a820fdf5eb587268d9bad5d5578184adecbb"},
      {"0008_lineas_numero_vuelta.sql", "b62335fc6fe85cd4428c1dc80270ea04bf414e4e5ef048541a6fb3da1094eab1"},
      {"0009_notas_referencia.sql", "89098bc3ec2323b8714864e941f9a59be04b26d7ef77c10551eba0aa94c7c120"},
      {"0009_notas_referencia_vuelta.sql", "8d3e470f6e7dbf5be0de7ba6697bcd20bd1ff9e5337c05f9bdd1e539e5bbf44a"},
      {"0010_listas.sql", "39fb6957636d213c44359edfd62b334b84b3d6d87b75181d2c25e9d7e595ae33"},
      {"0010_listas_vuelta.sql", "5e0c21cda80e1727a375162f42625decfe40d87744f3748f3487edf8d87695f4"},
      {"0011_listas_por_pagina.sql", "61c748922c6ea4771572e12fa34a0fbd5e5186389138cb35691b70cbd79f4447"},
      {"0011_listas_por_pagina_vuelta.sql", "4bf11aeadcfbe1c95e8ce4ec49e3ec441c757b71118c6921b946a417a5d0840b"},
      {"0012_rentabilidad.sql", "e9282be4e3c172de2eba0350bb23992d93f2c2732d7a02567ca293e4f60dffda"},
      {"0012_rentabilidad_vuelta.sql", "0fe4a5ffcb06ca727cc5a00210422be4029ec5e53e32a477df302cc359a74b15"},
      {"0013_contactos_lista.sql", "ceb50c0ee340ecba0efda3886da1cf781db516acacb342261ce2b6d98ea7c1c2"},
      {"0013_contactos_lista_vuelta.sql", "4c23c37d98fdefe41a9e0da91c36e368ed11ec86b9f107f90fc1b2b06f344a76"},
  };
  const auto& embebidos = scripts_sql();
  for (const auto& [nombre, huella] : publicadas) {
    const auto it = embebidos.find(nombre);
    ASSERT_NE(it, embebidos.end()) << nombre << " ya no está entre los scripts";
    EXPECT_EQ(sha256(it->second), huella) << nombre << " cambió después de publicarse: ese cambio va en una migración nueva";
  }
  // Every script the program carries is in the table, so a new one is held from its release on.
  for (const auto& [nombre, texto] : embebidos) {
    EXPECT_EQ(publicadas.count(nombre), 1u) << nombre << " no tiene su huella en esta tabla";
  }
}

// The folder of scripts is the list of migrations: version N is the pair NNNN_nombre.sql and
// NNNN_nombre_vuelta.sql, the versions run from 1 in order, and every script the program carries is the
// migration or the undo of exactly one of them.
TEST(MigracionesPublicadas, LaCarpetaEsLaLista) {
  const auto& lista = migraciones_incorporadas();
  const auto& embebidos = scripts_sql();
  ASSERT_FALSE(lista.empty());
  EXPECT_EQ(lista.front().nombre, "inicial");
  std::size_t usados = 0;
  for (std::size_t i = 0; i < lista.size(); ++i) {
    const Migracion& m = lista[i];
    EXPECT_EQ(m.version, static_cast<std::int64_t>(i + 1)) << m.nombre;
    char numero[8];
    std::snprintf(numero, sizeof numero, "%04zu_", i + 1);
    const auto ida = embebidos.find(numero + m.nombre + ".sql");
    const auto vuelta = embebidos.find(numero + m.nombre + "_vuelta.sql");
    ASSERT_NE(ida, embebidos.end()) << m.nombre;
    ASSERT_NE(vuelta, embebidos.end()) << m.nombre;
    EXPECT_EQ(m.ida, ida->second) << m.nombre;
    EXPECT_EQ(m.vuelta, vuelta->second) << m.nombre;
    EXPECT_FALSE(m.vuelta.empty()) << m.nombre;
    usados += 2;
  }
  EXPECT_EQ(usados, embebidos.size());
  EXPECT_EQ(version_conocida(), static_cast<std::int64_t>(lista.size()));
}

}  // namespace
}  // namespace cuenzo
