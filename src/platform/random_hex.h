#pragma once
// Random hexadecimal digits from OpenSSL's generator, for keys, tokens,
// names and passwords nobody may guess. The one place that turns the
// generator's bytes into digits.

#include <string>

namespace platform {

enum class HexLetters { kLower, kUpper };

// `count` digits (0-9 and a-f, or A-F); the empty text when the generator
// fails or `count` is not positive.
std::string RandomHexDigits(int count, HexLetters letters = HexLetters::kLower);

}  // namespace platform
