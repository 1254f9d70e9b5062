/*
 * Turns a key's hexadecimal text into a fixed-length digest with a shift register kept as one bit
 * per vector element. Constants and key are unpacked into bits, the register is stepped with the
 * key mixed into its feedback, and the final state is packed back into text. The overload without
 * constants loads them, then hands over to the one that does the work.
 */
#include "core/crypto/keyed_hash.h"

#include <vector>

#include "core/crypto/digests.h"
#include "platform/secrets.h"

namespace core {
namespace {

constexpr int kSteps = 320;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // not a hex digit: four zero bits
}

// The bits of the first `digits` characters, most significant bit first.
std::vector<unsigned char> HexBits(const std::string& text, size_t digits) {
  std::vector<unsigned char> bits;
  bits.reserve(digits * 4);
  for (size_t i = 0; i < digits; ++i) {
    int value = HexValue(text[i]);
    // 'A' is 10, so it appends 1, 0, 1, 0.
    for (int b = 3; b >= 0; --b) bits.push_back(static_cast<unsigned char>((value >> b) & 1));
  }
  return bits;
}

}  // namespace

platform::Status KeyedHashConstants::Load(KeyedHashConstants* constants) {
  platform::Secrets secrets;
  platform::Status s = platform::Secrets::Load(&secrets);
  if (s.ok()) s = secrets.Require(platform::secret::kHashInitial, &constants->initial);
  if (s.ok()) s = secrets.Require(platform::secret::kHashTaps, &constants->taps);
  return s;
}

bool ComputeKeyedHash(std::string* hash, const std::string& key, const std::string& algorithm,
                      const KeyedHashConstants& constants) {
  hash->clear();
  const size_t width = IsSha256Name(algorithm) ? 256 : 160;
  const size_t digits = width / 4;
  // HexBits indexes its text unchecked, so short constants must be turned away before it runs;
  // extra digits are ignored.
  if (constants.initial.size() < digits || constants.taps.size() < digits) return false;

  std::vector<unsigned char> reg = HexBits(constants.initial, digits);
  const std::vector<unsigned char> taps = HexBits(constants.taps, digits);
  const std::vector<unsigned char> key_bits = HexBits(key, key.size());

  for (int step = 0; step < kSteps; ++step) {
    unsigned char feedback = 0;
    // The feedback ends as the parity of the register bits selected by the taps.
    for (size_t i = 0; i < width; ++i) feedback ^= static_cast<unsigned char>(reg[i] & taps[i]);
    // 320 steps take in up to 80 key digits; after a shorter key the register runs on by itself.
    if (static_cast<size_t>(step) < key_bits.size()) feedback ^= key_bits[step];
    reg.erase(reg.begin());
    reg.push_back(feedback);
  }

  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digits);
  for (size_t i = 0; i < width; i += 4) {
    // Bits 1, 0, 1, 0 give 8 + 2 = 10, the digit 'a'.
    text += kDigits[(reg[i] << 3) | (reg[i + 1] << 2) | (reg[i + 2] << 1) | reg[i + 3]];
  }
  *hash = text;
  return true;
}

bool ComputeKeyedHash(std::string* hash, const std::string& key, const std::string& algorithm) {
  KeyedHashConstants constants;
  if (!KeyedHashConstants::Load(&constants).ok()) {
    hash->clear();
    return false;
  }
  return ComputeKeyedHash(hash, key, algorithm, constants);
}

}  // namespace core
