#pragma once
// Damage as a failing disk or a stray write leaves it: random bytes written
// over part of a file.

#include <random>
#include <string>

#include "support/test_environment.h"

namespace testing_support {

// Writes `count` random bytes over the file from `offset` on and answers the
// file's new contents, for comparing afterwards.
inline std::string OverwriteWithRandomBytes(const std::string& path, size_t offset, size_t count) {
  std::string bytes = ReadTextFile(path);
  std::random_device random;
  for (size_t i = offset; i < offset + count && i < bytes.size(); ++i) bytes[i] = static_cast<char>(random());
  WriteTextFile(path, bytes);
  return bytes;
}

}  // namespace testing_support
