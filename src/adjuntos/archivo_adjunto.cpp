/*
 * Stores attachments as files encrypted with AES-256-GCM and reads them back, each file holding
 * the nonce, then the cipher text, then the tag. An id drawn by nuevo_id_adjunto names the file,
 * and ruta_adjunto checks it for both saving and reading. Both directions derive the key afresh
 * from clave_base through clave_adjuntos and wipe it on return, so a file opens only with the base
 * key it was saved under. No state is kept between calls apart from the folder.
 */
#include "adjuntos/archivo_adjunto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include "nucleo/archivos_seguros.h"
#include "nucleo/hex.h"

namespace cuenzo::adjuntos {
namespace {

// GCM's bound on the plain text of one message (NIST SP 800-38D): 2^39 - 256 bits.
constexpr std::uint64_t kLimiteCifra = (std::uint64_t{1} << 36) - 32;

// Returns 0 to 15, or -1 for any other character, so callers test for a negative value before
// using it; 'b' and 'B' both give 11.
int valor_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Wipes a buffer when it goes out of scope: the key material is kept nowhere.
template <typename T>
struct Borrar {
  // Holds a reference, so declare the guard after its buffer: locals are destroyed in reverse
  // order, and the wipe then runs while the buffer still exists.
  T& buffer;
  ~Borrar() { OPENSSL_cleanse(buffer.data(), buffer.size()); }
};

struct LiberarContexto {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Contexto = std::unique_ptr<EVP_CIPHER_CTX, LiberarContexto>;

unsigned char* bytes_de(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
const unsigned char* bytes_de(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

// The 16 random bytes become 32 hex digits, exactly the length ruta_adjunto demands. If azar
// fails, its error is passed on and no id is made.
Resultado<std::string> nuevo_id_adjunto(const Azar& azar) {
  std::array<unsigned char, 16> crudo{};
  if (auto e = azar(crudo.data(), crudo.size()); !e) return Resultado<std::string>::fallo(e.error());
  return hex_minusculas(crudo.data(), crudo.size());
}

Resultado<std::filesystem::path> ruta_adjunto(const std::filesystem::path& carpeta, std::string_view id) {
  using R = Resultado<std::filesystem::path>;
  // Exactly 32 hex digits means no separator or dot can get in, so the resulting path cannot leave
  // carpeta.
  if (id.size() != 32) return R::fallo(kIdInvalido);
  for (char c : id)
    if (valor_hex(c) < 0) return R::fallo(kIdInvalido);
  return carpeta / (std::string(id) + ".bin");
}

// Decodes two digits per byte, high half first: "4f" gives 4 * 16 + 15 = 79. Odd length or a
// non-hex character gives nullopt, while empty text gives an empty string.
std::optional<std::string> pares_hex(std::string_view texto) {
  if (texto.size() % 2 != 0) return std::nullopt;
  std::string r;
  // With the full size reserved, appending never reallocates, which would free a block still
  // holding decoded key bytes.
  r.reserve(texto.size() / 2);
  for (std::size_t i = 0; i < texto.size(); i += 2) {
    const int alto = valor_hex(texto[i]), bajo = valor_hex(texto[i + 1]);
    if (alto < 0 || bajo < 0) {
      OPENSSL_cleanse(r.data(), r.size());
      return std::nullopt;
    }
    r += static_cast<char>(alto * 16 + bajo);
  }
  return r;
}

// Derives the file key with HKDF over SHA-256. clave is zeroed first and again if derivation
// fails, so a failed call never leaves an old or partial key in it.
Hecho clave_adjuntos(std::string_view clave_base, Clave& clave) {
  OPENSSL_cleanse(clave.data(), clave.size());
  auto ikm = pares_hex(clave_base);
  if (!ikm) return Fallo{kClaveInvalida};
  Borrar<std::string> borrar_ikm{*ikm};

  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  EVP_KDF_CTX* ctx = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
  // The context keeps its own reference to the algorithm, so this one can be released at once;
  // freeing null does nothing.
  EVP_KDF_free(kdf);
  if (ctx == nullptr) return Fallo{kClaveInvalida};
  char digest[] = "SHA256";
  // The parameters store pointers, not copies, and take non-const data, hence these local strings,
  // which must live until EVP_KDF_derive returns.
  std::string sal(kSal), info(kInfo);
  const OSSL_PARAM parametros[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, ikm->data(), ikm->size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, sal.data(), sal.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), info.size()),
      OSSL_PARAM_construct_end(),
  };
  const bool bien = EVP_KDF_derive(ctx, clave.data(), clave.size(), parametros) == 1;
  EVP_KDF_CTX_free(ctx);
  if (!bien) {
    OPENSSL_cleanse(clave.data(), clave.size());
    return Fallo{kClaveInvalida};
  }
  return {};
}

Hecho guardar_adjunto(const std::filesystem::path& carpeta, std::string_view clave_base, std::string_view id,
                      std::string_view contenido, const Azar& azar) {
  std::error_code ec;
  std::filesystem::create_directories(carpeta, ec);
  if (ec) return Fallo{ec.message()};
  Clave clave{};
  Borrar<Clave> borrar_clave{clave};
  if (auto e = clave_adjuntos(clave_base, clave); !e) return Fallo{e.error()};

  std::array<unsigned char, kNonce> nonce{};
  // GCM needs a different nonce for every message under one key, so a fresh one is drawn on each
  // save, even for the same id.
  if (auto e = azar(nonce.data(), nonce.size()); !e) return Fallo{e.error()};
  if (contenido.size() > kLimiteCifra) return Fallo{kNoSePudoCifrar};

  // One buffer holds the whole file: 100 bytes of content make 128, given the 28 of nonce and tag.
  std::string archivo(kNonce + contenido.size() + kEtiqueta, '\0');
  std::memcpy(archivo.data(), nonce.data(), kNonce);
  unsigned char* cifra = bytes_de(archivo) + kNonce;
  Contexto ctx(EVP_CIPHER_CTX_new());
  // Initialised in two steps because the nonce length has to be set before the nonce itself is
  // supplied.
  bool cifrado = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                 EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1 &&
                 EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, clave.data(), nonce.data()) == 1;
  // In pieces: the cipher's length argument is an int.
  constexpr std::size_t kPieza = std::size_t{1} << 30;
  std::size_t hecho = 0;
  // 2.5 GiB goes through as pieces of 1, 1 and 0.5 GiB. Empty content skips the loop and still
  // gets a tag below.
  while (cifrado && hecho < contenido.size()) {
    const std::size_t pieza = std::min(kPieza, contenido.size() - hecho);
    int n = 0;
    cifrado = EVP_EncryptUpdate(ctx.get(), cifra + hecho, &n, bytes_de(contenido) + hecho,
                                static_cast<int>(pieza)) == 1;
    hecho += static_cast<std::size_t>(n);
  }
  int n = 0;
  cifrado = cifrado && hecho == contenido.size() && EVP_EncryptFinal_ex(ctx.get(), cifra + hecho, &n) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kEtiqueta, cifra + contenido.size()) == 1;
  if (!cifrado) return Fallo{kNoSePudoCifrar};

  // The id is checked before anything is written to a file, though carpeta may already have been
  // created by then.
  auto ruta = ruta_adjunto(carpeta, id);
  if (!ruta) return Fallo{ruta.error()};
  Hecho escrito = escribir_reemplazando(*ruta, archivo, 0600, Autor::programa);
  if (escrito) ::chmod(ruta->c_str(), 0600);  // already so; a failure here changes nothing
  return escrito;
}

Resultado<std::string> leer_adjunto(const std::filesystem::path& carpeta, std::string_view clave_base,
                                    std::string_view id) {
  using R = Resultado<std::string>;
  auto ruta = ruta_adjunto(carpeta, id);
  if (!ruta) return R::fallo(ruta.error());
  // Stored files are at most the command's limit plus the 28 bytes of nonce and tag; anything larger
  // was not written by this program, and reading it whole would only exhaust memory.
  const LecturaAcotada leido = leer_acotado(*ruta, kLimiteTamano + kNonce + kEtiqueta);
  // A file of the folder that also bears another name may be anyone's file elsewhere: it is refused
  // and left as it is.
  if (leido.nombres > 1) return R::fallo(kEnlazado);
  if (leido.grande) return R::fallo(kAlterado);
  if (!leido.bytes) return R::fallo(kNoEsta);
  const std::string& archivo = *leido.bytes;
  if (archivo.size() <= kNonce) return R::fallo(kDanado);
  Clave clave{};
  Borrar<Clave> borrar_clave{clave};
  if (auto e = clave_adjuntos(clave_base, clave); !e) return R::fallo(e.error());
  // Must precede the subtraction below, which is unsigned and would wrap to a huge length. A file
  // of exactly this size is valid and decrypts to empty content.
  if (archivo.size() < kNonce + kEtiqueta) return R::fallo(kAlterado);

  const std::size_t largo = archivo.size() - kNonce - kEtiqueta;
  std::string plano(largo, '\0');
  // Copied out because the control call takes a non-const pointer and archivo is const.
  std::string etiqueta = archivo.substr(kNonce + largo);
  Contexto ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  // The tag is compared only in EVP_DecryptFinal_ex, so it has to be set before that call, and
  // plano is unverified until it succeeds.
  const bool bien =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, clave.data(), bytes_de(std::string_view(archivo))) == 1 &&
      EVP_DecryptUpdate(ctx.get(), bytes_de(plano), &n, bytes_de(std::string_view(archivo)) + kNonce,
                        static_cast<int>(largo)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kEtiqueta, etiqueta.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), bytes_de(plano) + n, &n) == 1;
  if (!bien) {
    // A wrong key or a changed byte ends here, and the unverified text is wiped rather than
    // returned.
    OPENSSL_cleanse(plano.data(), plano.size());
    return R::fallo(kAlterado);
  }
  return plano;
}

}  // namespace cuenzo::adjuntos
