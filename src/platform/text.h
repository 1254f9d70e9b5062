#pragma once
// Conversions between the toolkit's strings and the UTF-8 text that SQLite,
// libxml2 and the files of the installation use.

#include <wx/string.h>

#include <string>

namespace platform {

inline std::string ToUtf8(const wxString& text) {
  wxScopedCharBuffer buffer = text.utf8_str();
  return std::string(buffer.data(), buffer.length());
}

inline wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// Lower-case copy of an ASCII text; other bytes stay as they are.
std::string AsciiLower(std::string text);
std::string AsciiUpper(std::string text);
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b);
std::string Trim(const std::string& text);

}  // namespace platform
