#pragma once
// The keyed register hash: a 160- or 256-bit linear feedback shift register,
// started from a fixed initial value and fed the bits of a key. Document
// signing uses it to turn the signing key into the placeholder that the
// signature digest covers; whoever checks a signature needs the same key
// and the same two constants.

#include <string>

#include "platform/status.h"

namespace core {

// The register's initial value and its tap mask, 64 hexadecimal digits
// each (the 160-bit form uses the first 40 of each).
struct KeyedHashConstants {
  std::string initial;
  std::string taps;

  // Reads both from the installation's secrets file.
  static platform::Status Load(KeyedHashConstants* constants);
};

// Sets *hash to the register after 320 steps, as lower-case hexadecimal:
// 64 digits for the algorithm name "SHA256", 40 for any other name. Key
// characters that are not hexadecimal digits count as four zero bits, and
// key bits beyond the 320th are unused. False, with the empty text, when a
// constant is shorter than the register needs.
bool ComputeKeyedHash(std::string* hash, const std::string& key, const std::string& algorithm,
                      const KeyedHashConstants& constants);

// The same with the constants of the installation's secrets; false when
// they cannot be read.
bool ComputeKeyedHash(std::string* hash, const std::string& key, const std::string& algorithm);

}  // namespace core
