#include "app/command_line_scan.h"

#include <cctype>

namespace app {
namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The command line's short names (command_line_options.cpp): the switches,
// which may stand together in one argument ("-s" then "-p..." in "-sp..."),
// and the options that take a value (the rest of the argument is it).
constexpr const char* kShortSwitches[] = {"nc", "ep", "drsc", "s", "h"};
constexpr const char* kShortOptions[] = {"p", "i", "r", "w", "j", "sc"};

// The longest short name `text` starts with; empty when none.
std::string LongestShortName(const std::string& text, bool* takes_value) {
  std::string best;
  for (const char* name : kShortSwitches) {
    if (StartsWith(text, name) && std::string(name).size() > best.size()) {
      best = name;
      *takes_value = false;
    }
  }
  for (const char* name : kShortOptions) {
    if (StartsWith(text, name) && std::string(name).size() > best.size()) {
      best = name;
      *takes_value = true;
    }
  }
  return best;
}

// An argument of short names ("-x" or "/x") that reaches the project option
// the way the parser reads it: the longest known name first, switches one
// after the other, an option's value to the end.
bool ShortNamesReachProject(const std::string& names) {
  std::string rest = names;
  while (!rest.empty()) {
    bool takes_value = false;
    const std::string name = LongestShortName(rest, &takes_value);
    if (name.empty()) return false;
    if (name == "p") return true;
    if (takes_value) return false;
    rest.erase(0, name.size());
  }
  return false;
}

// A character the parser takes into a long option's name.
bool IsLongNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '?';
}

bool IsProjectOption(const std::string& argument) {
  // The parser reads "--project" up to the first character that cannot be in
  // a name; whatever follows ("=Night", "/Night") is the value.
  if (StartsWith(argument, "--project") && (argument.size() == 9 || !IsLongNameChar(argument[9]))) return true;
  if (StartsWith(argument, "--") || argument.size() < 2) return false;
  return (argument[0] == '-' || argument[0] == '/') && ShortNamesReachProject(argument.substr(1));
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
