#pragma once
// Digests of workload files and of texts, as lower-case hexadecimal text.
// The integrity check compares file digests with those stored in the
// database; document signing digests the canonical form of a document.

#include <string>

#include "platform/status.h"

namespace core {

// The algorithm name as stored with a file's digest: exactly "SHA256"
// (case-sensitive) selects SHA-256, any other name (the empty one too)
// selects SHA-1.
bool IsSha256Name(const std::string& algorithm);

// Sets *digest to the digest of the whole file: 64 hex digits for SHA-256,
// 40 for SHA-1. An open or read the disk refuses is tried once more. What
// went wrong otherwise, with the empty text (which no stored digest equals;
// a prefix is never digested): NotFound for a file that is not there,
// InvalidArgument for a folder or other non-file, an IOError for a disk
// that refused to let the file be read (the file may be whole).
platform::Status DigestFile(const std::string& path, const std::string& algorithm, std::string* digest);

// DigestFile for callers to which every failure is the same: false with the
// empty text.
bool GetFileDigest(std::string* digest, const std::string& path, const std::string& algorithm);

// Sets *hex to the 64-digit SHA-256 of the text's bytes. Always true.
bool GetSha256Hex(std::string* hex, const std::string& text);

// Sets *hex to the 64-digit HMAC-SHA256 of the text's bytes under `key`
// (its bytes as given). False, with the empty text, when it cannot be made.
bool GetHmacSha256Hex(std::string* hex, const std::string& key, const std::string& text);

// Two lower-case hexadecimal digits per byte, high nibble first.
std::string ToLowerHex(const unsigned char* bytes, size_t count);

}  // namespace core
