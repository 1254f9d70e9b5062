/*
 * Converts numbers to and from text without consulting the locale, using std::to_string, charconv
 * and a digit loop of its own. The parsers skip white space, take a sign, and stop at the first
 * character that does not fit; they report no errors, so "12abc" gives 12 and "abc" gives 0, the
 * same as a real zero.
 */
#include "platform/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

std::string_view SkipSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  return text.substr(i);
}

}  // namespace

std::string FormatInt(long long value) { return std::to_string(value); }

std::string FormatReal(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The largest double has 309 digits before the point; with a sign, the point and the default six
  // decimals that makes 317 characters.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

long long ParseLeadingInt64(std::string_view text) {
  text = SkipSpace(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Accumulate towards the sign so that the most negative value parses too.
  long long value = 0;
  const long long limit = std::numeric_limits<long long>::max();
  for (char c : text) {
    if (c < '0' || c > '9') break;
    int digit = c - '0';
    // Tested before multiplying, as signed overflow is undefined. With value 922337203685477580 a
    // digit 7 still fits and gives the maximum exactly; a digit 8 ends here, which for a negative
    // number is the exact minimum.
    if (value > (limit - digit) / 10) return negative ? std::numeric_limits<long long>::min() : limit;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

int ParseLeadingInt(std::string_view text) {
  long long value = ParseLeadingInt64(text);
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

double ParseLeadingReal(std::string_view text) {
  text = SkipSpace(text);
  // std::from_chars accepts no leading '+', so the sign is taken off here and applied at the end.
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  double value = 0.0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec == std::errc::invalid_argument) return 0.0;
  return negative ? -value : value;
}

}  // namespace platform
