// Random digits: as many as asked, from the alphabet asked, fresh each time.
#include "platform/random_hex.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::HexLetters;
using platform::RandomHexDigits;

TEST(RandomHex, CountAndAlphabet) {
  struct Case {
    int count;
    HexLetters letters;
    size_t size;
    const char* alphabet;
  } cases[] = {{0, HexLetters::kLower, 0, ""},
               {-4, HexLetters::kUpper, 0, ""},
               {1, HexLetters::kLower, 1, "0123456789abcdef"},
               {25, HexLetters::kUpper, 25, "0123456789ABCDEF"},
               {64, HexLetters::kLower, 64, "0123456789abcdef"}};
  for (const Case& c : cases) {
    const std::string digits = RandomHexDigits(c.count, c.letters);
    EXPECT_EQ(digits.size(), c.size) << c.count;
    EXPECT_EQ(digits.find_first_not_of(c.alphabet), std::string::npos) << digits;
  }
}

TEST(RandomHex, FreshEachTimeAndEveryDigitDrawn) {
  std::set<std::string> keys;
  for (int i = 0; i < 100; ++i) keys.insert(RandomHexDigits(32));
  EXPECT_EQ(keys.size(), 100u);
  // An odd count keeps the high digit of its last byte: all sixteen appear.
  std::set<char> last;
  for (int i = 0; i < 2000; ++i) last.insert(RandomHexDigits(7).back());
  EXPECT_EQ(last.size(), 16u);
}

}  // namespace
