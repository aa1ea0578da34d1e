#pragma once
// The encrypted attachment files: one "<id>.bin" per attachment in the attachments folder, laid out
// as nonce (12 bytes) ‖ AES-256-GCM ciphertext ‖ tag (16 bytes), with no associated data, and the key
// derived from the database key with HKDF-SHA-256. Nothing is kept between calls and nothing logged.
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/azar.h"
#include "nucleo/resultado.h"

namespace cuenzo::adjuntos {

// The HKDF salt of the attachment key. It is public (the secret is the database key), but every file
// already written depends on it: it never changes.
inline constexpr std::string_view kSal = "ardel-cuenzo-adjuntos-1";
inline constexpr std::string_view kInfo = "adjuntos";
inline constexpr std::size_t kNonce = 12;
inline constexpr std::size_t kEtiqueta = 16;
// The largest attachment the commands take (15 MiB); a file of exactly this size is accepted.
inline constexpr std::size_t kLimiteTamano = 15728640;

inline constexpr const char* kIdInvalido = "identificador de adjunto inválido";
inline constexpr const char* kClaveInvalida = "clave inválida";
inline constexpr const char* kNoSePudoCifrar = "no se pudo cifrar";
inline constexpr const char* kNoEsta = "el adjunto no está en esta computadora";
inline constexpr const char* kDanado = "el adjunto está dañado";
inline constexpr const char* kAlterado = "el adjunto está dañado o fue alterado";
// A stored file with a second name on disk (a hard link): it is not read, nor ever renamed.
inline constexpr const char* kEnlazado = "adjunto_enlazado";


using Clave = std::array<unsigned char, 32>;

// 16 random bytes as 32 lower-case hexadecimal digits.
Resultado<std::string> nuevo_id_adjunto(const Azar& azar = azar_del_sistema);
// carpeta / (id + ".bin") when id is exactly 32 hexadecimal digits of either case (kept as given);
// otherwise kIdInvalido. Touches nothing on disk.
Resultado<std::filesystem::path> ruta_adjunto(const std::filesystem::path& carpeta, std::string_view id);
// Decodes pairs of hexadecimal digits; none when a pair is not hexadecimal or the length is odd.
std::optional<std::string> pares_hex(std::string_view texto);
// HKDF-SHA-256 over the decoded database key, with kSal and kInfo, 32 bytes; kClaveInvalida when the
// key text is not an even number of hexadecimal digits (then `clave` holds zeros). Derived straight
// into the caller's `clave`, so that no copy of the key is left unwiped anywhere; the caller wipes it.
Hecho clave_adjuntos(std::string_view clave_base, Clave& clave);

// Creates the folder, encrypts under a fresh nonce and writes the file (beside it first, then renamed
// over it; mode 0600 from the first byte); the error text of a failure.
Hecho guardar_adjunto(const std::filesystem::path& carpeta, std::string_view clave_base, std::string_view id,
                      std::string_view contenido, const Azar& azar = azar_del_sistema);
// The plain bytes, only when the tag verifies. A file longer than the largest one this program writes
// (kLimiteTamano plus nonce and tag) is not read at all and counts as altered; one with a second name
// on disk (a hard link) is refused as kEnlazado.
Resultado<std::string> leer_adjunto(const std::filesystem::path& carpeta, std::string_view clave_base,
                                    std::string_view id);

}  // namespace cuenzo::adjuntos
