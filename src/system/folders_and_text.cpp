#include "system/folders_and_text.h"

#include <cstdlib>

#include "platform/files.h"
#include "platform/text.h"

namespace sys {

std::string GetDesktopDirectory() {
  const char* desktop = std::getenv("XDG_DESKTOP_DIR");
  if (desktop != nullptr && *desktop != '\0') return desktop;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::string();
  return platform::JoinPath(home, "Desktop");
}

std::string GetTempDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string RemoveForbiddenFileNameChars(const std::string& name) {
  static const std::string kForbidden = "*?\\/:\"<>|";
  std::string clean;
  for (char c : name) {
    if (kForbidden.find(c) == std::string::npos) clean += c;
  }
  return clean;
}

std::string RandomHexString(int count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < count; ++i) text += kDigits[std::rand() % 16];
  return text;
}

std::vector<std::string> Tokenize(const std::string& text, const std::string& delimiters,
                                  wxStringTokenizerMode mode) {
  std::vector<std::string> tokens;
  wxStringTokenizer tokenizer(platform::FromUtf8(text), platform::FromUtf8(delimiters), mode);
  while (tokenizer.HasMoreTokens()) tokens.push_back(platform::ToUtf8(tokenizer.GetNextToken()));
  return tokens;
}

}  // namespace sys
