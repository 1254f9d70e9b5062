/*
 * Turns each random byte into two digits, high half first.
 */
#include "report/random_hex.h"

#include <openssl/rand.h>

#include <vector>

namespace report {

std::string RandomHexDigits(int count) {
  if (count <= 0) return std::string();
  std::vector<unsigned char> bytes((count + 1) / 2);
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::string();
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0xf];
  }
  // An odd count rounds the bytes up: 5 takes 3 bytes, makes 6 digits and drops the last.
  text.resize(count);
  return text;
}

}  // namespace report
