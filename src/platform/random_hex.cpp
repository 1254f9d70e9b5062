/*
 * Draws random bytes and spells each one as two hex digits, high half first.
 */
#include "platform/random_hex.h"

#include <openssl/rand.h>

#include <vector>

namespace platform {

std::string RandomHexDigits(int count, HexLetters letters) {
  if (count <= 0) return std::string();
  // Rounded up for odd counts: 5 digits take 3 bytes, whose 6 digits are cut to 5 below.
  std::vector<unsigned char> bytes((count + 1) / 2);
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::string();
  const char* digits = letters == HexLetters::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 0xf];
  }
  text.resize(count);
  return text;
}

}  // namespace platform
