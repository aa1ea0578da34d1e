#pragma once
// Bytes written as lower-case hexadecimal digits, two a byte (ids, digests, key-ring account names).
#include <cstddef>
#include <string>

namespace cuenzo {

inline std::string hex_minusculas(const unsigned char* bytes, std::size_t n) {
  static constexpr char kDigitos[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    hex.push_back(kDigitos[bytes[i] >> 4]);
    hex.push_back(kDigitos[bytes[i] & 0x0f]);
  }
  return hex;
}

}  // namespace cuenzo
