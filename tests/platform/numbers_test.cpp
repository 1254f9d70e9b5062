/*
 * Checks that number parsing reads the leading numeric part of a text, giving zero when there is
 * none, and that parsing and formatting ignore the process locale.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(Numbers, LeadingIntegerRule) {
  // Out-of-range text stops at the int limits instead of wrapping. The lowest int is spelled as a
  // subtraction because 2147483648 itself does not fit an int.
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"", 0}, {"abc", 0}, {"42", 42}, {"  -17x", -17}, {"+8", 8}, {"12abc", 12},
               {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"\t3", 3}};
  for (const Case& c : cases) EXPECT_EQ(platform::ParseLeadingInt(c.text), c.expected) << c.text;
}

TEST(Numbers, LeadingRealRule) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {{"", 0.0}, {"x1", 0.0}, {"1.5", 1.5}, {" -2.25kg", -2.25}, {"1e3", 1000.0}, {"3,5", 3.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(platform::ParseLeadingReal(c.text), c.expected) << c.text;
}

// The database and files must read back the same whatever the user's locale.
TEST(Numbers, IndependentOfDecimalCommaLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied because the next setlocale call may overwrite the text behind the pointer.
  std::string saved = old ? old : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 locale not generated";
  EXPECT_EQ(platform::FormatReal(1234.5), "1234.500000");
  EXPECT_EQ(platform::FormatReal(-0.125, 3), "-0.125");
  EXPECT_DOUBLE_EQ(platform::ParseLeadingReal("1234.5"), 1234.5);
  EXPECT_EQ(platform::FormatInt(-1234567), "-1234567");
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
