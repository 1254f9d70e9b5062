#pragma once
// Digests of workload files and of texts, as lower-case hexadecimal text.
// The integrity check compares file digests with those stored in the
// database; document signing digests the canonical form of a document.

#include <string>

namespace core {

// The algorithm name as stored with a file's digest: exactly "SHA256"
// (case-sensitive) selects SHA-256, any other name (the empty one too)
// selects SHA-1.
bool IsSha256Name(const std::string& algorithm);

// Sets *digest to the digest of the whole file: 64 hex digits for SHA-256,
// 40 for SHA-1. A file that cannot be opened or read to its end (missing,
// unreadable, a folder, an I/O error half way) sets the empty text, which
// no stored digest equals, and returns false: a prefix is never digested.
bool GetFileDigest(std::string* digest, const std::string& path, const std::string& algorithm);

// Sets *hex to the 64-digit SHA-256 of the text's bytes. Always true.
bool GetSha256Hex(std::string* hex, const std::string& text);

// Sets *hex to the 64-digit HMAC-SHA256 of the text's bytes under `key`
// (its bytes as given). False, with the empty text, when it cannot be made.
bool GetHmacSha256Hex(std::string* hex, const std::string& key, const std::string& text);

// Two lower-case hexadecimal digits per byte, high nibble first.
std::string ToLowerHex(const unsigned char* bytes, size_t count);

}  // namespace core
