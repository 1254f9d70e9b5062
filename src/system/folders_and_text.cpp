/*
 * Answers path and text questions from the environment and the arguments alone; the random text
 * also draws on the C library's shared rand sequence.
 */
#include "system/folders_and_text.h"

#include <cstdlib>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"

namespace sys {

std::string GetDesktopDirectory() {
  const std::string desktop = platform::env::XdgDesktopDir();
  if (!desktop.empty()) return desktop;
  const std::string home = platform::env::Home();
  if (home.empty()) return std::string();
  return platform::JoinPath(home, "Desktop");
}

std::string GetTempDirectory() {
  const std::string tmp = platform::env::TempDir();
  std::string folder = !tmp.empty() ? tmp : "/tmp";
  // The fallback keeps the folder non-empty, which back() requires; "/var/tmp" becomes
  // "/var/tmp/", while "/tmp/" stays as it is.
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string RemoveForbiddenFileNameChars(const std::string& name) {
  static const std::string kForbidden = "*?\\/:\"<>|";
  std::string clean;
  for (char c : name) {
    // The nine characters are ASCII, so testing byte by byte cannot split a UTF-8 sequence;
    // "a/b:c.txt" becomes "abc.txt".
    if (kForbidden.find(c) == std::string::npos) clean += c;
  }
  return clean;
}

std::string RandomHexString(int count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  // A count of zero or less gives an empty text.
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
