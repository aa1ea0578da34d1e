#include "adjuntos/archivo_adjunto.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "nucleo/prueba_util.h"

namespace cuenzo::adjuntos {
namespace {

using prueba::CarpetaTemporal;

// The database key 00 01 02 ... 1f.
const std::string kBase = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
const std::string kId = "0123456789abcdef0123456789abcdef";

std::string hex(const unsigned char* p, std::size_t n) {
  static constexpr char d[] = "0123456789abcdef";
  std::string r;
  for (std::size_t i = 0; i < n; ++i) {
    r += d[p[i] >> 4];
    r += d[p[i] & 15];
  }
  return r;
}

std::string leer(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}
void escribir(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A nonce source that gives 00 01 02 ... so that one file can be pinned byte for byte.
Hecho azar_fijo(unsigned char* d, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(i);
  return {};
}

// The error of a read, or "(leído)" when it gave bytes.
std::string error_de(const Resultado<std::string>& r) { return r ? std::string("(leído)") : r.error(); }

TEST(ClaveAdjuntos, MatchesTheFixedVector) {
  // HMAC-SHA-256(HMAC-SHA-256("ardel-cuenzo-adjuntos-1", key), "adjuntos" 01), computed apart.
  Clave k{};
  ASSERT_EQ(clave_adjuntos(kBase, k).error(), "");
  EXPECT_EQ(hex(k.data(), 32), "dba2d6c13a23b9a3e742ea209aa2a842f50c793834e48d267795ed7402b9f7eb");
  EXPECT_EQ(kSal.size(), 23u);
  // Either case of the digits is the same key.
  std::string mayus = kBase;
  for (char& c : mayus) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Clave k_mayus{};
  ASSERT_EQ(clave_adjuntos(mayus, k_mayus).error(), "");
  EXPECT_EQ(k_mayus, k);
}

TEST(ClaveAdjuntos, RefusesKeyTextsThatAreNotHexPairs) {
  for (const std::string& mala : {std::string("abc"), std::string("zz") + kBase.substr(2), std::string("0g")}) {
    Clave k{};
    k.fill(0xAB);
    EXPECT_EQ(clave_adjuntos(mala, k).error(), kClaveInvalida) << mala;
    EXPECT_EQ(k, Clave{}) << mala;  // nothing of a key is left in it
  }
}

TEST(RutaAdjunto, TakesOnlyThirtyTwoHexDigits) {
  const std::filesystem::path c = "/carpeta";
  struct Caso {
    std::string id;
    bool bien;
  };
  for (const Caso& caso : {Caso{kId, true}, Caso{"0123456789ABCDEF0123456789ABCDEF", true},
                           Caso{kId.substr(1), false}, Caso{kId + "0", false},
                           Caso{"g123456789abcdef0123456789abcdef", false}, Caso{"../../../../etc/passwd/aaaaaaaaaa", false},
                           Caso{"", false}}) {
    auto r = ruta_adjunto(c, caso.id);
    if (caso.bien) {
      ASSERT_TRUE(r) << caso.id;
      EXPECT_EQ(*r, c / (caso.id + ".bin"));
    } else {
      ASSERT_FALSE(r) << caso.id;
      EXPECT_EQ(r.error(), kIdInvalido);
    }
  }
}

TEST(NuevoIdAdjunto, IsThirtyTwoLowerHexDigitsAndFresh) {
  auto a = nuevo_id_adjunto(), b = nuevo_id_adjunto();
  ASSERT_TRUE(a);
  const std::string& id = *a;
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(id, *b);
  auto roto = nuevo_id_adjunto([](unsigned char*, std::size_t) { return Hecho::fallo("sin azar"); });
  EXPECT_EQ(roto.error(), "sin azar");
}

TEST(ArchivoAdjunto, IsNonceCiphertextTagAndMatchesAnIndependentAesGcm) {
  CarpetaTemporal t;
  const auto carpeta = t.ruta() / "datos" / "adjuntos";
  ASSERT_EQ(guardar_adjunto(carpeta, kBase, kId, "hola", azar_fijo).error(), "");
  const std::string archivo = leer(carpeta / (kId + ".bin"));
  // The same bytes from another AES-GCM implementation (Python's cryptography) with this key and nonce.
  EXPECT_EQ(hex(reinterpret_cast<const unsigned char*>(archivo.data()), archivo.size()),
            "000102030405060708090a0bc8887e8db356f85f6b18812acb6677f6f52374e6");
  struct stat datos {};
  ASSERT_EQ(::stat((carpeta / (kId + ".bin")).c_str(), &datos), 0);
  EXPECT_EQ(datos.st_mode & 0777, 0600u);
  auto plano = leer_adjunto(carpeta, kBase, kId);
  ASSERT_TRUE(plano);
  EXPECT_EQ(*plano, "hola");
  // Only the file is left in the folder: the file written beside it was renamed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(carpeta), {}), 1);
}

TEST(ArchivoAdjunto, RoundTripsAnyContentAndUsesANewNonceEachTime) {
  CarpetaTemporal t;
  const auto carpeta = t.ruta() / "adjuntos";
  std::string binario;
  for (int i = 0; i < 70000; ++i) binario += static_cast<char>(i * 7);
  for (const std::string& contenido : {std::string(), std::string("x"), binario}) {
    ASSERT_EQ(guardar_adjunto(carpeta, kBase, kId, contenido).error(), "");
    const std::string primero = leer(carpeta / (kId + ".bin"));
    EXPECT_EQ(primero.size(), contenido.size() + 28);
    EXPECT_EQ(*leer_adjunto(carpeta, kBase, kId), contenido);
    ASSERT_EQ(guardar_adjunto(carpeta, kBase, kId, contenido).error(), "");
    EXPECT_NE(leer(carpeta / (kId + ".bin")).substr(0, 12), primero.substr(0, 12));
  }
  // An upper-case identifier names its own file, with its letters as given.
  const std::string mayus = "ABCDEF0123456789ABCDEF0123456789";
  ASSERT_EQ(guardar_adjunto(carpeta, kBase, mayus, "M").error(), "");
  EXPECT_TRUE(std::filesystem::exists(carpeta / (mayus + ".bin")));
}

TEST(ArchivoAdjunto, RefusesEveryChangedOrCutFile) {
  CarpetaTemporal t;
  const auto carpeta = t.ruta() / "adjuntos";
  const std::string contenido = "una factura de prueba";
  ASSERT_EQ(guardar_adjunto(carpeta, kBase, kId, contenido).error(), "");
  const auto ruta = carpeta / (kId + ".bin");
  const std::string bueno = leer(ruta);
  // One flipped bit in the nonce, at the start, middle and end of the body, and in the tag.
  for (std::size_t i : {std::size_t{0}, std::size_t{11}, std::size_t{12}, std::size_t{20}, bueno.size() - 17,
                        bueno.size() - 16, bueno.size() - 1}) {
    std::string malo = bueno;
    malo[i] = static_cast<char>(malo[i] ^ 0x01);
    escribir(ruta, malo);
    EXPECT_EQ(error_de(leer_adjunto(carpeta, kBase, kId)), kAlterado) << "byte " << i;
  }
  // Cut files: up to the nonce it is damaged; past it, the tag is missing or wrong.
  struct Corte {
    std::size_t largo;
    const char* error;
  };
  for (const Corte& c : {Corte{0, kDanado}, Corte{1, kDanado}, Corte{12, kDanado}, Corte{13, kAlterado},
                         Corte{27, kAlterado}, Corte{28, kAlterado}, Corte{bueno.size() - 1, kAlterado}}) {
    escribir(ruta, bueno.substr(0, c.largo));
    EXPECT_EQ(error_de(leer_adjunto(carpeta, kBase, kId)), c.error) << "largo " << c.largo;
  }
  // A byte added at the end.
  escribir(ruta, bueno + "x");
  EXPECT_EQ(error_de(leer_adjunto(carpeta, kBase, kId)), kAlterado);
  // Another database key.
  escribir(ruta, bueno);
  std::string otra = kBase;
  otra[0] = '1';
  EXPECT_EQ(error_de(leer_adjunto(carpeta, otra, kId)), kAlterado);
  EXPECT_EQ(*leer_adjunto(carpeta, kBase, kId), contenido);
}

TEST(ArchivoAdjunto, TellsMissingFilesInvalidIdsAndBadKeysApart) {
  CarpetaTemporal t;
  const auto carpeta = t.ruta() / "adjuntos";
  EXPECT_EQ(error_de(leer_adjunto(carpeta, kBase, kId)), kNoEsta);
  EXPECT_EQ(error_de(leer_adjunto(carpeta, kBase, "abc")), kIdInvalido);
  std::filesystem::create_directories(carpeta / (kId + ".bin"));  // a folder where the file would be
  EXPECT_EQ(error_de(leer_adjunto(carpeta, kBase, kId)), kNoEsta);
  EXPECT_EQ(guardar_adjunto(carpeta, "xyz", kId, "a").error(), kClaveInvalida);
  // An invalid identifier writes nothing, although the folder is made first.
  const auto otra = t.ruta() / "otra";
  EXPECT_EQ(guardar_adjunto(otra, kBase, "../x", "a").error(), kIdInvalido);
  EXPECT_TRUE(std::filesystem::is_directory(otra));
  EXPECT_TRUE(std::filesystem::is_empty(otra));
}

TEST(ArchivoAdjunto, ReadsTheLargestAttachmentAndRefusesLongerFiles) {
  CarpetaTemporal t;
  const auto carpeta = t.ruta() / "adjuntos";
  const std::string grande(kLimiteTamano, 'a');
  ASSERT_EQ(guardar_adjunto(carpeta, kBase, kId, grande).error(), "");
  EXPECT_EQ((*leer_adjunto(carpeta, kBase, kId)).size(), kLimiteTamano);
  std::filesystem::resize_file(carpeta / (kId + ".bin"), kLimiteTamano + 29);
  EXPECT_EQ(error_de(leer_adjunto(carpeta, kBase, kId)), kAlterado);
}

// A stored file with a second name (here one given elsewhere to the user's own file, or a link made to
// a stored one) is refused and left as it is; saving over it writes a new file, never through the link.
TEST(ArchivoAdjunto, RefusesAFileWithASecondNameAndNeverWritesThroughIt) {
  CarpetaTemporal t;
  const auto carpeta = t.ruta() / "adjuntos";
  ASSERT_EQ(guardar_adjunto(carpeta, kBase, kId, "factura").error(), "");
  const auto guardado = carpeta / (kId + ".bin");
  const auto otro = t.ruta() / "otro.bin";
  std::filesystem::create_hard_link(guardado, otro);
  const std::string antes = leer(otro);
  EXPECT_EQ(error_de(leer_adjunto(carpeta, kBase, kId)), kEnlazado);
  ASSERT_EQ(guardar_adjunto(carpeta, kBase, kId, "otra factura").error(), "");
  EXPECT_EQ(leer(otro), antes);
  EXPECT_EQ(std::filesystem::hard_link_count(guardado), 1u);
  EXPECT_EQ(*leer_adjunto(carpeta, kBase, kId), "otra factura");

  const auto ajeno = t.ruta() / "notas.txt";
  escribir(ajeno, "mis notas");
  std::filesystem::remove(guardado);
  std::filesystem::create_hard_link(ajeno, guardado);
  EXPECT_EQ(error_de(leer_adjunto(carpeta, kBase, kId)), kEnlazado);
  EXPECT_EQ(leer(ajeno), "mis notas");
}

}  // namespace
}  // namespace cuenzo::adjuntos
