/*
 * Plain ASCII text helpers that ignore the locale, so the bytes of multi-byte UTF-8 characters
 * pass through unchanged.
 */
#include "platform/text.h"

namespace platform {

std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

std::string Trim(const std::string& text) {
  const char* space = " \t\r\n";
  size_t begin = text.find_first_not_of(space);
  // Empty or all blank: there is no last character to find either.
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(space);
  // For " ab " begin is 1 and end is 2, so the length is 2.
  return text.substr(begin, end - begin + 1);
}

}  // namespace platform
