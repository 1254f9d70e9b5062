#include "app/command_line_scan.h"

namespace app {
namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsProjectOption(const std::string& argument) {
  // No other option's short name starts with "p".
  return StartsWith(argument, "-p") || StartsWith(argument, "/p") || argument == "--project" ||
         StartsWith(argument, "--project=");
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned int code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xc2 && c <= 0xdf) {
      length = 2;
      code = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      length = 3;
      code = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = (code << 6) | (next & 0x3f);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10ffff ||
        (code >= 0xd800 && code <= 0xdfff)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

bool NamesAProject(const std::vector<std::string>& arguments) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (IsProjectOption(arguments[i])) return true;
  }
  return false;
}

bool ArgumentsAreUtf8(const std::vector<std::string>& arguments, std::string* reason) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (IsUtf8(arguments[i])) continue;
    const std::string& before = arguments[i - 1];
    if (IsProjectOption(arguments[i]) || before == "-p" || before == "/p" || before == "--project") {
      *reason = "Option 'p': the project name is not UTF-8 text";
    } else {
      *reason = "Argument " + std::to_string(i) + " is not UTF-8 text";
    }
    return false;
  }
  return true;
}

}  // namespace app
