/*
 * Compares a caller's token with the stored secret, treating unreadable or short secrets as a
 * mismatch.
 */
#include "platform/access_token.h"

#include <openssl/crypto.h>

#include <cstring>
#include <string>

#include "platform/secrets.h"

namespace platform {

bool AccessTokenMatches(const char* token) {
  if (token == nullptr || strnlen(token, kAccessTokenLength) < kAccessTokenLength) return false;
  Secrets secrets;
  if (!Secrets::Load(&secrets).ok()) return false;
  std::string expected = secrets.Get(secret::kLibraryToken);
  // CRYPTO_memcmp reads 32 bytes from both sides, so a 31-character secret must stop here.
  if (expected.size() < kAccessTokenLength) return false;
  return CRYPTO_memcmp(token, expected.data(), kAccessTokenLength) == 0;
}

}  // namespace platform
